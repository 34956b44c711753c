/*
 * Keeps the answers of a run and moves its speed after each one. Score, copied count and top speed
 * are worked out from the stored answers on demand, with callCopied as the common test of right
 * and wrong.
 */
#include "exercises/callsignrun.h"

#include <algorithm>

namespace exercises {

bool callCopied(const CallsignAnswer& answer)
{
    return !answer.sent.trimmed().isEmpty() &&
           answer.typed.trimmed().compare(answer.sent.trimmed(), Qt::CaseInsensitive) == 0;
}

int callPoints(const CallsignAnswer& answer)
{
    // A five-character call copied at 24 gives 120 points; surrounding blanks do not count.
    return callCopied(answer) ? answer.wpm * int(answer.sent.trimmed().size()) : 0;
}

CallsignRun::CallsignRun(CallsignRunRules rules) : m_rules(rules)
{
    // The lowest speed is settled first because the highest depends on it, and std::clamp needs
    // bounds in order.
    m_rules.lowestWpm = std::max(1, m_rules.lowestWpm);
    m_rules.highestWpm = std::max(m_rules.lowestWpm, m_rules.highestWpm);
    m_rules.stepWpm = std::max(1, m_rules.stepWpm);
    m_wpm = std::clamp(m_rules.startWpm, m_rules.lowestWpm, m_rules.highestWpm);
}

void CallsignRun::answer(const QString& sent, const QString& typed)
{
    if (finished())
        return;
    const CallsignAnswer a{sent, typed, m_wpm};
    m_answers.append(a);
    const int step = callCopied(a) ? m_rules.stepWpm : -m_rules.stepWpm;
    // The speed stops at the limits: with the default rules, a right answer at 60 stays at 60.
    m_wpm = std::clamp(m_wpm + step, m_rules.lowestWpm, m_rules.highestWpm);
}

int CallsignRun::score() const
{
    int total = 0;
    for (const CallsignAnswer& a : m_answers)
        total += callPoints(a);
    return total;
}

int CallsignRun::copied() const
{
    return int(std::count_if(m_answers.begin(), m_answers.end(), callCopied));
}

int CallsignRun::topWpm() const
{
    int top = 0;
    for (const CallsignAnswer& a : m_answers)
        if (callCopied(a))
            top = std::max(top, a.wpm);
    return top;
}

} // namespace exercises
