#pragma once

#include <QHash>
#include <QList>
#include <QString>

class RandomSource;

// Instant character recognition: one character at a time, answered by one
// key, timed from the end of its sound to the key.
namespace exercises {

inline constexpr int kRecognitionRunLength = 50;
inline constexpr qint64 kDefaultRecognitionLimitMs = 1500;
inline constexpr int kLeastRecognitionWpm = 20;
inline constexpr int kDefaultRecognitionWpm = 25;

struct RecognitionAnswer
{
    QChar expected;
    QChar typed;           // null when none came before the run ended
    qint64 reactionMs = 0; // from the end of the sound to the key
    qint64 limitMs = kDefaultRecognitionLimitMs;

    bool late() const { return reactionMs > limitMs; }
    // Right, and within the limit: a late answer counts as wrong.
    bool right() const;
};

struct CharacterSummary
{
    QChar character;
    int answers = 0;
    int right = 0;
    qint64 medianReactionMs = 0; // of every answer, right or not

    double shareRight() const { return answers > 0 ? double(right) / answers : 0; }
};

// One summary per character answered, in the order of the characters.
QList<CharacterSummary> summarise(const QList<RecognitionAnswer>& answers);

// The characters ranked slowest first (by median reaction time; a tie by the
// lower share right).
QList<CharacterSummary> rankedBySpeed(QList<CharacterSummary> summaries);

// The median of a list of times; 0 for none. An even count takes the mean of
// the two middle values.
qint64 medianMs(QList<qint64> times);

// Chooses the next character: each character of the set weighs 1, plus 3
// times its share wrong, plus how far its median reaction passes half the
// limit (in limits; this run's times when there are some, otherwise the
// past median), from what the learner did before and in this run. A
// character never answered weighs as one answered wrong once, so new ones
// come soon. The same character is not offered twice running when the set
// has another.
class RecognitionPicker
{
public:
    RecognitionPicker(QString characters, qint64 limitMs = kDefaultRecognitionLimitMs);

    const QString& characters() const { return m_characters; }
    void setPast(const QList<CharacterSummary>& past);
    void record(const RecognitionAnswer& answer);
    double weight(QChar c) const;
    QChar next(RandomSource& random);

private:
    QString m_characters;
    qint64 m_limitMs;
    QHash<QChar, QList<qint64>> m_times; // this run's
    QHash<QChar, qint64> m_pastMedian;
    QHash<QChar, int> m_answers; // past and this run
    QHash<QChar, int> m_wrong;
    QChar m_last;
};

} // namespace exercises
