/*
 * Fills an exercise text with random groups, each followed by one blank. Both generators begin
 * from startText, then hand every group to appendGroup, which draws from the progression string
 * and, except for mixed groups, keeps the characters of the wanted class. The draws come from the
 * caller's RandomSource, so changing their order changes the text the same source gives.
 */
#include "exercises/groups.h"

#include "engine/encoding.h"

#include "exercises/options.h"
#include "exercises/randomsource.h"

namespace exercises {

CharClass classOf(const QString& c)
{
    if (c.isEmpty())
        return CharClass::Punctuation;
    const QChar l = c.at(0).toLower();
    if (l >= 'a' && l <= 'z')
        return CharClass::Letter;
    if (l >= '0' && l <= '9')
        return CharClass::Digit;
    return CharClass::Punctuation;
}

bool preparesSound(GroupKind kind)
{
    return kind != GroupKind::Letters;
}

namespace {

// Places 1..length of one group; pos is the reinforced place (0: none).
void appendGroup(QString& out, int length, int pos, const QString& reinforced, bool checked,
                 CharClass accepted, const QString& progression, RandomSource& random)
{
    // One count serves the whole group, not each place: when the 1000 draws run out at the fourth
    // place, three characters and the closing blank remain.
    int attempts = 0;
    for (int j = 1; j <= length; ++j) {
        QString c;
        if (checked) {
            bool found = false;
            while (++attempts <= kAttemptLimit) {
                c = drawCharacter(random, progression);
                if (classOf(c) == accepted) {
                    found = true;
                    break;
                }
            }
            if (!found)
                break; // the places already filled stay
        } else {
            c = drawCharacter(random, progression);
        }
        // The draw is made even where the reinforced character replaces it, so reinforcing leaves
        // the sequence of draws unchanged. Place 4 in a group of 3 reinforces nothing.
        out += (j == pos && !reinforced.isEmpty()) ? reinforced : c;
    }
    out += ' ';
}

CharClass acceptedBy(GroupKind kind)
{
    switch (kind) {
    case GroupKind::Letters:
        return CharClass::Letter;
    case GroupKind::Digits:
        return CharClass::Digit;
    case GroupKind::Punctuation:
    // Mixed gets a class here but it goes unused, since randomGroups leaves `checked` false for
    // it.
    case GroupKind::Mixed:
        break;
    }
    return CharClass::Punctuation;
}

} // namespace

QString randomGroups(const QString& text, GroupKind kind, const GroupOptions& options,
                     const QString& progression, RandomSource& random)
{
    QString out = startText(text, options.append);
    const int n = itemCount(options.count);
    const QString reinforced = ::trimBlanks(options.reinforced);
    const bool checked = kind != GroupKind::Mixed;
    for (int g = 0; g < n; ++g) {
        const int pos = reinforcedPlace(random);
        const int length = groupLength(random, options.minLength, options.maxLength);
        appendGroup(out, length, pos, reinforced, checked, acceptedBy(kind), progression, random);
    }
    return out;
}

QString examGroups(const QString& text, bool append, const QString& reinforced,
                   const QString& progression, RandomSource& random)
{
    QString out = startText(text, append);
    const QString r = ::trimBlanks(reinforced);
    for (int g = 0; g < 30; ++g) {
        const int pos = reinforcedPlace(random);
        appendGroup(out, 5, pos, r, true, CharClass::Letter, progression, random);
    }
    // Place 0 matches no j, which starts at 1.
    for (int g = 0; g < 6; ++g)
        appendGroup(out, 5, 0, QString(), true, CharClass::Digit, progression, random);
    return out;
}

} // namespace exercises
