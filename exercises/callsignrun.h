#pragma once

#include <QList>
#include <QString>

// The callsign speed run: calls sent one at a time, the speed rising by one
// step after each call copied right and falling after each wrong one.
namespace exercises {

inline constexpr int kCallsignRunLength = 50;

struct CallsignRunRules
{
    int startWpm = 20;
    int stepWpm = 2;
    int lowestWpm = 5;
    int highestWpm = 60;
};

struct CallsignAnswer
{
    QString sent;
    QString typed;
    int wpm = 0; // the speed it was sent at
};

// Right when the typed call is the sent one, case and surrounding blanks
// aside.
bool callCopied(const CallsignAnswer& answer);

// Points of one answer: a call copied right is worth its speed times its
// length in characters; a wrong one nothing.
int callPoints(const CallsignAnswer& answer);

class CallsignRun
{
public:
    explicit CallsignRun(CallsignRunRules rules = {});

    // The speed of the next call.
    int currentWpm() const { return m_wpm; }
    // Counts the answer to the call sent at currentWpm() and moves the speed.
    void answer(const QString& sent, const QString& typed);
    bool finished() const { return m_answers.size() >= kCallsignRunLength; }

    const QList<CallsignAnswer>& answers() const { return m_answers; }
    int score() const;
    int copied() const;
    int topWpm() const; // the highest speed at which a call was copied; 0 for none

private:
    CallsignRunRules m_rules;
    int m_wpm;
    QList<CallsignAnswer> m_answers;
};

} // namespace exercises
