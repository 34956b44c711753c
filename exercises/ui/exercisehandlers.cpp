/*
 * Connects the window's menu entries and option boxes to the exercise generators and text tools. A
 * handler reads the boxes, passes their values to a function that returns the new text, and writes
 * the result back to EXO; after a generator the sound is usually prepared as well. The count and
 * progression boxes are stored for the current user as they change. The progression search lets
 * events run, so other handlers here can be entered before it returns.
 */
#include "exercises/ui/exercisehandlers.h"

#include "exercises/accents.h"
#include "exercises/callsigns.h"
#include "exercises/exam.h"
#include "exercises/groups.h"
#include "exercises/options.h"
#include "exercises/texttools.h"
#include "exercises/ui/viewwords.h"

#include "engine/encoding.h"
#include "engine/settings.h"
#include "shell/ui/dialogs.h"
#include "shell/ui/exercisetextbox.h"
#include "shell/ui/mainpf.h"
#include "shell/appstate.h"
#include "worddb/boundview.h"
#include "worddb/sqlquote.h"
#include "shell/ui/actions.h"
#include "shell/ui/actions.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

using namespace exercises;

namespace {

const QString kDefaultTable = QStringLiteral("mot");
// Only fills the filter box when its list has no entry to select; the mock exam's query is built
// without it.
const QString kEveryWord = QStringLiteral("mot like '*'");

} // namespace

// The window is the QObject parent and so owns this object. The search knows nothing of the
// window: it reaches the event queue, the watchdog and the progression box through these four
// hooks.
ExerciseHandlers::ExerciseHandlers(MainPF& window)
    : QObject(&window), w(window),
      m_search({[] { QCoreApplication::processEvents(); }, [this] { w.searchWatchdog->start(); },
                [this] { w.searchWatchdog->stop(); }, [this] { return w.PROGRESS->currentText(); }})
{
    // The pointer is tested at each call, not here, so the handlers also work while the window has
    // no sound object.
    prepareSound = [this] {
        if (w.sound)
            w.sound->prepareSound();
    };

    connect(w.nbgroup, &QComboBox::editTextChanged, this, [this] { nbgroup_Change(); });
    connect(w.nbgroup, &QComboBox::activated, this, [this] { nbgroup_Click(); });
    connect(w.renfor, &QLineEdit::textChanged, this, [this] { renfor_Change(); });
    connect(w.PROGRESS, &QComboBox::editTextChanged, this, [this] { PROGRESS_Change(); });
    connect(w.PROGRESS, &QComboBox::activated, this, [this] { PROGRESS_Click(); });
    connect(w.searchWatchdog, &QTimer::timeout, this, [this] { searchTimedOut(); });

    const std::pair<QAction*, void (ExerciseHandlers::*)()> entries[] = {
        {w.G36lettres, &ExerciseHandlers::G36lettres_Click},
        {w.G36chiffres, &ExerciseHandlers::G36chiffres_Click},
        {w.G12ponctuations, &ExerciseHandlers::G12ponctuations_Click},
        {w.G36Melanges, &ExerciseHandlers::G36Melanges_Click},
        {w.G36EXAMEN, &ExerciseHandlers::G36EXAMEN_Click},
        {w.EXAMENCOMPLET, &ExerciseHandlers::EXAMENCOMPLET_Click},
        {w.Maleatoires, &ExerciseHandlers::Maleatoires_Click},
        {w.MaleatoiresAcc, &ExerciseHandlers::MaleatoiresAcc_Click},
        {w.motprogression, &ExerciseHandlers::motprogression_Click},
        {w.indicatifs, &ExerciseHandlers::indicatifs_Click},
        {w.textengroupe, &ExerciseHandlers::textengroupe_Click},
        {w.racc, &ExerciseHandlers::racc_Click},
        {w.inversion, &ExerciseHandlers::inversion_Click},
        {w.doubleespace, &ExerciseHandlers::doubleespace_Click},
    };
    // The handler is copied into h because a lambda cannot portably capture a structured binding
    // by name before C++20.
    for (const auto& [action, handler] : entries)
        connect(action, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    // `ajout` is a checkable entry: choosing it toggles its mark by itself.
}

void ExerciseHandlers::store(const char* key, const QString& text)
{
    w.store.save(w.state.currentUser, QString::fromLatin1(key), text);
}

// Options ------------------------------------------------------------------

void ExerciseHandlers::ajout_Click()
{
    // Connected to the entry's triggered signal, this would undo the toggle Qt has just made.
    w.ajout->toggle();
}

void ExerciseHandlers::nbgroup_Change()
{
    const QString text = w.nbgroup->currentText();
    // The nested call made by setEditText ends only if clampedCount returns an already clamped
    // text unchanged; otherwise the two would call each other without end.
    const QString kept = clampedCount(text);
    if (kept != text) {
        w.nbgroup->setEditText(kept); // runs this handling again, which stores
        // Selected, so that the next keystroke replaces the clamped value
        // instead of being added to it.
        w.nbgroup->lineEdit()->selectAll();
        return;
    }
    store("nbgroup", w.nbgroup->currentText());
}

void ExerciseHandlers::nbgroup_Click()
{
    // Choosing the entry already shown changes no text, so editTextChanged stays silent and this
    // signal alone stores the value.
    store("nbgroup", w.nbgroup->currentText());
}

void ExerciseHandlers::renfor_Change()
{
    const QString text = w.renfor->text();
    const QString trimmed = ::trimBlanks(text);
    // Written only when blanks were removed, because setText moves the cursor to the end, which
    // would disturb typing in the middle. The nested change signal finds nothing left to trim.
    if (trimmed != text)
        w.renfor->setText(trimmed);
}

void ExerciseHandlers::PROGRESS_Change()
{
    // Stored at every edit, without any check. A running search reads the same box, so it follows
    // the edit from its next character on.
    store("progress", w.PROGRESS->currentText());
}

void ExerciseHandlers::PROGRESS_Click()
{
    store("progress", w.PROGRESS->currentText());
}

// Random groups --------------------------------------------------------------

void ExerciseHandlers::groups(int kind)
{
    // The cast checks nothing: kind must come from a GroupKind value, as in the four handlers
    // below.
    const GroupKind k = GroupKind(kind);
    // The fields are filled by position, and four of them are strings: a swapped pair would still
    // compile.
    const GroupOptions options{w.ajout->isChecked(), w.nbgroup->currentText(), w.renfor->text(),
                               w.GRMIN->currentText(), w.GRMAX->currentText()};
    // The text is set before prepareSound(), which takes no argument and so can only work from
    // what the window holds by then.
    w.EXO->setText(randomGroups(w.EXO->text(), k, options, w.PROGRESS->currentText(), w.random));
    if (preparesSound(k))
        prepareSound();
}

void ExerciseHandlers::G36lettres_Click()
{
    groups(int(GroupKind::Letters));
}

void ExerciseHandlers::G36chiffres_Click()
{
    groups(int(GroupKind::Digits));
}

void ExerciseHandlers::G12ponctuations_Click()
{
    groups(int(GroupKind::Punctuation));
}

void ExerciseHandlers::G36Melanges_Click()
{
    groups(int(GroupKind::Mixed));
}

void ExerciseHandlers::G36EXAMEN_Click()
{
    // The nbgroup, GRMIN and GRMAX boxes are not passed on, so their values have no effect on
    // these groups.
    w.EXO->setText(examGroups(w.EXO->text(), w.ajout->isChecked(), w.renfor->text(),
                              w.PROGRESS->currentText(), w.random));
    prepareSound();
}

// The mock exam ----------------------------------------------------------------

void ExerciseHandlers::EXAMENCOMPLET_Click()
{
    // composeExam takes no append flag. The mark is cleared before anything can fail, so it stays
    // off on the early returns too.
    w.ajout->setChecked(false);

    // The default table, every word: what choosing it does to the view, the
    // filter box, the count and the banner, and nothing more.
    w.TABLES->setCurrentText(kDefaultTable);
    // Read back from the box, since a box that is not editable ignores a text missing from its
    // list. The state and the query then both follow the table displayed.
    w.state.currentTable = w.TABLES->currentText();
    if (w.REQ->count() > 0)
        w.REQ->setCurrentIndex(0);
    else
        w.REQ->setEditText(kEveryWord);
    // The first filter selects every row: the unfiltered query below gives the
    // same rows, so the view is read once, not twice.
    w.currentView->setRecordSource(wordTableQuery(w.TABLES->currentText()));
    QString error;
    const bool opened = w.currentView->refresh(&error);
    // The count and the banner are updated before the failure is reported, so they reflect the
    // view as it stands even when the table did not open.
    const QString count = QString::number(w.currentView->recordCount());
    if (w.tables) {
        w.tables->showCount(count);
        w.tables->rebuildBanner();
    }
    if (!opened) {
        w.dialogs.message(QStringLiteral("La table « %1 » ne peut pas être ouverte : %2")
                              .arg(kDefaultTable, error));
        // EXO and its sound are left as they were, but the table and filter chosen above remain
        // selected.
        return;
    }

    ViewWords words(w);
    const WordsResult exam =
        composeExam(w.EXO->text(), w.renfor->text(), w.PROGRESS->currentText(), w.random, words);
    if (!exam.ok()) {
        w.dialogs.message(exam.error);
        return;
    }
    w.EXO->setText(exam.text);
    // The word batches never touch the count box; its text, the user's own,
    // is what the store holds afterwards.
    store("nbgroup", w.nbgroup->currentText());
    prepareSound();
    w.ajout->setChecked(false);
}

// Words ----------------------------------------------------------------------

void ExerciseHandlers::words(bool foldAccents)
{
    ViewWords view(w);
    const WordsResult r = randomWords(w.EXO->text(), w.ajout->isChecked(), w.nbgroup->currentText(),
                                      foldAccents, w.random, view);
    // On an error randomWords returns the text it was given, so there is nothing to write and the
    // present sound still fits.
    if (!r.ok()) {
        w.dialogs.message(r.error);
        return;
    }
    w.EXO->setText(r.text);
    prepareSound();
}

void ExerciseHandlers::Maleatoires_Click()
{
    // Folding covers the whole resulting text, so with the append mark on, accents in the earlier
    // text are lost as well.
    words(true);
}

void ExerciseHandlers::MaleatoiresAcc_Click()
{
    words(false);
}

void ExerciseHandlers::motprogression_Click()
{
    // The search lets events run: a second start from inside it would share
    // its watchdog and its flag.
    if (m_search.running())
        return;
    ViewWords view(w);
    const QString before = w.EXO->text();
    const WordsResult r =
        m_search.run(before, w.ajout->isChecked(), w.nbgroup->currentText(), w.random, view);
    // A search can fail after finding words. If three are asked for and the view is emptied after
    // two, the text holds those two and the error is set: the words are written first, then the
    // message is shown. An abandoned search carries no error, so its text is written even when it
    // found nothing.
    if (r.text != before || r.ok()) {
        w.EXO->setText(r.text);
        prepareSound();
    }
    if (!r.ok())
        w.dialogs.message(r.error);
}

void ExerciseHandlers::searchTimedOut()
{
    // Stopped before the box, so that it cannot expire again behind it.
    w.searchWatchdog->stop();
    w.dialogs.message(QString::fromUtf8(kWatchdogMessage));
    // This runs inside the search's processEvents call. The flag is read once that call returns,
    // and the word being tested is then rejected.
    m_search.abandon();
}

void ExerciseHandlers::indicatifs_Click()
{
    // Call signs are not drawn from the current view, so unlike the word handlers this one has no
    // empty-view error to report.
    w.EXO->setText(
        callsigns(w.EXO->text(), w.ajout->isChecked(), w.nbgroup->currentText(), w.random));
    prepareSound();
}

// Text tools: the sound is left stale until the user prepares it. -------------

void ExerciseHandlers::textengroupe_Click()
{
    // Characters can be lost here: "AB CDE FG" becomes "ABCDE " and the incomplete group FG is
    // gone from the box.
    w.EXO->setText(textToGroups(w.EXO->text()));
}

void ExerciseHandlers::racc_Click()
{
    w.EXO->setText(acc(w.EXO->text()));
}

void ExerciseHandlers::inversion_Click()
{
    w.EXO->setText(reverseText(w.EXO->text()));
}

void ExerciseHandlers::doubleespace_Click()
{
    // Using it again widens the gaps, since inner blanks count as characters: "AB" gives "A B ",
    // and a second use puts three blanks between A and B.
    w.EXO->setText(spaceOut(w.EXO->text()));
}
