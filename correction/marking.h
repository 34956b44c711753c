#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Marking a copy against the text that was sent. Both are split into parts at
// an empty line; each part is aligned character by character by the fewest
// edits, case ignored. Blanks, line breaks and control characters only
// separate groups and words: they are never marked, so a group split or
// joined by a blank costs nothing.

// One character of a text as the marking sees it: a code point and where it
// stands in its string (in UTF-16 units, so a window can select it).
struct MarkChar
{
    char32_t c = 0;
    int at = 0;
    int length = 1;
};

// True for what only separates characters: blanks, line breaks, control and
// format characters.
bool isSeparator(char32_t c);

// The characters that count, in order, with their places in `text`.
QList<MarkChar> markedCharacters(const QString& text);

// A code point as a string (a surrogate pair when it needs one).
QString characterText(char32_t c);

struct MarkedItem
{
    enum class State { Ok, Wrong, Missing, Extra };
    State state = State::Ok;
    char32_t sent = 0;   // 0 for an extra character
    char32_t copied = 0; // 0 for a missing character
    // In the part's sent text: the sent character's place; for an extra, the
    // place right after the sent character it follows (the part's start when
    // it comes first).
    int sentAt = 0;
    int copyAt = -1; // in the part's copy; -1 for a missing character
};

struct MarkedPart
{
    QString sent; // the part's sent text, as it was sent
    QString copy; // the part's copy, as it was typed
    int sentOffset = 0; // where the part begins in the whole sent text
    int copyOffset = 0; // where it begins in the whole copy; -1 when the copy has no such part
    int sentCount = 0;  // characters sent, separators left out
    QList<MarkedItem> items;
    int errors = 0;
    bool admitted = true;
};

// The errors allowed per part when none is set, and the most that can be
// set: the settings table's default and range (the least is 0).
int defaultErrorLimit();
int highestErrorLimit();

struct Marking
{
    QList<MarkedPart> parts;
    int errorLimit = defaultErrorLimit();
    bool admitted = true;
    QString error; // French; set when the texts could not be marked, parts then empty
    QString rule;  // the pass rule applied, in words; empty: errorLimit in each part
    int score = -1; // a percentage, for the rules that give one
};

// Beyond this many characters in all its parts (separators left out) a text
// is not marked: the alignment grows with the product of the lengths in the
// worst case.
inline constexpr int kMaxMarkedCharacters = 12000;

// "Admis" or "Ajourné".
QString verdictText(bool admitted);

// The texts cut at each empty line (a line holding at most blanks); a text
// without one is one part. Each part comes with its offset in the text.
struct TextPart
{
    QString text;
    int offset = 0;
};
QList<TextPart> splitParts(const QString& text);

// Marks a whole copy: its parts are matched to the sent text's parts in
// order; a missing part is an empty copy, and parts beyond the sent text's
// count (empty ones left out) are marked with the last part.
Marking markCopy(const QString& sent, const QString& copy, int errorLimit = defaultErrorLimit());

// Marks parts already separated, as a copy sheet with one box per part gives
// them. `copies` may be shorter than `sent`.
Marking markParts(const QStringList& sent, const QStringList& copies,
                  int errorLimit = defaultErrorLimit());
