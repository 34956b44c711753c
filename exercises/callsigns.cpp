/*
 * Draws random callsigns and strings them together as exercise text. callsigns calls callsign once
 * per item, and the draws share one RandomSource, so the same sequence of draws gives the same
 * text.
 */
#include "exercises/callsigns.h"

#include "exercises/options.h"
#include "exercises/randomsource.h"

namespace exercises {

namespace {
QChar letter(RandomSource& random)
{
    // The draw has to lie in 0 to 25 to stay within A to Z.
    return QChar('A' + random.choose(26));
}
QChar digit(RandomSource& random)
{
    return QChar('0' + random.choose(10));
}
} // namespace

QString callsign(RandomSource& random)
{
    // The order of the draws is part of the exercise: keep it.
    QString s;
    s += random.choose(8) == 1 ? digit(random) : letter(random);
    if (random.choose(2) == 1) {
        s += letter(random);
        s += digit(random);
    } else {
        s += digit(random);
        s += letter(random);
    }
    s += letter(random);
    s += letter(random);
    if (random.choose(8) == 1) {
        s += '/';
        // The second draw happens when the first misses, so "/P" takes half of the suffixes and
        // "/M" and "/MM" a quarter each.
        if (random.choose(2) == 1)
            s += 'P';
        else if (random.choose(2) == 1)
            s += 'M';
        else
            s += "MM";
    }
    return s;
}

QString callsigns(const QString& text, bool append, const QString& count, RandomSource& random)
{
    QString out = startText(text, append);
    const int n = itemCount(count);
    for (int i = 0; i < n; ++i) {
        out += callsign(random);
        out += ' ';
    }
    return out;
}

} // namespace exercises
