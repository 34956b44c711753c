#pragma once

#include <QString>

struct AppState;

// Sends a text in Morse at once through the exercise sound path.
class KeySender
{
public:
    virtual ~KeySender() = default;
    virtual void send(const QString& text) = 0;
};

// The keys of the keyboard window on their way to the player: a key typed
// with the player at rest goes at once; keys typed while it plays, and
// every clicked key, wait in the state's key queue and leave together, in
// their order, at the first tick that finds the player at rest.
class KeyQueue
{
public:
    KeyQueue(AppState& state, KeySender& sender);

    // A key typed on the computer's keyboard.
    void typed(const QString& character);
    // A key clicked on the window; it leaves at the next tick.
    void clicked(const QString& caption);
    // The window's timer, every 100 ms.
    void tick();
    // The window closes: what waits is dropped.
    void discard();

    // What waits (shown at each tick) and what left last from the queue.
    QString waitingShown() const { return m_waitingShown; }
    QString lastSent() const { return m_lastSent; }

private:
    void send(const QString& text);

    AppState& m_state;
    KeySender& m_sender;
    QString m_waitingShown;
    QString m_lastSent;
    // A send may open a message box, whose event loop ticks meanwhile: keys
    // then wait rather than start a second send inside the first.
    bool m_sending = false;
};
