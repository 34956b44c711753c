#pragma once

#include <QString>

// The value of a control's text: its longest leading decimal number, "." being
// the only separator; a text that does not start with a number reads as 0.
double readNumber(const QString& text);

// Whole-number value of a control's text (the fraction dropped).
int readWhole(const QString& text);

// Decimal text of a number as the controls show it: no exponent, no
// trailing zeros ("97", "1.5").
QString numberText(double value);
