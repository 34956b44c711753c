/*
 * Runs three listening drills, each in its own DrillWindow: characters recognised one by one,
 * callsigns typed at a varying speed, and texts copied in the head. The windows are built on first
 * use and kept, while a run object is made anew for each series and replaces the last one. A run
 * reports by signals: its prompts go to the status line, and its end goes to a slot that saves the
 * answers and shows the updated history. The sound player and the history are shared by the three
 * and created when first needed.
 */
#include "ui/exercises/drills.h"

#include "correction/drillhistory.h"
#include "correction/history.h"
#include "engine/settings.h"
#include "exercises/drillplayer.h"
#include "exercises/drillsessions.h"
#include "exercises/recognitionrun.h"
#include "ui/common/drillsummary.h"
#include "ui/common/mainpf.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <map>

using namespace exercises;

namespace ui {

// Child object names are built from name: "courseFenetre" gives "courseFenetreConsigne" and
// "courseFenetreResultats". The instruction line comes first in the layout and the results second,
// an order startCallsignRun counts on when it inserts its own rows.
DrillWindow::DrillWindow(const QString& name, const QString& title, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(title);
    setAccessibleName(title);
    m_status = new QLabel(this);
    m_status->setObjectName(name + QStringLiteral("Consigne"));
    m_status->setAccessibleName(QStringLiteral("Consigne"));
    m_status->setWordWrap(true);
    m_results = new QPlainTextEdit(this);
    m_results->setObjectName(name + QStringLiteral("Resultats"));
    m_results->setAccessibleName(QStringLiteral("Résultats"));
    m_results->setReadOnly(true);
    // Without focus the results box cannot take keystrokes, so they reach keyPressEvent below.
    m_results->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_results, 1);
    resize(520, 420);
}

void DrillWindow::say(const QString& text)
{
    m_status->setText(text);
}

void DrillWindow::showResults(const QString& text)
{
    m_results->setPlainText(text);
}

void DrillWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape is reported and not passed on to QDialog, so it stops the run but leaves the window
    // open with its results.
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT escapePressed();
        return;
    }
    // Space counts as printable and is reported like a letter, which the head copy drill needs.
    // Enter and other control characters go on to QDialog.
    if (!event->text().isEmpty() && event->text()[0].isPrint()) {
        Q_EMIT keyTyped(event->text(), event->isAutoRepeat());
        return;
    }
    QDialog::keyPressEvent(event);
}

void DrillWindow::reject()
{
    // Escape or the close button: the run ends first, its answers kept.
    Q_EMIT escapePressed();
    // The signal above calls its slots directly, so the run has been told to stop before the
    // window closes.
    QDialog::reject();
}

namespace {

QAction* addEntry(QMenu* menu, const char* name, const QString& caption, QKeyCombination keys)
{
    auto* a = new QAction(caption, menu);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(QKeySequence(keys));
    a->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(a);
    return a;
}

} // namespace

// Adds the three drills to the Exercices menu, registers them under their documented names and has
// them locked during an exam.
Drills::Drills(MainPF& window)
    : QObject(&window), m_window(window), m_clock(std::make_unique<SteadyDrillClock>())
{
    m_window.Exercices->addSeparator();
    QAction* recognition =
        addEntry(m_window.Exercices, "reconnaissance", QStringLiteral("Reconnaissance instantanée"),
                 Qt::CTRL | Qt::SHIFT | Qt::Key_R);
    QAction* callsigns = addEntry(m_window.Exercices, "courseindicatifs",
                                  QStringLiteral("Course aux indicatifs"), Qt::CTRL | Qt::SHIFT | Qt::Key_I);
    QAction* headCopy = addEntry(m_window.Exercices, "copiedetete", QStringLiteral("Copie de tête"),
                                 Qt::CTRL | Qt::SHIFT | Qt::Key_T);
    m_window.addNamedControl("reconnaissance", recognition);
    m_window.addNamedControl("courseindicatifs", callsigns);
    m_window.addNamedControl("copiedetete", headCopy);
    for (QAction* a : {recognition, callsigns, headCopy})
        m_window.lockDuringExam(a);
    connect(recognition, &QAction::triggered, this, &Drills::startRecognition);
    connect(callsigns, &QAction::triggered, this, &Drills::startCallsignRun);
    connect(headCopy, &QAction::triggered, this, &Drills::startHeadCopy);
}

// Defaulted here, where the classes held by the unique_ptr members are fully declared, as their
// deletion requires.
Drills::~Drills() = default;

// Built at the first drill and then reused. Each new run passes through here, so settings changed
// since the last run reach the player before the next one starts.
DeviceDrillPlayer& Drills::player()
{
    if (!m_player) {
        m_player = std::make_unique<DeviceDrillPlayer>(
            *m_window.drillPlayer, m_window.shownSettings(), *m_window.codeTable,
            QDir(m_window.paths.AppFolder).filePath(QStringLiteral("tmp/exercices")));
    }
    m_player->setSettings(m_window.shownSettings());
    return *m_player;
}

void Drills::noSound(const QString& why)
{
    // Only keeps the reason: the slot that handles the end of the run puts it in front of its
    // message, so a run has to emit failed before finished. The trailing space separates it from
    // the sentence that follows.
    m_failure = QStringLiteral("Aucun son ne peut être joué : %1. ").arg(why);
}

QString Drills::takeFailure()
{
    // Reading empties the stored text, so a failure is told once and does not turn up again after
    // the next run.
    return std::exchange(m_failure, QString());
}

// Opened on first use and kept, so the three drills read and write through the same object.
DrillHistory& Drills::history()
{
    if (!m_history)
        m_history = std::make_unique<DrillHistory>(HistoryStore::historyPath(m_window.paths.AppFolder));
    return *m_history;
}

// ---- Reconnaissance instantanée

void Drills::startRecognition()
{
    // Made once. Its two connections look up m_recognition when a key arrives instead of holding a
    // given run, since the run is replaced at each start.
    if (!m_recognitionWindow) {
        m_recognitionWindow = new DrillWindow(QStringLiteral("reconnaissanceFenetre"),
                                              QStringLiteral("Reconnaissance instantanée"), &m_window);
        connect(m_recognitionWindow, &DrillWindow::keyTyped, this, [this](const QString& t, bool repeat) {
            if (m_recognition)
                m_recognition->key(t[0], repeat);
        });
        connect(m_recognitionWindow, &DrillWindow::escapePressed, this, [this] {
            if (m_recognition)
                m_recognition->abort();
        });
    }
    // A run still going is ended the way Escape ends it before it is deleted, so a restart does
    // not simply drop it.
    if (m_recognition && m_recognition->state() != RecognitionRun::State::Over)
        m_recognition->abort();
    // Deleting the old run also removes its connections. The pointer is not valid again until the
    // assignment below, so nothing in between may use m_recognition.
    delete m_recognition;
    const Settings s = m_window.shownSettings();
    QList<CharacterSummary> past;
    // The user's earlier results per character go to the new run along with the settings.
    for (const RecognitionRow& r : history().recognition(m_window.state.currentUser))
        past.append({r.character, r.answers, r.right, r.medianMs});
    m_recognition = new RecognitionRun(player(), *m_clock, m_window.random, s.progression(),
                                       int(s.number(Setting::RecognitionWpm)),
                                       qint64(s.number(Setting::RecognitionLimit)), past, this);
    m_recognitionWindow->show();
    m_recognitionWindow->raise();
    m_recognitionWindow->activateWindow();
    m_recognitionWindow->showResults(recognitionHistoryText(history(), m_window.state.currentUser));
    // Checked once the window is up, so the reason can be read there. Returning here leaves the
    // run unconnected and not started.
    if (const QString no = m_recognition->refusal(); !no.isEmpty()) {
        m_recognitionWindow->say(no);
        return;
    }
    RecognitionRun* run = m_recognition;
    // These belong to one run and are made again for each, before start(), so that no early signal
    // is missed. The prompt counts the answers already given plus one: after 4 answers it
    // announces the fifth.
    connect(run, &RecognitionRun::offered, this, [this, run] {
        m_recognitionWindow->say(QStringLiteral("Écoutez et tapez le caractère (%1 sur %2). "
                                                "Échap arrête.")
                                     .arg(run->answers().size() + 1)
                                     .arg(kRecognitionRunLength));
    });
    connect(run, &RecognitionRun::corrected, this,
            [this](QChar, const QString& message) { m_recognitionWindow->say(message); });
    connect(run, &RecognitionRun::failed, this, [this](const QString& why) { noSound(why); });
    connect(run, &RecognitionRun::finished, this, &Drills::recognitionOver);
    run->start();
}

void Drills::recognitionOver(bool complete)
{
    const QList<RecognitionAnswer>& answers = m_recognition->answers();
    // Three endings are told apart: complete, stopped without an answer, and stopped after some. A
    // sound failure, if there was one, comes first.
    QString message = takeFailure() + (complete ? QStringLiteral("Série terminée.")
                                                : answers.isEmpty()
                                                    ? QStringLiteral("Série arrêtée : aucune réponse.")
                                                    : QStringLiteral("Série arrêtée après %1 réponses.")
                                                          .arg(answers.size()));
    // A run without answers leaves no trace in the history; a stopped one with answers is recorded
    // like a complete one.
    if (!answers.isEmpty()) {
        QList<RecognitionRow> rows;
        // Read once, so the rows of one run carry the same time.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const CharacterSummary& c : summarise(answers))
            rows.append({now, c.character, c.answers, c.right, c.medianReactionMs});
        // Two levels are saved together: a summary row per character and the single answers behind
        // it.
        QList<RecognitionAnswerRow> each;
        for (const RecognitionAnswer& a : answers)
            each.append({a.expected, a.typed, a.reactionMs});
        // An empty text means it was saved. Otherwise the reason is added to the message and the
        // results are still shown.
        const QString why = history().recordRecognition(m_window.state.currentUser, rows, each);
        if (!why.isEmpty())
            message += u' ' + why;
    }
    m_recognitionWindow->say(message);
    QString text;
    if (!answers.isEmpty()) {
        text += QStringLiteral("Cette série :\n");
        // shareRight is a fraction turned into a rounded percentage: 2 right out of 3, or 0.667,
        // reads 67 %. The lone % in the text is not a marker, as no digit follows it.
        for (const CharacterSummary& c : rankedBySpeed(summarise(answers)))
            text += QStringLiteral("%1 : %2 % justes, réaction médiane %3\n")
                        .arg(c.character)
                        .arg(qRound(100 * c.shareRight()))
                        .arg(QStringLiteral("%1 ms").arg(c.medianReactionMs));
        text += u'\n';
    }
    // The history is read after recording, so this run is already part of it.
    m_recognitionWindow->showResults(text + recognitionHistoryText(history(), m_window.state.currentUser));
}


// ---- Course aux indicatifs

void Drills::startCallsignRun()
{
    // Opening the window does not begin a run: that is left to the Commencer button, once the
    // starting speed is chosen.
    if (!m_callsignWindow) {
        m_callsignWindow = new DrillWindow(QStringLiteral("courseFenetre"),
                                           QStringLiteral("Course aux indicatifs"), &m_window);
        auto* row = new QHBoxLayout;
        auto* speedLabel = new QLabel(QStringLiteral("&Vitesse de départ (mots/min) :"), m_callsignWindow);
        m_startSpeed = new QSpinBox(m_callsignWindow);
        m_startSpeed->setObjectName(QStringLiteral("courseVitesse"));
        m_startSpeed->setAccessibleName(QStringLiteral("Vitesse de départ en mots par minute"));
        m_startSpeed->setRange(5, 60);
        speedLabel->setBuddy(m_startSpeed);
        auto* go = new QPushButton(QStringLiteral("&Commencer"), m_callsignWindow);
        go->setObjectName(QStringLiteral("courseCommencer"));
        go->setAccessibleName(QStringLiteral("Commencer la course"));
        // Otherwise Enter in the answer box could also press this button, which would end the run
        // and begin another.
        go->setAutoDefault(false);
        row->addWidget(speedLabel);
        row->addWidget(m_startSpeed);
        row->addWidget(go);
        auto* answerLabel = new QLabel(QStringLiteral("&Indicatif entendu :"), m_callsignWindow);
        m_callAnswer = new QLineEdit(m_callsignWindow);
        m_callAnswer->setObjectName(QStringLiteral("courseReponse"));
        m_callAnswer->setAccessibleName(QStringLiteral("Indicatif entendu"));
        m_callAnswer->setAccessibleDescription(QStringLiteral("Tapez l'indicatif puis Entrée"));
        answerLabel->setBuddy(m_callAnswer);
        // The cast relies on the DrillWindow constructor having installed a QVBoxLayout.
        auto* layout = static_cast<QVBoxLayout*>(m_callsignWindow->layout());
        // Each insertion shifts what follows. With the speed row at 0 the instruction moves to 1,
        // so the label goes in at 2 and the answer box at 3, leaving the results at the bottom.
        layout->insertLayout(0, row);
        layout->insertWidget(2, answerLabel);
        layout->insertWidget(3, m_callAnswer);
        // Ends and replaces the previous run, then connects the new one before starting it. The
        // limits in rules keep their defaults apart from the speed read from the box.
        connect(go, &QPushButton::clicked, this, [this] {
            if (m_callsigns && !m_callsigns->over())
                m_callsigns->abort();
            delete m_callsigns;
            CallsignRunRules rules;
            rules.startWpm = m_startSpeed->value();
            m_callsigns = new CallsignSession(player(), m_window.random, rules, this);
            connect(m_callsigns, &CallsignSession::sent, this, [this](const QString&, int wpm) {
                m_callsignWindow->say(QStringLiteral("Indicatif %1 sur %2 à %3 mots/min : tapez-le "
                                                     "puis Entrée. Échap arrête.")
                                          .arg(m_callsigns->run().answers().size() + 1)
                                          .arg(kCallsignRunLength)
                                          .arg(wpm));
            });
            connect(m_callsigns, &CallsignSession::answered, this,
                    [this](const CallsignAnswer& a, bool right) {
                        // Both sentences use %1 for the callsign and %2 for its speed, so one pair
                        // of arguments fits either. The best scores come from the history and do
                        // not include this run yet, as it is recorded at its end.
                        m_callsignWindow->showResults(
                            (right ? QStringLiteral("Juste : %1 à %2 mots/min.\n")
                                   : QStringLiteral("Faux : c'était %1 (à %2 mots/min).\n"))
                                .arg(a.sent)
                                .arg(a.wpm) +
                            QStringLiteral("Score : %1\n\n").arg(m_callsigns->run().score()) +
                            bestScoresText(history(), m_window.state.currentUser));
                    });
            connect(m_callsigns, &CallsignSession::failed, this,
                    [this](const QString& why) { noSound(why); });
            connect(m_callsigns, &CallsignSession::finished, this, &Drills::callsignRunOver);
            m_callAnswer->clear();
            // Focus moves from the button to the answer box before the first callsign, so typing
            // can begin at once.
            m_callAnswer->setFocus();
            m_callsigns->start();
        });
        connect(m_callAnswer, &QLineEdit::returnPressed, this, [this] {
            // Enter before a run or after its end does nothing and leaves the typed text in place.
            if (!m_callsigns || m_callsigns->over())
                return;
            const QString typed = m_callAnswer->text();
            // Emptied before submit, so the box is already clear if submitting leads straight to
            // the next callsign.
            m_callAnswer->clear();
            m_callsigns->submit(typed);
        });
        connect(m_callsignWindow, &DrillWindow::escapePressed, this, [this] {
            if (m_callsigns)
                m_callsigns->abort();
        });
    }
    // The box holds 5 to 60, so a stored speed of 80 would show as 60.
    m_startSpeed->setValue(int(m_window.shownSettings().number(Setting::CallsignStartWpm)));
    m_callsignWindow->say(QStringLiteral("Choisissez la vitesse de départ, puis Commencer."));
    m_callsignWindow->showResults(bestScoresText(history(), m_window.state.currentUser));
    m_callsignWindow->show();
    m_callsignWindow->raise();
    m_callsignWindow->activateWindow();
    m_startSpeed->setFocus();
}

void Drills::callsignRunOver(bool complete)
{
    const CallsignRun& run = m_callsigns->run();
    QString message = takeFailure() + QStringLiteral("Course %1 : %2 indicatifs justes sur %3, score %4.")
                          .arg(complete ? QStringLiteral("terminée") : QStringLiteral("arrêtée"))
                          .arg(run.copied())
                          .arg(run.answers().size())
                          .arg(run.score());
    // The test also protects first(), which gives the speed of the first callsign as the run's
    // starting speed. Stopped runs are saved too, with complete telling them apart.
    if (!run.answers().isEmpty()) {
        const CallsignRunRow row{QDateTime::currentDateTimeUtc(), run.answers().first().wpm,
                                 run.score(), run.copied(), int(run.answers().size()), run.topWpm(),
                                 complete};
        const QString why = history().recordCallsignRun(m_window.state.currentUser, row);
        if (!why.isEmpty())
            message += u' ' + why;
    }
    m_callsignWindow->say(message);
    m_callsignWindow->showResults(bestScoresText(history(), m_window.state.currentUser));
}


// ---- Copie de tête

void Drills::startHeadCopy()
{
    if (!m_headCopyWindow) {
        m_headCopyWindow = new DrillWindow(QStringLiteral("copieteteFenetre"),
                                           QStringLiteral("Copie de tête"), &m_window);
        // The window passes on raw keys and this gives them their meaning: Space reveals, O and N
        // judge, R replays, in either case of letter. Others are ignored.
        connect(m_headCopyWindow, &DrillWindow::keyTyped, this, [this](const QString& t, bool repeat) {
            // Auto-repeat is dropped, so holding O or N down cannot judge more than once.
            if (!m_headCopy || repeat)
                return;
            const QChar c = t[0].toUpper();
            if (c == u' ')
                m_headCopy->reveal();
            else if (c == u'O')
                m_headCopy->judge(true);
            else if (c == u'N')
                m_headCopy->judge(false);
            else if (c == u'R')
                m_headCopy->replay();
        });
        connect(m_headCopyWindow, &DrillWindow::escapePressed, this, [this] {
            if (m_headCopy)
                m_headCopy->abort();
        });
    }
    // The previous series is ended before it is deleted, as in startRecognition, and its pointer
    // is stale until the new session is assigned.
    if (m_headCopy && m_headCopy->state() != HeadCopySession::State::Over)
        m_headCopy->abort();
    delete m_headCopy;
    m_headCopy = new HeadCopySession(player(), m_window.random,
                                     int(m_window.shownSettings().number(Setting::Speed)), headCopyText,
                                     this);
    // Captures only this and reads the session when called, so the count is current: with 2 texts
    // judged it announces text 3.
    const auto listen = [this] {
        m_headCopyWindow->say(QStringLiteral("Texte %1 sur %2 : écoutez sans écrire. Espace montre "
                                             "le texte, R le rejoue, Échap arrête.")
                                  .arg(m_headCopy->answers().size() + 1)
                                  .arg(headCopyRunLength()));
    };
    connect(m_headCopy, &HeadCopySession::revealed, this, [this](const QString& text) {
        m_headCopyWindow->say(QStringLiteral("« %1 »\nCopié ? O oui, N non.").arg(text));
    });
    connect(m_headCopy, &HeadCopySession::failed, this, [this](const QString& why) { noSound(why); });
    connect(m_headCopy, &HeadCopySession::finished, this, &Drills::headCopyOver);
    m_headCopyWindow->show();
    m_headCopyWindow->raise();
    m_headCopyWindow->activateWindow();
    m_headCopyWindow->showResults(headCopyHistoryText(history(), m_window.state.currentUser));
    // Has to be connected before start(), or the first text could be sent without its instruction.
    connect(m_headCopy, &HeadCopySession::sent, this, listen);
    m_headCopy->start();
}

void Drills::headCopyOver(bool complete)
{
    const QList<HeadCopyAnswer>& answers = m_headCopy->answers();
    QString message = takeFailure() + (complete ? QStringLiteral("Série terminée.")
                                                : QStringLiteral("Série arrêtée après %1 textes.")
                                                      .arg(answers.size()));
    if (!answers.isEmpty()) {
        QList<HeadCopyRow> rows;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Answers are grouped by length, giving one row for each number of words with the texts
        // heard and those copied.
        for (const HeadCopyShare& s : sharesByLength(answers))
            rows.append({now, s.words, s.texts, s.copied});
        const QString why = history().recordHeadCopy(m_window.state.currentUser, rows);
        if (!why.isEmpty())
            message += u' ' + why;
    }
    // The message carries a sound failure or a refused save as well; the history below it is read
    // again so that it includes what was just recorded.
    m_headCopyWindow->say(message);
    m_headCopyWindow->showResults(headCopyHistoryText(history(), m_window.state.currentUser));
}


} // namespace ui
