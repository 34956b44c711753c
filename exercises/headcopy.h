#pragma once

#include <QList>
#include <QString>

class RandomSource;

// Head copy: texts sent with nothing shown, longer and longer; the learner
// reveals each and says whether it was copied.
namespace exercises {

enum class HeadCopyStage { Words, Sentences, Exchanges };

// Five texts of each stage, in order.
inline constexpr int kHeadCopyTextsPerStage = 5;

struct HeadCopyAnswer
{
    QString text;
    bool copied = false;
};

struct HeadCopyShare
{
    int words = 0; // the length, in words
    int texts = 0;
    int copied = 0;
    double share() const { return texts > 0 ? double(copied) / texts : 0; }
};

// The stage of the n-th text of a run (0 first).
HeadCopyStage headCopyStage(int index);
int headCopyRunLength();

// The number of words of a text (blank-separated).
int wordCount(const QString& text);

// One share per length in words, shortest first.
QList<HeadCopyShare> sharesByLength(const QList<HeadCopyAnswer>& answers);

} // namespace exercises
