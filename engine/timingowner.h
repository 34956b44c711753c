#pragma once

#include "engine/morsetiming.h"

#include <QObject>

#include <optional>

class CodeTable;

namespace engine {

// The one owner of the timing in use. The settings panel hands it the
// timing controls' texts whenever they are to be recalculated; the
// information frame, the effective speed, the sound build, the correction
// replay and the marking all read what it holds, so none of them computes
// a timing of its own. A refused configuration keeps the timing in force.
class TimingOwner : public QObject
{
    Q_OBJECT
public:
    explicit TimingOwner(QObject* parent = nullptr);

    // Recalculates; emits reportChanged and effectiveSpeedChanged every time,
    // timingChanged when the timing in force changes.
    const TimingReport& recalculate(const TimingInputs& inputs, double sup, const CodeTable& table);
    // SUP alone changed (it does not enter the calculation): the effective
    // speed follows.
    void setReflection(double sup);

    // The last calculation, accepted or refused.
    const TimingReport& report() const { return m_report; }
    // Whether a calculation was ever accepted.
    bool hasTiming() const { return m_accepted.timing.has_value(); }
    // The timing in force: all zero before the first accepted calculation.
    MorseTiming timing() const { return m_accepted.timing.value_or(MorseTiming{}); }
    // The speed of the timing in force, in words per minute (0 before any).
    double speedWpm() const { return m_accepted.speed; }
    // The speed heard with SUP, of the last calculation; nullopt when it was refused.
    std::optional<double> effectiveSpeed() const;

Q_SIGNALS:
    void reportChanged(const TimingReport& report);
    void timingChanged(const MorseTiming& timing);
    void effectiveSpeedChanged(std::optional<double> wordsPerMinute);

private:
    TimingReport m_report;
    TimingReport m_accepted; // the last accepted report
    double m_sup = 1;
};

} // namespace engine
