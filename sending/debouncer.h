#pragma once

#include "sending/keying.h"

#include <optional>

namespace sending {

// Contact bounce taken out of one key line, told the time like the keyer. A
// change on a line that has been quiet for settleMs is taken at once, so the
// sidetone is not delayed; the changes that follow within settleMs of each
// other are bounce, and once the line is quiet again its state is taken with
// the moment of its last change. A line that keeps changing (chatter) holds
// its last state taken until it settles.
class Debouncer
{
public:
    static constexpr double kSettleMs = 5;
    // Bounces since the last state taken beyond which the line chatters.
    static constexpr int kChatterBounces = 10;

    explicit Debouncer(double settleMs = kSettleMs) : m_settleMs(settleMs) {}

    // The raw line at atMs (not before the previous call's moment).
    void setRaw(bool down, double atMs);
    void advance(double nowMs);
    std::optional<double> nextEventMs() const;

    bool state() const { return m_state; }
    // The line has bounced more than kChatterBounces times without settling.
    bool chattering() const { return m_bounces > kChatterBounces; }
    // Bounces ignored since the debouncer was made.
    int bouncesIgnored() const { return m_totalBounces; }

    KeyEdges takeEdges();

private:
    void take(bool down, double atMs);

    double m_settleMs;
    bool m_raw = false;
    bool m_state = false;
    double m_lastRawChange = -1e300;
    int m_bounces = 0;
    int m_totalBounces = 0;
    KeyEdges m_edges;
};

} // namespace sending
