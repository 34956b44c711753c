/*
 * Converts between the text of the controls and numbers without ever reporting an error:
 * unreadable text becomes 0 and numbers too large for an int stop at its limits.
 */
#include "engine/numeric.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

// Reads one optional sign, digits and a fraction, then ignores the rest: "12abc" gives 12, ".5"
// gives 0.5 and "1,5" gives 1.
double readNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0;
    bool digits = false;
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i].unicode() - '0');
        digits = true;
        ++i;
    }
    if (i < n && text[i] == '.') {
        ++i;
        double scale = 0.1;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            value += (text[i].unicode() - '0') * scale;
            scale /= 10;
            digits = true;
            ++i;
        }
    }
    // A lone sign or point is not a number.
    if (!digits)
        return 0;
    return negative ? -value : value;
}

int readWhole(const QString& text)
{
    const double v = std::trunc(readNumber(text));
    // Limited before the cast, which is undefined for a double outside the range of int.
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

QString numberText(double value)
{
    // The bound keeps the cast to qint64 in range and sends infinity to the other branch.
    if (value == std::floor(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', 10).remove(QRegularExpression("0+$"));
}
