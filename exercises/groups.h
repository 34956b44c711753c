#pragma once

#include <QString>

class RandomSource;

namespace exercises {

// A drawn character's class, decided on its lower-case form by code order.
enum class CharClass
{
    Letter,      // a..z
    Digit,       // 0..9
    Punctuation, // anything else, the blank, accented letters and the empty draw included
};
CharClass classOf(const QString& c);

// The four variable-length generators of random groups.
enum class GroupKind
{
    Letters,
    Digits,
    Punctuation,
    Mixed, // every character, one draw per place
};
// Whether the generator prepares the sound at its end ("Lettres" leaves it stale).
bool preparesSound(GroupKind kind);

// A group gives up after this many draws: a progression string without a
// character of the class then leaves the group empty.
inline constexpr int kAttemptLimit = 1000;

// The option texts the generators read, as their boxes hold them.
struct GroupOptions
{
    bool append = false;     // `ajout` ticked
    QString count = "36";    // `nbgroup`
    QString reinforced;      // `renfor`
    QString minLength = "5"; // `GRMIN`
    QString maxLength = "5"; // `GRMAX`
};

// The exercise text after the generator: start rule, then per group the
// reinforced place, the length and the characters drawn from `progression`,
// in that order, each group followed by one blank.
QString randomGroups(const QString& text, GroupKind kind, const GroupOptions& options,
                     const QString& progression, RandomSource& random);

// "Examen (30+6)": 30 five-letter groups with the reinforced character, then
// 6 five-digit groups without it; the count and lengths are fixed.
QString examGroups(const QString& text, bool append, const QString& reinforced,
                   const QString& progression, RandomSource& random);

} // namespace exercises
