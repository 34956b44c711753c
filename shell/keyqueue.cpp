/*
 * Sends keys at once or holds them in the shared queue, depending on whether the queue is empty,
 * the player idle and no send in progress.
 */
#include "shell/keyqueue.h"

#include "shell/appstate.h"

KeyQueue::KeyQueue(AppState& state, KeySender& sender) : m_state(state), m_sender(sender) {}

void KeyQueue::send(const QString& text)
{
    m_sending = true;
    m_sender.send(text);
    m_sending = false;
}

void KeyQueue::typed(const QString& character)
{
    // A queue that is not empty also holds the key back, or it would overtake earlier ones.
    if (!m_state.keyQueue.isEmpty() || !m_state.playerIdle || m_sending) {
        m_state.keyQueue += character;
        return;
    }
    m_lastSent.clear();
    send(character);
}

void KeyQueue::clicked(const QString& caption)
{
    m_state.keyQueue += caption;
}

void KeyQueue::tick()
{
    m_waitingShown = m_state.keyQueue;
    if (m_state.keyQueue.isEmpty() || !m_state.playerIdle || m_sending)
        return;
    m_lastSent = m_state.keyQueue;
    const QString text = m_state.keyQueue;
    // Emptied before sending, so that keys added during the send survive for a later tick.
    m_state.keyQueue.clear();
    send(text);
}

void KeyQueue::discard()
{
    m_state.keyQueue.clear();
}
