#pragma once

#include <QMetaType>

#include <vector>

// A fixed sequence of random values, as a test gives it to a RandomSource.
using Floats = std::vector<float>;
Q_DECLARE_METATYPE(Floats)

// The value r that floor(r × n) turns into choice k.
inline float drawFor(int k, int n)
{
    return (float(k) + 0.5f) / float(n);
}
