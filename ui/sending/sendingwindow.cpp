/*
 * Runs keying attempts: presses from the key area or a serial port become timed line changes in a
 * SendingSession, whose signals drive the tone, the transmitter and the decoded text. After a line
 * change, schedule arms a single-shot timer for the session's next event; tick advances the
 * session and arms it again. finishAttempt ends the session, shows its analysis, marking and
 * chart, puts a fresh session in place and emits the result. Showing the window opens the sound
 * and the input, hiding it closes them, and the times given to the session come from one clock,
 * now().
 */
#include "ui/sending/sendingwindow.h"

#include "correction/marking.h"
#include "engine/codetable.h"
#include "engine/keyingport.h"
#include "engine/keyinput.h"
#include "engine/keysound.h"
#include "ui/sending/keyarea.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QTextBrowser>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The key is the item's data, the value that choices() returns and that gets stored: changing one
// loses the users' saved choice, while a caption can change freely.
struct Choice
{
    const char* key;
    const char* caption;
};
// Code elsewhere depends on these keys: serialInput tests for the prefix "serie", sessionInput and
// applyInput compare whole keys. A new input needs its case there too.
constexpr Choice kInputs[] = {
    {"espace", "Clavier : barre d'espace (pioche)"},
    {"ctrl", "Clavier : Ctrl gauche points, Ctrl droit traits (palettes)"},
    {"souris", "Souris : bouton gauche (pioche)"},
    {"seriecle", "Port série : pioche"},
    {"seriepalettes", "Port série : palettes"},
};
// configureSession compares these keys; one it doesn't name runs as Iambic B.
constexpr Choice kModes[] = {
    {"iambiquea", "Iambique A"},
    {"iambiqueb", "Iambique B"},
    {"simple", "Levier simple (sans alternance)"},
};
constexpr Choice kLines[] = {{"cts", "CTS"}, {"dsr", "DSR"}, {"dcd", "DCD"}};

template <std::size_t N> void fill(QComboBox* box, const Choice (&choices)[N])
{
    for (const Choice& c : choices)
        box->addItem(QString::fromUtf8(c.caption), QString::fromLatin1(c.key));
}

// A key the box doesn't hold, such as the empty one of a user with nothing stored, leaves the
// present entry selected.
void select(QComboBox* box, const QString& key)
{
    const int at = box->findData(key);
    if (at >= 0)
        box->setCurrentIndex(at);
}

QString key(const QComboBox* box)
{
    return box->currentData().toString();
}

// CTS also stands in for a key that is none of the three.
engine::InputLine lineOf(const QString& key)
{
    if (key == u"dsr")
        return engine::InputLine::Dsr;
    if (key == u"dcd")
        return engine::InputLine::Dcd;
    return engine::InputLine::Cts;
}

// Written the French way, with a decimal comma: 12.34 becomes "12,3".
QString number(double value, int decimals = 1)
{
    return QLocale(QLocale::French).toString(value, 'f', decimals);
}

// Takes a fraction, not a percentage: 0.126 becomes "13 %".
QString percent(double fraction)
{
    return QStringLiteral("%1 %").arg(qRound(fraction * 100));
}

// The buddy is what makes the caption's & letter move the focus to the field.
QLabel* labelFor(const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption);
    label->setBuddy(buddy);
    return label;
}

void name(QWidget* w, const char* objectName, const QString& accessible, const QString& description = {})
{
    w->setObjectName(QString::fromLatin1(objectName));
    w->setAccessibleName(accessible);
    if (!description.isEmpty())
        w->setAccessibleDescription(description);
}

} // namespace

// Builds the report one line per measure. A measure whose spans were never keyed is left out, so
// that no ratio or mean is shown for nothing.
QString analysisText(const sending::TimingAnalysis& a)
{
    using sending::Span;
    if (a.empty)
        return QStringLiteral("Pas assez d'éléments manipulés pour une analyse.");
    QStringList lines;
    lines << QStringLiteral("Vitesse mesurée : %1 mots par minute (PARIS) ; vitesse d'ensemble, espaces "
                            "compris : %2.")
                 .arg(number(a.wpm), number(a.effectiveWpm));
    if (a.spread[int(Span::Dot)].count > 0 && a.spread[int(Span::Dash)].count > 0)
        lines << QStringLiteral("Rapport point / trait : 1:%1 (idéal 1:3).").arg(number(a.dotToDash, 2));
    // The measure is element over gap but the line reads the other way round, hence the inverse:
    // 0.8 is shown as "1:1,25". The test also keeps zero out of the division.
    if (a.elementToGap > 0)
        lines << QStringLiteral("Rapport élément / espace entre signes : 1:%1 (idéal 1:1).")
                     .arg(number(1 / a.elementToGap, 2));
    if (a.spread[int(Span::LetterGap)].count > 0)
        lines << QStringLiteral("Espace entre lettres : %1 points (idéal 3).").arg(number(a.letterGapUnits));
    if (a.spread[int(Span::WordGap)].count > 0)
        lines << QStringLiteral("Espace entre mots : %1 points (idéal 7).").arg(number(a.wordGapUnits));
    // Gives pieces such as "points 62 ms ± 8 %", in this order, for the kinds that were keyed.
    const std::pair<Span, const char*> kinds[] = {{Span::Dot, "points"},
                                                  {Span::Dash, "traits"},
                                                  {Span::SignGap, "espaces entre signes"},
                                                  {Span::LetterGap, "espaces entre lettres"},
                                                  {Span::WordGap, "espaces entre mots"}};
    QStringList spread;
    for (const auto& [kind, caption] : kinds) {
        const sending::SpanSpread& s = a.spread[int(kind)];
        if (s.count > 0)
            spread << QStringLiteral("%1 %2 ms ± %3").arg(QString::fromUtf8(caption), number(s.meanMs, 0),
                                                         percent(s.relative()));
    }
    lines << QStringLiteral("Durées moyennes et dispersion : %1.").arg(spread.join(QStringLiteral(" ; ")));
    QStringList worst;
    for (const sending::CharacterTiming& c : a.furthestOff)
        worst << QStringLiteral("« %1 » (%2)").arg(c.text, percent(c.offBy));
    if (!worst.isEmpty())
        lines << QStringLiteral("Caractères les plus éloignés du rythme idéal : %1.")
                     .arg(worst.join(QStringLiteral(", ")));
    if (a.notDecoded > 0)
        lines << QStringLiteral("Caractères non décodés (□) : %1.").arg(a.notDecoded);
    if (a.heldTones > 0)
        lines << QStringLiteral("Clé tenue fermée trop longtemps : %1 fois.").arg(a.heldTones);
    return lines.join(u'\n');
}

// The table, the sound and both ports are kept by reference and must outlive the window. The
// widgets come first, then their connections, then the first session, which reads the boxes.
SendingWindow::SendingWindow(const CodeTable& table, engine::KeySound& sound, engine::KeyLinePort& port,
                             KeyingPort& transmitter, QWidget* parent)
    : QWidget(parent, Qt::Window), m_table(table), m_sound(sound), m_linePort(port), m_transmitter(transmitter)
{
    setObjectName(QStringLiteral("manipulation"));
    setWindowTitle(QStringLiteral("Tavelin - Manipulation"));
    m_clock.start();
    // Single shot, since the wait differs from one event to the next. Precise, since Qt's default
    // coarse timer may be 5% off, which would blur the keyer's rhythm.
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &SendingWindow::tick);

    m_input = new QComboBox;
    fill(m_input, kInputs);
    name(m_input, "manipEntree", QStringLiteral("Entrée de la clé"),
         QStringLiteral("Le clavier, la souris ou le port série sur lequel vous manipulez"));
    m_mode = new QComboBox;
    fill(m_mode, kModes);
    name(m_mode, "manipMode", QStringLiteral("Mode du manipulateur électronique"),
         QStringLiteral("Comment les palettes sont suivies quand elles sont serrées ensemble"));
    m_port = new QComboBox;
    // Editable, so that a device path or a number above 8 can be typed.
    m_port->setEditable(true);
    for (int n = 1; n <= 8; ++n)
        m_port->addItem(QString::number(n));
    name(m_port, "manipPort", QStringLiteral("Port série de la clé"),
         QStringLiteral("Numéro du port (1 pour le premier) ou chemin du périphérique, par exemple "
                        "/dev/ttyUSB0"));
    m_keyLine = new QComboBox;
    fill(m_keyLine, kLines);
    name(m_keyLine, "manipLigneCle", QStringLiteral("Ligne du port lue pour la pioche"));
    m_dotLine = new QComboBox;
    fill(m_dotLine, kLines);
    name(m_dotLine, "manipLignePoints", QStringLiteral("Ligne du port lue pour la palette des points"));
    m_dashLine = new QComboBox;
    fill(m_dashLine, kLines);
    name(m_dashLine, "manipLigneTraits", QStringLiteral("Ligne du port lue pour la palette des traits"));
    m_transmitterCheck = new QCheckBox(QStringLiteral("Émetteur (PTT) commandé par la &clé"));
    name(m_transmitterCheck, "manipPtt", QStringLiteral("Émetteur commandé par la clé"),
         QStringLiteral("Le port série de l'émetteur suit la clé pendant la manipulation"));

    m_keyArea = new KeyArea;
    name(m_keyArea, "manipZone", QStringLiteral("Zone de manipulation"),
         QStringLiteral("Quand elle a le clavier, la barre d'espace, les touches Ctrl ou le bouton de la "
                        "souris y servent de clé"));
    auto* keyHint = new QLabel(QStringLiteral("Manipulez ici : la zone doit avoir le clavier."), m_keyArea);
    auto* keyLayout = new QVBoxLayout(m_keyArea);
    keyLayout->addWidget(keyHint, 0, Qt::AlignCenter);

    m_decoded = new QPlainTextEdit;
    m_decoded->setReadOnly(true);
    m_decoded->setMaximumHeight(70);
    name(m_decoded, "manipTexte", QStringLiteral("Texte décodé"),
         QStringLiteral("Ce qu'un écouteur copierait de votre manipulation, au fur et à mesure"));
    m_target = new QPlainTextEdit;
    // Tab leaves the box instead of writing a tab into the target.
    m_target->setTabChangesFocus(true);
    m_target->setMaximumHeight(60);
    name(m_target, "manipCible", QStringLiteral("Texte cible"),
         QStringLiteral("Le texte à manipuler, auquel l'essai est comparé"));
    m_exerciseText = new QPushButton(QStringLiteral("Texte de l'e&xercice"));
    name(m_exerciseText, "manipTexteExercice", QStringLiteral("Prendre le texte de l'exercice"),
         QStringLiteral("Le texte de l'exercice en cours devient le texte cible"));
    m_newText = new QPushButton(QStringLiteral("&Nouveau texte"));
    name(m_newText, "manipNouveauTexte", QStringLiteral("Nouveau texte cible"),
         QStringLiteral("Un nouveau texte à manipuler"));
    m_finish = new QPushButton(QStringLiteral("Terminer l'e&ssai"));
    name(m_finish, "manipTerminer", QStringLiteral("Terminer l'essai"),
         QStringLiteral("Analyse la manipulation et la compare au texte cible"));
    m_message = new QLabel;
    m_message->setWordWrap(true);
    name(m_message, "manipMessage", QStringLiteral("Message"));
    // With this and the Tab focus below, the message can be reached, read and copied without a
    // mouse.
    m_message->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    m_message->setFocusPolicy(Qt::TabFocus);
    m_analysis = new QTextBrowser;
    name(m_analysis, "manipAnalyse", QStringLiteral("Analyse du rythme de l'essai"));
    m_marking = new QTextBrowser;
    m_marking->setMaximumHeight(90);
    name(m_marking, "manipCorrection", QStringLiteral("Correction de l'essai"),
         QStringLiteral("Le texte cible, les erreurs marquées"));
    m_chart = new QChartView;
    m_chart->setMinimumSize(360, 260);
    m_chart->setFocusPolicy(Qt::TabFocus);
    name(m_chart, "manipGraphique", QStringLiteral("Graphique des durées"),
         QStringLiteral("La durée de chaque élément et espace manipulé, et sa durée idéale ; l'analyse "
                        "donne les mêmes mesures en texte"));

    auto* grid = new QGridLayout;
    grid->addWidget(labelFor(QStringLiteral("&Entrée :"), m_input), 0, 0);
    grid->addWidget(m_input, 0, 1);
    grid->addWidget(labelFor(QStringLiteral("&Mode :"), m_mode), 0, 2);
    grid->addWidget(m_mode, 0, 3);
    grid->addWidget(labelFor(QStringLiteral("&Port série :"), m_port), 1, 0);
    grid->addWidget(m_port, 1, 1);
    grid->addWidget(labelFor(QStringLiteral("&Ligne de la pioche :"), m_keyLine), 1, 2);
    grid->addWidget(m_keyLine, 1, 3);
    grid->addWidget(labelFor(QStringLiteral("Ligne des p&oints :"), m_dotLine), 2, 0);
    grid->addWidget(m_dotLine, 2, 1);
    grid->addWidget(labelFor(QStringLiteral("Ligne des &traits :"), m_dashLine), 2, 2);
    grid->addWidget(m_dashLine, 2, 3);
    grid->addWidget(m_transmitterCheck, 3, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_exerciseText);
    buttons->addWidget(m_newText);
    buttons->addStretch(1);
    buttons->addWidget(m_finish);
    // Keying above, its results below: the text and its marking at the
    // left, the chart at the right.
    auto* keying = new QVBoxLayout;
    keying->addLayout(grid);
    keying->addWidget(labelFor(QStringLiteral("&Zone de manipulation :"), m_keyArea));
    keying->addWidget(m_keyArea);
    keying->addWidget(labelFor(QStringLiteral("Texte &décodé :"), m_decoded));
    keying->addWidget(m_decoded);
    keying->addWidget(labelFor(QStringLiteral("Texte c&ible :"), m_target));
    keying->addWidget(m_target);
    keying->addLayout(buttons);
    keying->addWidget(m_message);
    auto* text = new QVBoxLayout;
    text->addWidget(labelFor(QStringLiteral("&Analyse :"), m_analysis));
    text->addWidget(m_analysis, 1);
    text->addWidget(labelFor(QStringLiteral("Co&rrection :"), m_marking));
    text->addWidget(m_marking);
    auto* results = new QHBoxLayout;
    results->addLayout(text, 1);
    results->addWidget(m_chart, 1);
    // Installing this layout on the window gives the widgets laid out above their parent, and with
    // it their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(keying);
    layout->addLayout(results, 1);
    resize(1000, 900);

    // activated comes only from the user's own choice, so setChoices can select entries without a
    // save for each box.
    for (QComboBox* box : {m_input, m_mode, m_keyLine, m_dotLine, m_dashLine})
        connect(box, &QComboBox::activated, this, [this] {
            applyInput();
            Q_EMIT choicesChanged();
        });
    // This signal also comes at each typed character and from setChoices. The input is restarted
    // only when a serial input is in use on a visible window; otherwise the port is opened later,
    // by showEvent or applyInput.
    connect(m_port, &QComboBox::currentTextChanged, this, [this] {
        if (serialInput() && isVisible())
            applyInput();
        Q_EMIT choicesChanged();
    });
    connect(m_transmitterCheck, &QCheckBox::toggled, this, [this](bool on) {
        // Unticked in the middle of a tone, the transmitter is let go at once rather than at the
        // next key up.
        if (!on && m_transmitter.isOpen())
            m_transmitter.close();
        // Ticking the box again gives a transmitter that failed to open another try.
        m_transmitterFailed = false;
        Q_EMIT choicesChanged();
    });
    connect(m_keyArea, &KeyArea::lineChanged, this, &SendingWindow::onLine);
    connect(m_keyArea, &KeyArea::repeatIgnored, this, [this] {
        // Said once per session: a held key repeats many times a second and would keep overwriting
        // the message.
        if (m_repeatSaid)
            return;
        m_repeatSaid = true;
        say(QStringLiteral("La répétition automatique du clavier est ignorée : seuls comptent l'appui et "
                           "le relâchement de la touche."));
    });
    connect(m_exerciseText, &QPushButton::clicked, this, &SendingWindow::exerciseTextRequested);
    connect(m_newText, &QPushButton::clicked, this, &SendingWindow::newTextRequested);
    connect(m_finish, &QPushButton::clicked, this, &SendingWindow::finishAttempt);
    connect(&m_sound, &engine::KeySound::failed, this, [this](const QString& why) { say(why); });

    // The session comes first: applyInput does nothing without one, and setSound uses it
    // unchecked.
    newSession();
    applyInput();
}

SendingWindow::~SendingWindow()
{
    // The reader and the open port are let go here, while the port object still exists.
    stopInput();
}

double SendingWindow::now() const
{
    // In milliseconds with their fraction: 1,500,000 ns gives 1.5. The clock is never restarted,
    // so times from successive sessions keep growing.
    return m_clock.nsecsElapsed() / 1e6;
}

void SendingWindow::setChoices(const Choices& c)
{
    select(m_input, c.input);
    select(m_mode, c.mode);
    m_port->setCurrentText(c.port);
    select(m_keyLine, c.keyLine);
    select(m_dotLine, c.dotLine);
    select(m_dashLine, c.dashLine);
    m_transmitterCheck->setChecked(c.transmitter);
    // The selections above don't run the boxes' own handling, so their effect is brought about
    // here, in one go.
    applyInput();
}

SendingWindow::Choices SendingWindow::choices() const
{
    // Filled by position: the order must stay that of the fields of Choices.
    return {key(m_input),   key(m_mode),     m_port->currentText().trimmed(),
            key(m_keyLine), key(m_dotLine), key(m_dashLine), m_transmitterCheck->isChecked()};
}

void SendingWindow::setSound(double frequency, double volume, double wpm)
{
    m_sound.setTone(frequency, volume);
    // The bounds keep the dot between 12 ms (100 words per minute) and 1200 ms (1 word per
    // minute), and zero out of the division.
    m_wpm = std::clamp(wpm, 1.0, 100.0);
    // A dot is 1200 / speed in ms: 60 ms at 20 words per minute. m_wpm is kept because newSession
    // must set it again on the next keyer.
    m_session->keyer().setDotMs(1200 / m_wpm);
}

void SendingWindow::setTarget(const QString& text)
{
    m_target->setPlainText(text);
}

QString SendingWindow::target() const
{
    return m_target->toPlainText();
}

QString SendingWindow::keyedText() const
{
    return m_session->text();
}

void SendingWindow::say(const QString& message)
{
    m_message->setText(message);
}

QString SendingWindow::lastMessage() const
{
    return m_message->text();
}

bool SendingWindow::serialInput() const
{
    return key(m_input).startsWith(u"serie");
}

sending::SendingSession::Input SendingWindow::sessionInput() const
{
    const QString input = key(m_input);
    // Two inputs have separate dot and dash levers; the others, the mouse included, work one
    // straight key.
    return input == u"ctrl" || input == u"seriepalettes" ? sending::SendingSession::Input::Paddles
                                                         : sending::SendingSession::Input::StraightKey;
}

void SendingWindow::newSession()
{
    // The old session is destroyed here and its connections go with it, so it can no longer sound
    // the key or change the text. Nothing carries over: speed, mode and input are set again below.
    m_session = std::make_unique<sending::SendingSession>(m_table);
    m_session->keyer().setDotMs(1200 / m_wpm);
    m_repeatSaid = false;
    connect(m_session.get(), &sending::SendingSession::keyChanged, this,
            [this](bool down, double) { onKey(down); });
    connect(m_session.get(), &sending::SendingSession::textChanged, m_decoded, &QPlainTextEdit::setPlainText);
    connect(m_session.get(), &sending::SendingSession::notice, this, &SendingWindow::say);
    m_decoded->clear();
    configureSession();
}

void SendingWindow::configureSession()
{
    const QString mode = key(m_mode);
    // Iambic B is the fallback, for its own key as for one not named here.
    m_session->keyer().setMode(mode == u"iambiquea"  ? sending::Keyer::Mode::IambicA
                               : mode == u"simple" ? sending::Keyer::Mode::SingleLever
                                                   : sending::Keyer::Mode::IambicB);
    m_session->setInput(sessionInput());
}

void SendingWindow::applyInput()
{
    // Configures the session, then the key area, then which boxes can be used, and restarts the
    // input last, once the rest agrees with the new choice.
    if (!m_session)
        return;
    configureSession();
    const QString input = key(m_input);
    m_keyArea->setKeys(input == u"espace" ? KeyArea::Keys::Space
                       : input == u"ctrl" ? KeyArea::Keys::Controls
                       : input == u"souris" ? KeyArea::Keys::Mouse
                                            : KeyArea::Keys::None);
    const bool serial = serialInput();
    m_port->setEnabled(serial);
    // Only the lines the chosen input reads can be changed: one for a straight key, two for
    // paddles, none away from the serial port.
    m_keyLine->setEnabled(serial && sessionInput() == sending::SendingSession::Input::StraightKey);
    m_dotLine->setEnabled(serial && sessionInput() == sending::SendingSession::Input::Paddles);
    m_dashLine->setEnabled(m_dotLine->isEnabled());
    m_mode->setEnabled(sessionInput() == sending::SendingSession::Input::Paddles);
    // Closed and opened again so that a new port or input takes effect at once. On a hidden window
    // the port stays closed until showEvent.
    if (isVisible()) {
        stopInput();
        startInput();
    }
}

void SendingWindow::startInput()
{
    if (!serialInput())
        return;
    QString error;
    // On failure no reader is made: the serial key stays silent until the input is applied again
    // or the window is shown again.
    if (!m_linePort.open(m_port->currentText(), &error)) {
        say(error);
        return;
    }
    // The reader gets the window's own clock, so that its times can be compared with the now() of
    // schedule and finishAttempt.
    m_reader = std::make_unique<engine::SerialKeyReader>(m_linePort, [this] { return now(); });
    connect(m_reader.get(), &engine::SerialKeyReader::lineChanged, this,
            [this](engine::InputLine line, bool up, double at) {
                // The choices are read at each change. A line that wasn't chosen is dropped, and
                // one chosen for both paddles counts as dots, since that test comes first.
                const Choices c = choices();
                sending::KeyLine key;
                if (sessionInput() == sending::SendingSession::Input::StraightKey) {
                    if (line != lineOf(c.keyLine))
                        return;
                    key = sending::KeyLine::Straight;
                } else if (line == lineOf(c.dotLine)) {
                    key = sending::KeyLine::Dot;
                } else if (line == lineOf(c.dashLine)) {
                    key = sending::KeyLine::Dash;
                } else {
                    return;
                }
                // A line that is up counts as a key held down. The reader's time is passed on
                // rather than now(), which would add the delay of getting here.
                m_session->setLine(key, up, at);
                schedule();
            });
    connect(m_reader.get(), &engine::SerialKeyReader::lost, this, [this](const QString& why, double at) {
        // The session is told when the port was lost, then the timer is set again, as its next
        // event may have changed.
        m_session->inputLost(why, at);
        schedule();
    });
    m_reader->start();
    say(QStringLiteral("Le port série %1 est lu : manipulez.").arg(m_linePort.device()));
}

void SendingWindow::stopInput()
{
    // The reader goes before the port it reads is closed. Harmless when nothing is open, so
    // startInput's callers can call it first each time.
    m_reader.reset();
    if (m_linePort.isOpen())
        m_linePort.close();
}

void SendingWindow::onLine(sending::KeyLine line, bool down)
{
    // With a serial input only the reader may move the session's lines.
    if (serialInput())
        return;
    m_session->setLine(line, down, now());
    // A line change can bring the next event nearer or cancel it, so the timer is set again each
    // time.
    schedule();
}

void SendingWindow::onKey(bool down)
{
    // The tone comes first and follows the key whether or not the transmitter is in use.
    m_sound.setKey(down);
    if (!m_transmitterCheck->isChecked() || m_transmitterFailed)
        return;
    if (!down) {
        // The transmitter follows the key through its port: opened at key down, closed at key up.
        if (m_transmitter.isOpen())
            m_transmitter.close();
        return;
    }
    QString error;
    if (!m_transmitter.isOpen() && !m_transmitter.open(&error)) {
        // Remembered so that the opening isn't tried, and its error said, at each dot. Toggling
        // the box clears it.
        m_transmitterFailed = true;
        say(error);
    }
}

void SendingWindow::schedule()
{
    const std::optional<double> next = m_session->nextEventMs();
    if (!next) {
        m_tick.stop();
        return;
    }
    // Rounded up so as not to fire before the event: one due at 1060.2 seen at 1000 waits 61 ms.
    // An event already past gives 0 and fires at once. Starting again replaces a pending wait.
    m_tick.start(std::max(0, int(std::ceil(*next - now()))));
}

void SendingWindow::tick()
{
    // The session moves on to the present time, then the timer is armed for what follows; the
    // chain ends when nextEventMs has nothing more.
    m_session->advance(now());
    schedule();
}

void SendingWindow::finishAttempt()
{
    // Without this, an untouched session would be analysed and sent on to the history.
    if (!m_session->started()) {
        say(QStringLiteral("Rien n'a encore été manipulé dans cet essai."));
        return;
    }
    // A tick still pending must not advance a session that is being closed.
    m_tick.stop();
    Result result;
    result.analysis = m_session->finish(now());
    // Read once finish has closed the attempt, and before newSession replaces the session that
    // holds it.
    result.keyed = m_session->text();
    result.target = target().trimmed();
    // The key may still be down when the attempt ends: the transmitter must not stay on.
    if (m_transmitter.isOpen())
        m_transmitter.close();
    Marking marking;
    // An error without parts: showAnalysis then shows only the reason, and SendingPractice::record
    // says it and stores nothing.
    if (result.target.isEmpty())
        marking.error = QStringLiteral("Sans texte cible, l'essai n'est pas noté.");
    else
        marking = markCopy(result.target, result.keyed);
    showAnalysis(result, marking);
    newSession();
    // newSession has just emptied the box; the text is put back so that it can be read beside its
    // marking.
    m_decoded->setPlainText(result.keyed);
    // Emitted last, with the new session in place, so a receiver can set a new target or a message
    // without it being overwritten here.
    Q_EMIT attemptFinished(result, marking);
}

void SendingWindow::showAnalysis(const Result& result, const Marking& marking)
{
    m_analysis->setPlainText(analysisText(result.analysis));
    showChart(result.analysis);
    if (!marking.error.isEmpty() || marking.parts.isEmpty()) {
        m_marking->setPlainText(marking.error);
        return;
    }
    // The target as sent, each error shown as the exam's marking shows it: a
    // wrong character in red with what was keyed, a missing one in orange,
    // an extra one in blue.
    QString html;
    int errors = 0, count = 0;
    for (const MarkedPart& part : marking.parts) {
        errors += part.errors;
        count += part.sentCount;
        for (const MarkedItem& item : part.items) {
            // A zero means no character on that side. The text is escaped because it goes into
            // HTML, where a keyed "<" would start a tag.
            const QString sent = item.sent ? characterText(item.sent).toHtmlEscaped() : QString();
            const QString copied = item.copied ? characterText(item.copied).toHtmlEscaped() : QString();
            switch (item.state) {
            case MarkedItem::State::Ok:
                html += sent;
                break;
            case MarkedItem::State::Wrong:
                html += QStringLiteral("<span style='color:#c00000'>%1<sub>%2</sub></span>").arg(sent, copied);
                break;
            case MarkedItem::State::Missing:
                html += QStringLiteral("<s style='color:#d07000'>%1</s>").arg(sent);
                break;
            case MarkedItem::State::Extra:
                html += QStringLiteral("<u style='color:#0050c0'>%1</u>").arg(copied);
                break;
            }
        }
    }
    m_marking->setHtml(QStringLiteral("<p>%1</p><p>%2 erreur%3 sur %4 caractères.</p>")
                           .arg(html)
                           .arg(errors)
                           .arg(errors > 1 ? QStringLiteral("s") : QString())
                           .arg(count));
}

// Draws two points per span, the keyed length and the ideal one, at the same x, numbered from 1.
// Their distance shows how far off the span was.
void SendingWindow::showChart(const sending::TimingAnalysis& a)
{
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Durée de chaque élément et espace"));
    auto* keyed = new QScatterSeries;
    keyed->setName(QStringLiteral("Manipulée"));
    keyed->setMarkerSize(7);
    auto* ideal = new QScatterSeries;
    ideal->setName(QStringLiteral("Idéale"));
    ideal->setMarkerSize(4);
    double top = 0;
    for (qsizetype i = 0; i < a.points.size(); ++i) {
        keyed->append(double(i + 1), a.points[i].lengthMs);
        ideal->append(double(i + 1), a.points[i].idealMs);
        // The taller of both series, so that neither leaves the chart.
        top = std::max({top, a.points[i].lengthMs, a.points[i].idealMs});
    }
    chart->addSeries(keyed);
    chart->addSeries(ideal);
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("Élément n°"));
    x->setLabelFormat(QStringLiteral("%d"));
    // One free place after the last point: 20 spans give 0 to 21. Without points the axis still
    // runs from 0 to 1.
    x->setRange(0, std::max<double>(1, a.points.size() + 1));
    auto* y = new QValueAxis;
    y->setTitleText(QStringLiteral("Durée (ms)"));
    y->setLabelFormat(QStringLiteral("%d"));
    // A tenth of headroom: a longest span of 200 ms gives 220. The floor of 10 keeps the axis from
    // collapsing when there are no points.
    y->setRange(0, std::max(10.0, top * 1.1));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // Only now: Qt attaches a series to an axis once both belong to the same chart.
    for (QScatterSeries* s : {keyed, ideal}) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
    // setChart takes the new chart but leaves the previous one to the caller, so it is deleted
    // here, after the exchange.
    QChart* old = m_chart->chart();
    m_chart->setChart(chart);
    delete old;
}

void SendingWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_sound.isOpen()) {
        // A failure is said but doesn't stop the rest: keying is still decoded without its tone.
        QString error;
        if (!m_sound.open(&error))
            say(error);
    }
    // Stopped first, so that a repeated show starts from a closed port.
    stopInput();
    startInput();
    // The key area works only with the focus; given here, the learner can key at once.
    m_keyArea->setFocus(Qt::OtherFocusReason);
}

void SendingWindow::hideEvent(QHideEvent* event)
{
    // Before the rest closes, so that the release of a held key still reaches the session, the
    // tone and the transmitter.
    m_keyArea->releaseAll();
    stopInput();
    if (m_transmitter.isOpen())
        m_transmitter.close();
    m_sound.close();
    QWidget::hideEvent(event);
}

} // namespace ui
