#pragma once

#include "shell/keyqueue.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class MainPF;
class QLabel;
class QPushButton;
class QTimer;

// The on-screen Morse keyboard `clavier`: one key per character of the code
// table; a key typed or clicked is sent in Morse through the exercise text
// and the player. The main window is hidden while it is open.
class KeyboardWindow : public QWidget, private KeySender
{
    Q_OBJECT
public:
    explicit KeyboardWindow(MainPF& window);

    QList<QPushButton*> touche; // the 108 keys, by index
    QLabel* Label1;             // the keys waiting
    QLabel* Label2;             // the keys last sent from the queue
    QTimer* Timer1;             // sends the queue every 100 ms

    KeyQueue& queue() { return m_queue; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layOutKeys();
    void tick();
    void send(const QString& text) override;

    MainPF& m_window;
    KeyQueue m_queue;
};

// Opens the keyboard window from "Clavier" and "Affichage → Clavier".
class Keyboard : public QObject
{
    Q_OBJECT
public:
    explicit Keyboard(MainPF& window);

    void open();
    // The open window, or null.
    KeyboardWindow* window() const { return m_keyboard; }

private:
    MainPF& m_window;
    QPointer<KeyboardWindow> m_keyboard;
};
