#include "exercises/options.h"

#include "engine/morsetiming.h"
#include "engine/numeric.h"
#include "exercises/randomsource.h"

#include <algorithm>
#include <cmath>

namespace exercises {

QString startText(const QString& text, bool append)
{
    return append ? text + ' ' : QString();
}

QString clampedCount(const QString& text)
{
    const double v = readNumber(text);
    if (v < kMinItems)
        return QString::number(kMinItems);
    if (v > kMaxItems)
        return QString::number(kMaxItems);
    return text;
}

int itemCount(const QString& text)
{
    // The count box is clamped on every edit; the bound here only keeps a
    // text that never went through it from asking for millions of items.
    return std::clamp(readWhole(text), 0, kMaxItems);
}

int reinforcedPlace(RandomSource& random)
{
    return random.choose(5) + 1;
}

int groupLength(RandomSource& random, const QString& minText, const QString& maxText)
{
    // The boxes are clamped; the bound here only keeps a text that never went
    // through them from asking for groups of millions of characters.
    const double max = std::min(readWhole(maxText), kLongestGroup);
    const double min = std::min(readWhole(minText), kLongestGroup);
    const double length = random.floorTimes(max - min + 1) + min;
    return static_cast<int>(std::clamp(length, -1.0, 2147483647.0));
}

QString drawCharacter(RandomSource& random, const QString& s)
{
    const int k = random.choose(static_cast<int>(std::min<qsizetype>(s.size(), 2147483647)));
    return s.mid(k, 1);
}

QStringList countChoices()
{
    QStringList list;
    for (int n = 6; n <= kMaxItems; n += 6)
        list << QString::number(n);
    return list;
}

QStringList lengthChoices()
{
    QStringList list;
    for (int n = kShortestGroup; n <= kLongestGroup; ++n)
        list << QString::number(n);
    return list;
}

QStringList gutterNumbers()
{
    QStringList list;
    for (int n = 1; n <= 97; n += 6)
        list << QString::number(n);
    return list;
}

} // namespace exercises
