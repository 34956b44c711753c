/*
 * Carries the raw lines through to decoded text. Each line has its debouncer, the keyer turns
 * paddle edges into key edges, and keyTo() hands every change of the key to the decoder and
 * announces it. run() drives this chain up to a given moment and is shared by setLine(),
 * inputLost(), advance() and finish(), so the moments passed in must not go backwards.
 * nextEventMs() gives the earliest moment at which a stage or a notice has something to do.
 */
#include "sending/session.h"

#include <algorithm>

namespace sending {

SendingSession::SendingSession(const CodeTable& table, QObject* parent)
    : QObject(parent), m_decoder(table)
{
}

void SendingSession::setLine(KeyLine line, bool down, double atMs)
{
    // The first run deals with what was due by atMs; the second passes on an edge that setRaw()
    // took at once.
    run(atMs);
    debouncer(line).setRaw(down, atMs);
    run(atMs);
}

void SendingSession::inputLost(const QString& why, double atMs)
{
    for (KeyLine line : {KeyLine::Straight, KeyLine::Dot, KeyLine::Dash})
        debouncer(line).setRaw(false, atMs);
    run(atMs);
    // No bounce to wait for: the lines are gone.
    m_keyer.reset(atMs);
    // The reset gives a key up if it cut an element short.
    for (const KeyEdge& e : m_keyer.takeEdges())
        keyTo(e.down, e.atMs);
    // Releases a straight key, whose own edge may still be settling in its debouncer. When that
    // edge comes later, keyTo() ignores it as no change.
    keyTo(false, atMs);
    Q_EMIT notice(why);
}

void SendingSession::advance(double nowMs)
{
    run(nowMs);
}

void SendingSession::run(double nowMs)
{
    // The lines' edges in the order they happened, whichever line they are on.
    struct LineEdge
    {
        KeyLine line;
        KeyEdge edge;
    };
    QList<LineEdge> edges;
    for (KeyLine line : {KeyLine::Straight, KeyLine::Dot, KeyLine::Dash}) {
        Debouncer& d = debouncer(line);
        d.advance(nowMs);
        for (const KeyEdge& e : d.takeEdges())
            edges.append({line, e});
        const int i = int(line);
        // One notice for each spell of chatter; the flag falls once the line has settled.
        if (d.chattering() && !m_chatterSaid[i]) {
            m_chatterSaid[i] = true;
            Q_EMIT notice(QStringLiteral("Le contact de la clé rebondit sans cesse : ses rebonds sont "
                                         "ignorés jusqu'à ce qu'il se stabilise."));
        } else if (!d.chattering()) {
            m_chatterSaid[i] = false;
        }
    }
    // The lines are emptied one after another, so a dot edge at 42 ms is queued before a dash edge
    // at 40 ms. The keyer needs them in order of time to know which paddle came first.
    std::stable_sort(edges.begin(), edges.end(),
                     [](const LineEdge& a, const LineEdge& b) { return a.edge.atMs < b.edge.atMs; });
    for (const LineEdge& le : edges) {
        // Edges of a line that the current input does not use are dropped here, so they do not
        // pile up.
        if (le.line == KeyLine::Straight) {
            if (m_input == Input::StraightKey)
                keyTo(le.edge.down, le.edge.atMs);
        } else if (m_input == Input::Paddles) {
            m_keyer.setPaddle(le.line == KeyLine::Dot ? Paddle::Dot : Paddle::Dash, le.edge.down,
                              le.edge.atMs);
            for (const KeyEdge& k : m_keyer.takeEdges())
                keyTo(k.down, k.atMs);
        }
    }
    // Only after the paddle edges: run ahead of them, the keyer would choose its next element
    // without knowing of them.
    m_keyer.advance(nowMs);
    for (const KeyEdge& k : m_keyer.takeEdges())
        keyTo(k.down, k.atMs);
    // The decoder likewise hears the edges first, so that it does not judge a silence that one of
    // them has already ended.
    m_decoder.advance(nowMs);
    checkTrouble(nowMs);
    const QString now = m_decoder.text();
    if (now != m_lastText) {
        m_lastText = now;
        Q_EMIT textChanged(now);
    }
}

void SendingSession::keyTo(bool down, double atMs)
{
    // Lets callers send a key up without checking whether the key is down.
    if (down == m_keyDown)
        return;
    m_keyDown = down;
    m_started = true;
    if (down) {
        m_keyDownSince = atMs;
        m_heldSaid = false;
    }
    m_decoder.key(down, atMs);
    Q_EMIT keyChanged(down, atMs);
}

void SendingSession::checkTrouble(double nowMs)
{
    if (m_input == Input::StraightKey && m_keyDown && !m_heldSaid && nowMs - m_keyDownSince >= kHeldNoticeMs) {
        m_heldSaid = true;
        Q_EMIT notice(QStringLiteral("La clé est fermée depuis plus de %1 secondes : ce n'est plus un "
                                     "signe Morse. Relâchez-la pour continuer.")
                          .arg(int(kHeldNoticeMs / 1000)));
    }
    const bool squeeze = m_input == Input::Paddles && m_keyer.paddleDown(Paddle::Dot) &&
                         m_keyer.paddleDown(Paddle::Dash);
    if (!squeeze) {
        m_squeezeSince = -1;
        m_squeezeSaid = false;
    } else if (m_squeezeSince < 0) {
        // The squeeze is timed from the first check that sees it, not from the press itself; -1
        // stands for no squeeze.
        m_squeezeSince = nowMs;
    } else if (!m_squeezeSaid && nowMs - m_squeezeSince >= kSqueezeNoticeMs) {
        m_squeezeSaid = true;
        Q_EMIT notice(QStringLiteral("Les deux palettes sont tenues ensemble depuis plus de %1 "
                                     "secondes : le manipulateur alterne points et traits sans fin. "
                                     "Relâchez-les pour continuer.")
                          .arg(int(kSqueezeNoticeMs / 1000)));
    }
}

std::optional<double> SendingSession::nextEventMs() const
{
    std::optional<double> next;
    auto consider = [&next](std::optional<double> t) {
        if (t && (!next || *t < *next))
            next = t;
    };
    for (const Debouncer& d : m_lines)
        consider(d.nextEventMs());
    consider(m_keyer.nextEventMs());
    consider(m_decoder.nextEventMs());
    // A notice already given is left out, or its past moment would be returned again and again.
    if (m_keyDown && !m_heldSaid && m_input == Input::StraightKey)
        consider(m_keyDownSince + kHeldNoticeMs);
    if (m_squeezeSince >= 0 && !m_squeezeSaid)
        consider(m_squeezeSince + kSqueezeNoticeMs);
    return next;
}

TimingAnalysis SendingSession::finish(double atMs)
{
    run(atMs);
    m_keyer.reset(atMs);
    for (const KeyEdge& e : m_keyer.takeEdges())
        keyTo(e.down, e.atMs);
    // Released here and not left to the decoder's finish(), which would close the mark without
    // keyChanged being emitted.
    keyTo(false, atMs);
    m_decoder.finish(atMs);
    // Finishing can close a last character that run() had left open, so the text is compared once
    // more.
    const QString now = m_decoder.text();
    if (now != m_lastText) {
        m_lastText = now;
        Q_EMIT textChanged(now);
    }
    return analyseTiming(m_decoder.spans(), m_decoder.characters());
}

} // namespace sending
