/*
 * Turns a choice in the exercise menus into a new text in the EXO box. A menu entry goes through
 * run(), which announces the kind, calls the generator named by its table row, and prepares the
 * sound if the generator returned true and the row asks for it. Generators read the option
 * controls at that moment and replace the box with the whole text they get back; the word
 * generators draw from a database view and show a dialog on failure. The option handlers save the
 * count and the progression for the current user. The text tools rewrite EXO directly, outside
 * run().
 */
#include "ui/exercises/exercisehandlers.h"
#include "engine/settings.h"

#include "exercises/accents.h"
#include "exercises/callsigns.h"
#include "exercises/exam.h"
#include "exercises/groups.h"
#include "exercises/options.h"
#include "exercises/texttools.h"
#include "ui/exercises/exercisekinds.h"
#include "ui/exercises/viewwords.h"

#include "engine/encoding.h"
#include "engine/settingsstore.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "shell/appstate.h"
#include "worddb/boundview.h"
#include "worddb/sqlquote.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

using namespace exercises;

namespace {

const QString kDefaultTable = QStringLiteral("mot");

} // namespace

// The search gets callbacks instead of the window: one lets events run, two start and stop the
// watchdog, and the last reads the progression box when called, not a copy taken here.
ExerciseHandlers::ExerciseHandlers(MainPF& window)
    : QObject(&window), m_window(window),
      m_search({[] { QCoreApplication::processEvents(); }, [this] { m_window.searchWatchdog->start(); },
                [this] { m_window.searchWatchdog->stop(); }, [this] { return m_window.PROGRESS->currentText(); }})
{
    prepareSound = [this] {
        m_window.sound().prepareSound();
    };

    // Both signals are needed: choosing the item already shown emits activated without any text
    // change. Choosing another item can reach both handlers, which then store the same text twice,
    // harmlessly.
    connect(m_window.nbgroup, &QComboBox::editTextChanged, this, [this] { nbgroup_Change(); });
    connect(m_window.nbgroup, &QComboBox::activated, this, [this] { nbgroup_Click(); });
    connect(m_window.renfor, &QLineEdit::textChanged, this, [this] { renfor_Change(); });
    connect(m_window.PROGRESS, &QComboBox::editTextChanged, this, [this] { PROGRESS_Change(); });
    connect(m_window.PROGRESS, &QComboBox::activated, this, [this] { PROGRESS_Click(); });
    connect(m_window.searchWatchdog, &QTimer::timeout, this, [this] { searchTimedOut(); });

    // Filled in by the build when it meets the first kind of each submenu. A table without any
    // Groups or Words row would leave the matching pointer null for addNamedControl.
    QMenu* groups = nullptr;
    QMenu* words = nullptr;
    m_entries = ui::buildExerciseEntries(m_window.Exercices, m_window.ajout, &groups, &words);
    m_window.addNamedControl("groupes", groups);
    m_window.addNamedControl("Mots", words);
    const auto kinds = ui::exerciseKinds();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        m_window.addNamedControl(kinds[i].name, m_entries[i]);
        m_window.lockDuringExam(m_entries[i]);
        // The lambda keeps a pointer into the static kind table, so it stays valid after the local
        // span is gone.
        connect(m_entries[i], &QAction::triggered, this, [this, k = &kinds[i]] { run(*k); });
    }

    const std::pair<QAction*, void (ExerciseHandlers::*)()> tools[] = {
        {m_window.textengroupe, &ExerciseHandlers::textengroupe_Click},
        {m_window.racc, &ExerciseHandlers::racc_Click},
        {m_window.inversion, &ExerciseHandlers::inversion_Click},
        {m_window.doubleespace, &ExerciseHandlers::doubleespace_Click},
    };
    // The member pointer is copied into the lambda because the tools array ends with the
    // constructor.
    for (const auto& [action, handler] : tools)
        connect(action, &QAction::triggered, this, [this, h = handler] { (this->*h)(); });
    // `ajout` is a checkable entry: choosing it toggles its mark by itself.
}

void ExerciseHandlers::run(const ui::ExerciseKind& kind)
{
    // Emitted before the generator runs, so listeners hear of a kind even when its generator then
    // refuses.
    Q_EMIT exerciseChosen(QString::fromLatin1(kind.id), QString::fromUtf8(kind.caption));
    if ((this->*kind.generate)() && kind.preparesSound)
        prepareSound();
}

bool ExerciseHandlers::makeExercise(const char* id)
{
    const ui::ExerciseKind* kind = ui::findExerciseKind(id);
    if (!kind)
        return false;
    // Success is judged by the text, not by the generator's result: a generator that returns true
    // but yields the same text as before gives false here.
    const QString before = m_window.EXO->text();
    run(*kind);
    return m_window.EXO->text() != before;
}

namespace {

// The words of a view of the exam's own.
class OwnViewWords : public WordSource
{
public:
    explicit OwnViewWords(BoundView& view) : m_view(view) {}
    int count() override { return m_view.recordCount(); }
    QString wordAt(int position) override
    {
        m_view.setAbsolutePosition(position);
        return m_view.value(QStringLiteral("mot"));
    }

private:
    BoundView& m_view;
};

} // namespace

bool ExerciseHandlers::makeExamText(const QString& characters)
{
    // What the "Examen Blanc" entry does around its text, as before.
    const ui::ExerciseKind* mock = ui::findExerciseKind("examen-blanc");
    if (mock)
        Q_EMIT exerciseChosen(QString::fromLatin1(mock->id), QString::fromUtf8(mock->caption));
    // A view of its own, borrowing just the database of the window's current view, so the words
    // shown in the window stay as they are. It is declared before the OwnViewWords that refers to
    // it and so outlives it.
    BoundView every;
    every.setDatabase(m_window.currentView->database());
    every.setRecordSource(wordTableQuery(kDefaultTable));
    QString error;
    if (!every.refresh(&error)) {
        m_window.dialogs.message(QStringLiteral("La table « %1 » ne peut pas être ouverte : %2")
                                     .arg(kDefaultTable, error));
        return false;
    }
    OwnViewWords words(every);
    const WordsResult exam = composeExam(QString(), QString(), characters, m_window.random, words);
    if (!exam.ok()) {
        m_window.dialogs.message(exam.error);
        return false;
    }
    m_window.EXO->setText(exam.text);
    if (mock && mock->preparesSound)
        prepareSound();
    return true;
}

QAction* ExerciseHandlers::entry(const char* idOrName) const
{
    const ui::ExerciseKind* kind = ui::findExerciseKind(idOrName);
    // The row's distance from the start of the table is the index in m_entries: "chiffres" is the
    // fourth row, so it gives index 3. This holds as long as the entries are built in table order.
    return kind ? m_entries.value(kind - ui::exerciseKinds().data()) : nullptr;
}

void ExerciseHandlers::store(const char* key, const QString& text)
{
    m_window.store.save(m_window.state.currentUser, QString::fromLatin1(key), text);
}

// Options ------------------------------------------------------------------

void ExerciseHandlers::ajout_Click()
{
    m_window.ajout->toggle();
}

void ExerciseHandlers::nbgroup_Change()
{
    const QString text = m_window.nbgroup->currentText();
    // setEditText below re-enters this method, and the recursion ends because the clamped text
    // must come back unchanged from a second clamping. A clampedCount that altered its own result
    // would never settle.
    const QString kept = clampedCount(text);
    if (kept != text) {
        m_window.nbgroup->setEditText(kept); // runs this handling again, which stores
        // Selected, so that the next keystroke replaces the clamped value
        // instead of being added to it.
        m_window.nbgroup->lineEdit()->selectAll();
        return;
    }
    store("nbgroup", m_window.nbgroup->currentText());
}

void ExerciseHandlers::nbgroup_Click()
{
    store("nbgroup", m_window.nbgroup->currentText());
}

void ExerciseHandlers::renfor_Change()
{
    const QString text = m_window.renfor->text();
    // Written back only when different, since setText moves the cursor to the end and emits
    // textChanged again; the second pass finds nothing to trim and stops.
    const QString trimmed = ::trimBlanks(text);
    if (trimmed != text)
        m_window.renfor->setText(trimmed);
}

void ExerciseHandlers::PROGRESS_Change()
{
    store("progress", m_window.PROGRESS->currentText());
}

void ExerciseHandlers::PROGRESS_Click()
{
    store("progress", m_window.PROGRESS->currentText());
}

// Random groups --------------------------------------------------------------

bool ExerciseHandlers::groups(int kind)
{
    const Settings shown = m_window.shownSettings();
    const GroupOptions options{m_window.ajout->isChecked(), m_window.nbgroup->currentText(), m_window.renfor->text(),
                               shown.text(Setting::ShortestGroup), shown.text(Setting::LongestGroup)};
    // The current text and the state of ajout both go in, and what comes back replaces the whole
    // box, so keeping the earlier text is up to randomGroups.
    m_window.EXO->setText(randomGroups(m_window.EXO->text(), GroupKind(kind), options,
                                       m_window.PROGRESS->currentText(), m_window.random));
    return true;
}

bool ExerciseHandlers::makeLetterGroups()
{
    return groups(int(GroupKind::Letters));
}

bool ExerciseHandlers::makeDigitGroups()
{
    return groups(int(GroupKind::Digits));
}

bool ExerciseHandlers::makePunctuationGroups()
{
    return groups(int(GroupKind::Punctuation));
}

bool ExerciseHandlers::makeMixedGroups()
{
    return groups(int(GroupKind::Mixed));
}

bool ExerciseHandlers::makeExamGroups()
{
    m_window.EXO->setText(examGroups(m_window.EXO->text(), m_window.ajout->isChecked(), m_window.renfor->text(),
                              m_window.PROGRESS->currentText(), m_window.random));
    return true;
}

// The mock exam ----------------------------------------------------------------

bool ExerciseHandlers::makeMockExam()
{
    // Done before anything can fail, so ajout stays unchecked even when the table does not open or
    // the exam cannot be composed.
    m_window.ajout->setChecked(false);

    // The exam's words come from every word of the default table.
    QString error;
    if (!m_window.tables().showEveryWordOf(kDefaultTable, &error)) {
        m_window.dialogs.message(QStringLiteral("La table « %1 » ne peut pas être ouverte : %2")
                              .arg(kDefaultTable, error));
        return false;
    }

    ViewWords words(m_window);
    const WordsResult exam =
        composeExam(m_window.EXO->text(), m_window.renfor->text(), m_window.PROGRESS->currentText(), m_window.random, words);
    if (!exam.ok()) {
        m_window.dialogs.message(exam.error);
        return false;
    }
    m_window.EXO->setText(exam.text);
    // The word batches never touch the count box; its text, the user's own,
    // is what the store holds afterwards.
    store("nbgroup", m_window.nbgroup->currentText());
    m_window.ajout->setChecked(false);
    return true;
}

// Words ----------------------------------------------------------------------

bool ExerciseHandlers::words(bool foldAccents)
{
    ViewWords view(m_window);
    const WordsResult r = randomWords(m_window.EXO->text(), m_window.ajout->isChecked(), m_window.nbgroup->currentText(),
                                      foldAccents, m_window.random, view);
    if (!r.ok()) {
        m_window.dialogs.message(r.error);
        return false;
    }
    m_window.EXO->setText(r.text);
    return true;
}

bool ExerciseHandlers::makeWordsWithoutAccents()
{
    return words(true);
}

bool ExerciseHandlers::makeWords()
{
    return words(false);
}

bool ExerciseHandlers::makeProgressionWords()
{
    // The search lets events run: a second start from inside it would share
    // its watchdog and its flag.
    if (m_search.running())
        return false;
    ViewWords view(m_window);
    // Kept to tell a partial result from none. If EXO holds "a" and the search gives up with "a
    // b", the text is written, the message is shown and true is returned, so run() still prepares
    // the sound. If it gives up with "a", only the message appears and the result is false.
    const QString before = m_window.EXO->text();
    const WordsResult r =
        m_search.run(before, m_window.ajout->isChecked(), m_window.nbgroup->currentText(), m_window.random, view);
    // The words found before the search gave up are kept, and sounded.
    const bool made = r.text != before || r.ok();
    if (made)
        m_window.EXO->setText(r.text);
    if (!r.ok())
        m_window.dialogs.message(r.error);
    return made;
}

void ExerciseHandlers::searchTimedOut()
{
    // Stopped before the box, so that it cannot expire again behind it.
    m_window.searchWatchdog->stop();
    // The watchdog can fire while the search lets events run, with m_search.run() still on the
    // stack. The search therefore waits until this box is closed and abandon() has been called.
    m_window.dialogs.message(QString::fromUtf8(kWatchdogMessage));
    m_search.abandon();
}

bool ExerciseHandlers::makeCallsigns()
{
    m_window.EXO->setText(
        callsigns(m_window.EXO->text(), m_window.ajout->isChecked(), m_window.nbgroup->currentText(), m_window.random));
    return true;
}

// Text tools: the sound is left stale until the user prepares it. -------------

void ExerciseHandlers::textengroupe_Click()
{
    // Like the three tools below, this is connected straight to its action, so no exerciseChosen
    // signal is emitted.
    m_window.EXO->setText(textToGroups(m_window.EXO->text()));
}

void ExerciseHandlers::racc_Click()
{
    m_window.EXO->setText(acc(m_window.EXO->text()));
}

void ExerciseHandlers::inversion_Click()
{
    m_window.EXO->setText(reverseText(m_window.EXO->text()));
}

void ExerciseHandlers::doubleespace_Click()
{
    // Works on the box as it stands: a second use spaces out text that was already spaced.
    m_window.EXO->setText(spaceOut(m_window.EXO->text()));
}
