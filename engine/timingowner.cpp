/*
 * Keeps two reports, the latest calculation and the last accepted one, so a refusal reaches the
 * report and the effective speed while the timing in force stays as it was.
 */
#include "engine/timingowner.h"

namespace engine {

TimingOwner::TimingOwner(QObject* parent) : QObject(parent) {}

namespace {

bool sameTiming(const MorseTiming& a, const MorseTiming& b)
{
    return a.dot == b.dot && a.dash == b.dash && a.signGap == b.signGap &&
           a.letterGap == b.letterGap && a.wordGap == b.wordGap;
}

} // namespace

const TimingReport& TimingOwner::recalculate(const TimingInputs& inputs, double sup,
                                             const CodeTable& table)
{
    m_report = calcConfig(inputs, table);
    m_sup = sup;
    bool changed = false;
    if (m_report.timing) {
        changed = !m_accepted.timing || !sameTiming(*m_accepted.timing, *m_report.timing);
        m_accepted = m_report;
    }
    // The signals go out once both reports and the SUP are stored, so a slot that reads this
    // object back sees the new state.
    Q_EMIT reportChanged(m_report);
    if (changed)
        Q_EMIT timingChanged(*m_accepted.timing);
    Q_EMIT effectiveSpeedChanged(effectiveSpeed());
    return m_report;
}

void TimingOwner::setReflection(double sup)
{
    m_sup = sup;
    Q_EMIT effectiveSpeedChanged(effectiveSpeed());
}

std::optional<double> TimingOwner::effectiveSpeed() const
{
    return ::effectiveSpeed(m_report, m_sup);
}

} // namespace engine
