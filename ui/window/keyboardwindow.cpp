/*
 * Shows a window of character keys and passes what is typed or clicked to a KeyQueue. The queue is
 * built with this window as its KeySender, and send puts the text it receives in the exercise text
 * and plays it. Timer1 drives the queue and refreshes the two labels. The main window is hidden by
 * the constructor and shown again by closeEvent, so the two must stay paired. Keyboard opens the
 * window and keeps at most one alive.
 */
#include "ui/window/keyboardwindow.h"

#include "engine/codetable.h"
#include "shell/keylayout.h"
#include "ui/common/actions.h"
#include "ui/common/exercisetextbox.h"
#include "ui/common/mainpf.h"
#include "worddb/boundview.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

using namespace keylayout;

KeyboardWindow::KeyboardWindow(MainPF& window)
    : QWidget(&window, Qt::Window), m_window(window), m_queue(window.state, *this)
{
    setObjectName(QStringLiteral("clavier"));
    // Deletion on close also clears the QPointer held by Keyboard, which is how the next open
    // knows to build a new window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Tavelin Version 3 - Clavier"));
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    // The keys take no focus: the window takes every key typed.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(QStringLiteral("Chaque caractère tapé est joué en Morse ; la ligne du "
                                            "bas montre ce qui attend, celle du haut ce qui est joué."));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, m_window.palette().color(QPalette::Window));
    setPalette(colours);

    // The buttons are created hidden and in index order, since layOutKeys finds them by index. The
    // caption is read at the moment of the click because it is set only later.
    for (int i = 0; i < kKeys; ++i) {
        auto* key = new QPushButton(this);
        key->setObjectName(QStringLiteral("touche"));
        key->setFocusPolicy(Qt::NoFocus);
        key->hide();
        connect(key, &QPushButton::clicked, this, [this, key] { m_queue.clicked(key->text()); });
        touche << key;
    }
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &KeyboardWindow::tick);

    m_window.hide();
    layOutKeys();
    Timer1->start();
}

// Reads the characters from the code table view, then places and shows one button per key of the
// layout. Buttons the layout does not use stay hidden. Each k.index must be below kKeys, as the
// list is indexed without a check.
void KeyboardWindow::layOutKeys()
{
    QStringList characters;
    BoundView& ref = *m_window.REF;
    for (ref.moveFirst(); !ref.eof(); ref.moveNext())
        characters << ref.value(QStringLiteral("car"));
    // The loop leaves the view past its last row, so it is put back on the first one, not on the
    // row it held before.
    ref.moveFirst();
    const Layout layout = layoutKeys(characters);
    for (const Key& k : layout.keys) {
        QPushButton* key = touche[k.index];
        key->setText(k.caption);
        key->setGeometry(leftOf(k.column), topOf(k.line), kKeyWidth, kKeyHeight);
        key->show();
    }
    // The labels start at x = 1 and are width - 2 wide, leaving one pixel free on each side: a
    // width of 400 gives labels covering 1 to 398.
    const int width = leftOf(kPerLine) + kKeyWidth + 1;
    Label2->setGeometry(1, topOf(layout.sentLine), width - 2, kKeyHeight);
    Label1->setGeometry(1, topOf(layout.waitingLine), width - 2, kKeyHeight);
    setFixedSize(width, topOf(layout.waitingLine) + kLinePitch);
}

// The queue advances first, so the labels show what waits and what was sent after this step.
void KeyboardWindow::tick()
{
    m_queue.tick();
    Label1->setText(m_queue.waitingShown());
    Label2->setText(m_queue.lastSent());
}

void KeyboardWindow::send(const QString& text)
{
    // This replaces what the exercise text held, so the text present before the keyboard was used
    // is lost at the first character sent.
    m_window.EXO->setText(text);
    // Keyboard characters go out without the start and end signs; unticking
    // stores the choice.
    m_window.debfin->setChecked(false);
    m_window.sound().prepareSound();
    m_window.state.playerIdle = false;
    m_window.sound().play();
}

void KeyboardWindow::keyPressEvent(QKeyEvent* event)
{
    const QString typed = event->text();
    // Keys that produce no text, such as Shift or the arrows, go to the default handling.
    if (typed.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Enter, Tab, Backspace, Escape and every key with no code send nothing
    // and say nothing; a blank still spaces the characters that wait.
    const bool coded = m_window.codeTable && std::all_of(typed.begin(), typed.end(), [this](QChar c) {
                           // Lookup uses the lower-case form, so "A" is accepted if "a" has a
                           // code, but the queue gets the text as typed. A blank is refused here
                           // so that it passes only through the test below.
                           return c != u' ' && !m_window.codeTable->lookup(c.toLower()).isEmpty();
                       });
    const bool spacing = typed == QStringLiteral(" ") && !m_window.state.keyQueue.isEmpty();
    if (!coded && !spacing) {
        event->accept();
        return;
    }
    m_queue.typed(typed);
    // Shown at once rather than at the next tick, up to 100 ms later.
    Label2->setText(m_queue.lastSent());
}

// Tab is a key to send, not a move between the keys.
bool KeyboardWindow::focusNextPrevChild(bool)
{
    // With false, QWidget keeps the focus in place and hands Tab to keyPressEvent.
    return false;
}

void KeyboardWindow::closeEvent(QCloseEvent* event)
{
    // What still waits is dropped and the timer stopped before the main window returns.
    m_queue.discard();
    Timer1->stop();
    m_window.show();
    QWidget::closeEvent(event);
}

Keyboard::Keyboard(MainPF& window) : QObject(&window), m_window(window)
{
    connect(m_window.keyboardButton, &QPushButton::clicked, this, &Keyboard::open);
    connect(m_window.fencla, &QAction::triggered, this, &Keyboard::open);
}

void Keyboard::open()
{
    // The pointer is null at first and again after a close; otherwise the existing window is
    // brought to the front.
    if (!m_keyboard)
        m_keyboard = new KeyboardWindow(m_window);
    m_keyboard->show();
    m_keyboard->raise();
    m_keyboard->activateWindow();
    m_keyboard->setFocus();
}
