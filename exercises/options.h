#pragma once

#include <QString>
#include <QStringList>

class RandomSource;

// What every generator shares: the start rule, the item count, the
// reinforced character, the group length and the character draw.
namespace exercises {

inline constexpr int kMinItems = 1;
inline constexpr int kMaxItems = 102;
// Six five-character groups with their blanks fill one line of the exercise box.
inline constexpr int kLineWidth = 36;

// The exercise text a generator starts from: empty, or the present text and
// one blank when the append mode is ticked.
QString startText(const QString& text, bool append);

// The text `nbgroup` keeps after an edit: "1" below 1, "102" above 102,
// otherwise the text as typed.
QString clampedCount(const QString& text);

// The number of items a count text asks for (a fraction is dropped).
int itemCount(const QString& text);

// The place 1..5 that receives the reinforced character.
int reinforcedPlace(RandomSource& random);

// floor(r × (max − min + 1)) + min, the bounds read from their texts; a value
// below 1 gives an empty group.
int groupLength(RandomSource& random, const QString& minText, const QString& maxText);

// The k-th character of s, k = floor(r × length) + 1; empty for an empty s.
QString drawCharacter(RandomSource& random, const QString& s);

// The lists of the option boxes and the gutter beside the exercise text.
QStringList countChoices();  // 6, 12, …, 102
QStringList lengthChoices(); // 2..12
QStringList gutterNumbers(); // 1, 7, …, 97

} // namespace exercises
