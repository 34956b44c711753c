#include "sending/keyer.h"

#include <algorithm>

namespace sending {

Keyer::Keyer(Mode mode, double dotMs) : m_mode(mode), m_dotMs(std::max(dotMs, 1.0)) {}

void Keyer::setDotMs(double dotMs)
{
    m_dotMs = std::max(dotMs, 1.0);
}

void Keyer::setPaddle(Paddle paddle, bool down, double atMs)
{
    advance(atMs);
    const int p = index(paddle);
    if (m_down[p] == down)
        return;
    m_down[p] = down;
    if (!down)
        return;
    m_pressedAt[p] = atMs;
    if (m_phase == Phase::Idle) {
        start(elementOf(p), atMs);
        return;
    }
    // A press during an element or its gap is remembered; on a single lever
    // only once the other side is let go (a squeeze there means nothing).
    if (m_mode == Mode::SingleLever && m_down[1 - p])
        return;
    m_memory[p] = true;
}

void Keyer::start(Element element, double atMs)
{
    const int e = index(element);
    m_current = element;
    m_phase = Phase::Mark;
    m_markEnd = atMs + (element == Element::Dot ? m_dotMs : 3 * m_dotMs);
    m_memory[e] = false;
    // Mode B: the opposite paddle held at the start of the element counts as
    // pressed during it, so a squeeze let go still gets its opposite element.
    if (m_mode == Mode::IambicB && m_down[1 - e])
        m_memory[1 - e] = true;
    m_edges.append({atMs, true});
    m_sent.append({element, atMs});
}

std::optional<Element> Keyer::choose()
{
    const int last = index(m_current);
    const int opp = 1 - last;
    if (m_memory[opp]) {
        m_memory[opp] = false;
        return elementOf(opp);
    }
    if (m_down[last] && m_down[opp]) {
        if (m_mode == Mode::SingleLever)
            return elementOf(m_pressedAt[0] <= m_pressedAt[1] ? 0 : 1);
        return elementOf(opp);
    }
    if (m_down[last])
        return elementOf(last);
    if (m_down[opp])
        return elementOf(opp);
    if (m_memory[last]) {
        m_memory[last] = false;
        return elementOf(last);
    }
    return std::nullopt;
}

void Keyer::advance(double nowMs)
{
    for (;;) {
        if (m_phase == Phase::Mark && nowMs >= m_markEnd) {
            m_edges.append({m_markEnd, false});
            m_phase = Phase::Gap;
            m_gapEnd = m_markEnd + m_dotMs;
        } else if (m_phase == Phase::Gap && nowMs >= m_gapEnd) {
            if (const std::optional<Element> next = choose())
                start(*next, m_gapEnd);
            else
                m_phase = Phase::Idle;
        } else {
            return;
        }
    }
}

std::optional<double> Keyer::nextEventMs() const
{
    switch (m_phase) {
    case Phase::Mark:
        return m_markEnd;
    case Phase::Gap:
        return m_gapEnd;
    case Phase::Idle:
        break;
    }
    return std::nullopt;
}

KeyEdges Keyer::takeEdges()
{
    KeyEdges out;
    out.swap(m_edges);
    return out;
}

void Keyer::reset(double atMs)
{
    advance(atMs);
    if (m_phase == Phase::Mark)
        m_edges.append({atMs, false});
    m_phase = Phase::Idle;
    m_down[0] = m_down[1] = false;
    m_memory[0] = m_memory[1] = false;
}

} // namespace sending
