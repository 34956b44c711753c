/*
 * Supplies a fixed code table for the engine tests, built anew at each call so a test may change
 * its copy. The keys are lower case, so capitals are found only through a lookup that ignores
 * case.
 */
#pragma once

#include "engine/codetable.h"

// International codes of the letters, digits and the usual signs, as the
// ref table holds them.
inline QList<CodeRow> internationalRows()
{
    // '#' and the blank must stay out of this list: tests use '#' as the character without a code.
    static const char* const codes[][2] = {
        {"a", ".-"},    {"b", "-..."},   {"c", "-.-."},   {"d", "-.."},    {"e", "."},
        {"f", "..-."},  {"g", "--."},    {"h", "...."},   {"i", ".."},     {"j", ".---"},
        {"k", "-.-"},   {"l", ".-.."},   {"m", "--"},     {"n", "-."},     {"o", "---"},
        {"p", ".--."},  {"q", "--.-"},   {"r", ".-."},    {"s", "..."},    {"t", "-"},
        {"u", "..-"},   {"v", "...-"},   {"w", ".--"},    {"x", "-..-"},   {"y", "-.--"},
        {"z", "--.."},  {"0", "-----"},  {"1", ".----"},  {"2", "..---"},  {"3", "...--"},
        {"4", "....-"}, {"5", "....."},  {"6", "-...."},  {"7", "--..."},  {"8", "---.."},
        {"9", "----."}, {".", ".-.-.-"}, {",", "--..--"}, {"?", "..--.."}, {"/", "-..-."},
        {"+", ".-.-."}, {"'", ".----."}, {"<", "...-.-"}, {"*", "-...-"},  {"\"", ".-..-."},
    };
    QList<CodeRow> rows;
    // The file name is the character itself plus ".wav", even for signs such as the double quote.
    for (const auto& c : codes)
        rows.append(
            {QString::fromUtf8(c[0]), QString::fromLatin1(c[1]), QString::fromUtf8(c[0]) + ".wav"});
    return rows;
}
