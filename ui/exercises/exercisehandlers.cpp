#include "ui/exercises/exercisehandlers.h"

#include "exercises/accents.h"
#include "exercises/callsigns.h"
#include "exercises/exam.h"
#include "exercises/groups.h"
#include "exercises/options.h"
#include "exercises/texttools.h"
#include "ui/exercises/viewwords.h"

#include "engine/encoding.h"
#include "engine/settings.h"
#include "ui/common/dialogs.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "shell/appstate.h"
#include "worddb/boundview.h"
#include "worddb/sqlquote.h"
#include "ui/common/actions.h"
#include "ui/common/actions.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>

using namespace exercises;

namespace {

const QString kDefaultTable = QStringLiteral("mot");
const QString kEveryWord = QStringLiteral("mot like '*'");

} // namespace

ExerciseHandlers::ExerciseHandlers(MainPF& window)
    : QObject(&window), m_window(window),
      m_search({[] { QCoreApplication::processEvents(); }, [this] { m_window.searchWatchdog->start(); },
                [this] { m_window.searchWatchdog->stop(); }, [this] { return m_window.PROGRESS->currentText(); }})
{
    prepareSound = [this] {
        if (m_window.sound)
            m_window.sound->prepareSound();
    };

    connect(m_window.nbgroup, &QComboBox::editTextChanged, this, [this] { nbgroup_Change(); });
    connect(m_window.nbgroup, &QComboBox::activated, this, [this] { nbgroup_Click(); });
    connect(m_window.renfor, &QLineEdit::textChanged, this, [this] { renfor_Change(); });
    connect(m_window.PROGRESS, &QComboBox::editTextChanged, this, [this] { PROGRESS_Change(); });
    connect(m_window.PROGRESS, &QComboBox::activated, this, [this] { PROGRESS_Click(); });
    connect(m_window.searchWatchdog, &QTimer::timeout, this, [this] { searchTimedOut(); });

    const std::pair<QAction*, void (ExerciseHandlers::*)()> entries[] = {
        {m_window.G36lettres, &ExerciseHandlers::G36lettres_Click},
        {m_window.G36chiffres, &ExerciseHandlers::G36chiffres_Click},
        {m_window.G12ponctuations, &ExerciseHandlers::G12ponctuations_Click},
        {m_window.G36Melanges, &ExerciseHandlers::G36Melanges_Click},
        {m_window.G36EXAMEN, &ExerciseHandlers::G36EXAMEN_Click},
        {m_window.EXAMENCOMPLET, &ExerciseHandlers::EXAMENCOMPLET_Click},
        {m_window.Maleatoires, &ExerciseHandlers::Maleatoires_Click},
        {m_window.MaleatoiresAcc, &ExerciseHandlers::MaleatoiresAcc_Click},
        {m_window.motprogression, &ExerciseHandlers::motprogression_Click},
        {m_window.indicatifs, &ExerciseHandlers::indicatifs_Click},
        {m_window.textengroupe, &ExerciseHandlers::textengroupe_Click},
        {m_window.racc, &ExerciseHandlers::racc_Click},
        {m_window.inversion, &ExerciseHandlers::inversion_Click},
        {m_window.doubleespace, &ExerciseHandlers::doubleespace_Click},
    };
    for (const auto& [action, handler] : entries)
        connect(action, &QAction::triggered, this, [this, h = handler] {
            if (!m_window.state.examRunning)
                (this->*h)();
        });
    // `ajout` is a checkable entry: choosing it toggles its mark by itself.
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

void ExerciseHandlers::groups(int kind)
{
    const GroupKind k = GroupKind(kind);
    const GroupOptions options{m_window.ajout->isChecked(), m_window.nbgroup->currentText(), m_window.renfor->text(),
                               m_window.GRMIN->currentText(), m_window.GRMAX->currentText()};
    m_window.EXO->setText(randomGroups(m_window.EXO->text(), k, options, m_window.PROGRESS->currentText(), m_window.random));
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
    m_window.EXO->setText(examGroups(m_window.EXO->text(), m_window.ajout->isChecked(), m_window.renfor->text(),
                              m_window.PROGRESS->currentText(), m_window.random));
    prepareSound();
}

// The mock exam ----------------------------------------------------------------

void ExerciseHandlers::EXAMENCOMPLET_Click()
{
    m_window.ajout->setChecked(false);

    // The default table, every word: what choosing it does to the view, the
    // filter box, the count and the banner, and nothing more.
    m_window.TABLES->setCurrentText(kDefaultTable);
    m_window.state.currentTable = m_window.TABLES->currentText();
    if (m_window.REQ->count() > 0)
        m_window.REQ->setCurrentIndex(0);
    else
        m_window.REQ->setEditText(kEveryWord);
    // The first filter selects every row: the unfiltered query below gives the
    // same rows, so the view is read once, not twice.
    m_window.currentView->setRecordSource(wordTableQuery(m_window.TABLES->currentText()));
    QString error;
    const bool opened = m_window.currentView->refresh(&error);
    const QString count = QString::number(m_window.currentView->recordCount());
    if (m_window.tables) {
        m_window.tables->showCount(count);
        m_window.tables->rebuildBanner();
    }
    if (!opened) {
        m_window.dialogs.message(QStringLiteral("La table « %1 » ne peut pas être ouverte : %2")
                              .arg(kDefaultTable, error));
        return;
    }

    ViewWords words(m_window);
    const WordsResult exam =
        composeExam(m_window.EXO->text(), m_window.renfor->text(), m_window.PROGRESS->currentText(), m_window.random, words);
    if (!exam.ok()) {
        m_window.dialogs.message(exam.error);
        return;
    }
    m_window.EXO->setText(exam.text);
    // The word batches never touch the count box; its text, the user's own,
    // is what the store holds afterwards.
    store("nbgroup", m_window.nbgroup->currentText());
    prepareSound();
    m_window.ajout->setChecked(false);
}

// Words ----------------------------------------------------------------------

void ExerciseHandlers::words(bool foldAccents)
{
    ViewWords view(m_window);
    const WordsResult r = randomWords(m_window.EXO->text(), m_window.ajout->isChecked(), m_window.nbgroup->currentText(),
                                      foldAccents, m_window.random, view);
    if (!r.ok()) {
        m_window.dialogs.message(r.error);
        return;
    }
    m_window.EXO->setText(r.text);
    prepareSound();
}

void ExerciseHandlers::Maleatoires_Click()
{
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
    ViewWords view(m_window);
    const QString before = m_window.EXO->text();
    const WordsResult r =
        m_search.run(before, m_window.ajout->isChecked(), m_window.nbgroup->currentText(), m_window.random, view);
    if (r.text != before || r.ok()) {
        m_window.EXO->setText(r.text);
        prepareSound();
    }
    if (!r.ok())
        m_window.dialogs.message(r.error);
}

void ExerciseHandlers::searchTimedOut()
{
    // Stopped before the box, so that it cannot expire again behind it.
    m_window.searchWatchdog->stop();
    m_window.dialogs.message(QString::fromUtf8(kWatchdogMessage));
    m_search.abandon();
}

void ExerciseHandlers::indicatifs_Click()
{
    m_window.EXO->setText(
        callsigns(m_window.EXO->text(), m_window.ajout->isChecked(), m_window.nbgroup->currentText(), m_window.random));
    prepareSound();
}

// Text tools: the sound is left stale until the user prepares it. -------------

void ExerciseHandlers::textengroupe_Click()
{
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
    m_window.EXO->setText(spaceOut(m_window.EXO->text()));
}
