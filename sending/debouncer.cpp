/*
 * Turns raw line changes into clean edges: setRaw() takes a change after quiet at once, advance()
 * settles the others, and both queue them through take() until takeEdges() empties the list.
 */
#include "sending/debouncer.h"

namespace sending {

void Debouncer::setRaw(bool down, double atMs)
{
    advance(atMs);
    if (down == m_raw)
        return;
    const bool quiet = atMs - m_lastRawChange >= m_settleMs;
    m_raw = down;
    m_lastRawChange = atMs;
    if (quiet && down != m_state) {
        take(down, atMs);
        return;
    }
    ++m_bounces;
    ++m_totalBounces;
}

void Debouncer::advance(double nowMs)
{
    // The edge is dated at the last raw change, so it lies at least m_settleMs before nowMs.
    if (m_raw != m_state && nowMs - m_lastRawChange >= m_settleMs)
        take(m_raw, m_lastRawChange);
    else if (m_raw == m_state && nowMs - m_lastRawChange >= m_settleMs)
        m_bounces = 0;
}

std::optional<double> Debouncer::nextEventMs() const
{
    if (m_raw != m_state)
        return m_lastRawChange + m_settleMs;
    return std::nullopt;
}

void Debouncer::take(bool down, double atMs)
{
    m_state = down;
    m_bounces = 0;
    m_edges.append({atMs, down});
}

KeyEdges Debouncer::takeEdges()
{
    KeyEdges out;
    out.swap(m_edges);
    return out;
}

} // namespace sending
