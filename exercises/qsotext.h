#pragma once

#include <QString>
#include <QStringList>

class RandomSource;

// The texts of the exam parts that are not groups: French plain language cut
// to a length, and simulated amateur contacts (QSO). Everything is drawn from
// the random source, so the same source state gives the same text.
namespace exercises {

// The lengths a text of `target` characters may take: 5 % either side.
struct TextBounds
{
    int least = 0;
    int most = 0;
};
TextBounds boundsFor(int target);

// The French sentences written for the plain-text parts (data/phrases.txt).
const QStringList& shippedSentenceList();

// `text` written with the characters of `allowed` only (case ignored; empty:
// every character): a letter outside it loses its accent when the plain
// letter is allowed (œ becomes oe), any other character becomes a blank;
// runs of blanks become one, none at either end.
QString fitToCharacters(const QString& text, const QString& allowed);

// Sentences drawn at random, none twice in a text, cut at a word boundary so
// that the text holds between boundsFor(target).least and .most characters
// (blanks included). A set in which no sentence can be written gives what
// could be written, possibly nothing.
QString plainText(RandomSource& random, int target, const QString& allowed,
                  const QStringList& sentences = shippedSentenceList());

// A callsign with a real prefix structure (F, TM, ON, HB9, HB3, VE2, VA2,
// DL, DK, DJ, DF, DO, LX, 3A2), one time in eight portable (/P), one in
// twelve mobile (/M).
QString amateurCall(RandomSource& random);

struct SimulatedQso
{
    QString text;
    QString caller;   // the station that calls CQ
    QString answerer; // the station that answers
};

// A contact in the order a real one takes (the call and the answer when
// there is room, then reports, names, towns, rigs, antennas and weather, a
// few French sentences when it goes on), closed by 73 and SK, in capitals,
// within boundsFor(target), words separated by one blank, no word twice in a
// row. The prosigns are written as one character each (examprofile.h) and
// only when `allowed` holds them.
SimulatedQso simulatedQso(RandomSource& random, int target, const QString& allowed,
                          const QStringList& sentences = shippedSentenceList());

} // namespace exercises
