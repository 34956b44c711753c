/*
 * Splits a head-copy run into stages by text index and sums up the answers by length in words.
 */
#include "exercises/headcopy.h"

#include <QRegularExpression>

#include <map>

namespace exercises {

HeadCopyStage headCopyStage(int index)
{
    if (index < kHeadCopyTextsPerStage)
        return HeadCopyStage::Words;
    if (index < 2 * kHeadCopyTextsPerStage)
        return HeadCopyStage::Sentences;
    return HeadCopyStage::Exchanges;
}

int headCopyRunLength()
{
    return 3 * kHeadCopyTextsPerStage;
}

int wordCount(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Skipping empty parts keeps leading and trailing blanks from counting; an empty text has 0
    // words.
    return int(text.split(blanks, Qt::SkipEmptyParts).size());
}

QList<HeadCopyShare> sharesByLength(const QList<HeadCopyAnswer>& answers)
{
    // The map keeps its keys sorted, which gives the shortest-first order; by[n] starts a new
    // length at zero.
    std::map<int, HeadCopyShare> by;
    for (const HeadCopyAnswer& a : answers) {
        const int n = wordCount(a.text);
        HeadCopyShare& s = by[n];
        s.words = n;
        ++s.texts;
        s.copied += a.copied ? 1 : 0;
    }
    QList<HeadCopyShare> out;
    for (const auto& [n, s] : by)
        out.append(s);
    return out;
}

} // namespace exercises
