#include "exercises/exam.h"

#include "exercises/accents.h"
#include "exercises/groups.h"
#include "exercises/options.h"
#include "exercises/randomsource.h"

namespace exercises {

namespace {
// One batch of "Sans accents" in append mode: one blank, n words each
// followed by a blank, then the whole text folded. The view was refreshed
// just before the exam and nothing can change it meanwhile, so it is not
// refreshed again for every batch.
void appendWords(QString& out, int n, RandomSource& random, WordSource& words)
{
    out = startText(out, true);
    for (int i = 0; i < n; ++i) {
        out += drawWord(random, words);
        out += ' ';
    }
    out = acc(out);
}
} // namespace

WordsResult composeExam(const QString& text, const QString& reinforced, const QString& progression,
                        RandomSource& random, WordSource& words)
{
    if (words.count() <= 0)
        return {text, QString::fromUtf8(kNoWordsMessage)};

    QString out = examGroups(text, false, reinforced, progression, random);
    out += "\r\n\r\n";
    appendWords(out, 5, random, words);
    out += ' ';
    for (int i = 0; i < 4; ++i)
        out += QChar('0' + random.choose(10));
    appendWords(out, 6, random, words);
    out += ',';
    appendWords(out, 6, random, words);
    out += '?';
    appendWords(out, 6, random, words);
    out += '.';
    return {out, {}};
}

} // namespace exercises
