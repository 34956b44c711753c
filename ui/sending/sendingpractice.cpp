/*
 * Opens the sending window from a menu entry and ties it to the main window's settings, exercise
 * text and history. The window is made at the first opening and reused afterwards, while its tone,
 * volume and speed are refreshed at each opening. From then on its signals lead here: changed
 * choices are saved for the current user, requests for a target text are answered, and a finished
 * attempt is recorded, with the outcome said back in the window.
 */
#include "ui/sending/sendingpractice.h"

#include "correction/history.h"
#include "correction/marking.h"
#include "engine/codetable.h"
#include "engine/keyinput.h"
#include "engine/keysound.h"
#include "engine/morsetiming.h"
#include "engine/soundrequest.h"
#include "engine/settings.h"
#include "engine/settingsstore.h"
#include "exercises/callsigns.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>

namespace ui {

namespace {
constexpr int kNewTextCallsigns = 6;

// The stored keys of the choices, in the order of SendingWindow::Choices.
constexpr const char* kInputKey = "cleentree";
constexpr const char* kModeKey = "clemode";
constexpr const char* kPortKey = "cleport";
constexpr const char* kKeyLineKey = "cleligne";
constexpr const char* kDotLineKey = "clelignepoints";
constexpr const char* kDashLineKey = "clelignetraits";
constexpr const char* kTransmitterKey = "cleptt";
} // namespace

// The port is owned here, the sound only pointed to: it must outlive the sending window, which
// uses it by reference.
SendingPractice::SendingPractice(MainPF& window, engine::KeySound* sound,
                                 std::unique_ptr<engine::KeyLinePort> port)
    : QObject(&window), m_main(window), m_sound(sound), m_port(std::move(port))
{
    entry = new QAction(QStringLiteral("Manipulation…"), &m_main);
    entry->setObjectName(QStringLiteral("manipulationEntry"));
    entry->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    entry->setShortcutContext(Qt::WindowShortcut);
    m_main.Exercices->addAction(entry);
    connect(entry, &QAction::triggered, this, &SendingPractice::open);
}

SendingPractice::~SendingPractice()
{
    // The window uses the port: it goes first.
    delete m_window;
}

SendingWindow::Choices SendingPractice::storedChoices() const
{
    const QString& user = m_main.state.currentUser;
    auto get = [&](const char* key) { return m_main.store.get(user, QString::fromLatin1(key)); };
    SendingWindow::Choices c;
    c.input = get(kInputKey);
    c.mode = get(kModeKey);
    c.port = get(kPortKey);
    c.keyLine = get(kKeyLineKey);
    c.dotLine = get(kDotLineKey);
    c.dashLine = get(kDashLineKey);
    // Only "1" ticks the box; an absent or different value leaves it off.
    c.transmitter = get(kTransmitterKey) == u"1";
    return c;
}

void SendingPractice::storeChoices()
{
    if (!m_window)
        return;
    const SendingWindow::Choices c = m_window->choices();
    const QString& user = m_main.state.currentUser;
    auto save = [&](const char* key, const QString& value) {
        m_main.store.save(user, QString::fromLatin1(key), value);
    };
    save(kInputKey, c.input);
    save(kModeKey, c.mode);
    save(kPortKey, c.port);
    save(kKeyLineKey, c.keyLine);
    save(kDotLineKey, c.dotLine);
    save(kDashLineKey, c.dashLine);
    save(kTransmitterKey, c.transmitter ? QStringLiteral("1") : QStringLiteral("0"));
}

void SendingPractice::open()
{
    if (!m_window) {
        m_window = new SendingWindow(*m_main.codeTable, *m_sound, *m_port, m_main.portcom, &m_main);
        m_window->setChoices(storedChoices());
        // Connected after setChoices, which changes the port text before the line boxes: a save at
        // that point would write their defaults over the stored lines.
        connect(m_window, &SendingWindow::choicesChanged, this, &SendingPractice::storeChoices);
        connect(m_window, &SendingWindow::exerciseTextRequested, this,
                [this] { m_window->setTarget(m_main.EXO->text()); });
        connect(m_window, &SendingWindow::newTextRequested, this, [this] {
            QStringList calls;
            for (int i = 0; i < kNewTextCallsigns; ++i)
                calls << exercises::callsign(m_main.random);
            m_window->setTarget(calls.join(u' '));
        });
        connect(m_window, &SendingWindow::attemptFinished, this, &SendingPractice::record);
        m_window->setTarget(m_main.EXO->text());
    }
    // The keyer's dot is the learner's, as the settings panel computes it.
    const Settings shown = m_main.shownSettings();
    const TimingReport timing = calcConfig(timingInputs(shown), *m_main.codeTable);
    // A dot of 60 ms gives 1200 / 60 = 20 words per minute. Without a computed timing the speed
    // setting is taken as it is.
    const double wpm = timing.timing ? 1200.0 / timing.timing->dot : shown.number("vitesse");
    m_window->setSound(shown.number("frequence"), shown.number("volume"), wpm);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SendingPractice::record(const SendingWindow::Result& result, const Marking& marking)
{
    // No marked part means nothing to record, as when the target was empty: the marking's reason
    // is said instead.
    if (marking.parts.isEmpty()) {
        m_window->say(marking.error);
        return;
    }
    const Settings shown = m_main.shownSettings();
    HistoryStore history(HistoryStore::historyPath(m_main.paths.AppFolder));
    QString why = history.open();
    // Tried even when opening gave a message; the two messages are then joined, so neither hides
    // the other.
    const QString stored =
        history.record(attemptFromMarking(marking, m_main.state.currentUser, QDateTime::currentDateTime(),
                                          QString::fromLatin1(kSendingKind), result.analysis.wpm,
                                          int(shown.number("frequence"))));
    if (!stored.isEmpty())
        why = why.isEmpty() ? stored : why + u' ' + stored;
    int errors = 0;
    for (const MarkedPart& part : marking.parts)
        errors += part.errors;
    // Still empty here means that both steps went well. The plural starts at two: "0 erreur", "1
    // erreur", "2 erreurs".
    if (why.isEmpty())
        why = QStringLiteral("Essai gardé dans l'historique : %1 erreur%2.")
                  .arg(errors)
                  .arg(errors > 1 ? QStringLiteral("s") : QString());
    m_window->say(why);
}

} // namespace ui
