#pragma once

#include <QtGlobal>

#include <vector>

// The program's one uniform source of r in [0, 1), single precision. It always
// starts from the same state: the sequence varies only with how many values
// were drawn (the timers and mouse moves discard one each).
class RandomSource
{
public:
    // The generator, from its fixed start state.
    RandomSource();
    // Returns these values in order, then again from the first: a test fixes
    // exactly what every choice gets. Each value must lie in [0, 1).
    explicit RandomSource(std::vector<float> sequence);
    virtual ~RandomSource() = default;

    virtual float next();

    // floor(r × n): 0..n−1 for n > 0. For n ≤ 0 the same formula, as the
    // callers' arithmetic may give a span below 1 (0 or negative).
    int choose(int n);
    double floorTimes(double n);

    // One value drawn and thrown away.
    void churn() { next(); }

    // How many values have been drawn since construction.
    quint64 drawn() const { return m_drawn; }

private:
    quint32 m_state;
    std::vector<float> m_sequence;
    std::size_t m_index = 0;
    quint64 m_drawn = 0;
};

// The program-wide instance.
RandomSource& programRandom();
