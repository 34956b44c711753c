#include "exercises/exam.h"

#include "exercises/accents.h"
#include "exercises/groups.h"
#include "exercises/options.h"
#include "exercises/qsotext.h"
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

// The plain-language part of "Examen Blanc", appended to `out`.
void appendExamWords(QString& out, RandomSource& random, WordSource& words)
{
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
}

constexpr int kMockExamGroups = 36;
} // namespace

WordsResult composeExam(const QString& text, const QString& reinforced, const QString& progression,
                        RandomSource& random, WordSource& words)
{
    if (words.count() <= 0)
        return {text, QString::fromUtf8(kNoWordsMessage)};

    QString out = examGroups(text, false, reinforced, progression, random);
    out += "\r\n\r\n";
    appendExamWords(out, random, words);
    return {out, {}};
}

bool sendsMockExam(const ExamProfile& profile)
{
    return profile.parts.size() == 2 && profile.parts[0].kind == PartKind::Groups &&
           profile.parts[0].characters == kMockExamGroups * 6 && profile.parts[1].kind == PartKind::Words;
}

PartText composePart(const ProfilePart& part, const ExamProfile& profile, double wpm,
                     const QString& reinforced, const QString& progression, RandomSource& random,
                     WordSource* words)
{
    const int target = part.targetCharacters(wpm);
    switch (part.kind) {
    case PartKind::Groups: {
        const int groups = std::max(1, (target + 3) / 6);
        if (groups == kMockExamGroups)
            return {examGroups({}, false, reinforced, progression, random), {}};
        QString set;
        for (QChar c : profile.characters)
            if (!c.isSpace() && !set.contains(c, Qt::CaseInsensitive))
                set += c;
        QString out;
        for (int g = 0; g < groups && !set.isEmpty(); ++g) {
            for (int k = 0; k < 5; ++k)
                out += set[random.choose(int(set.size()))];
            out += u' ';
        }
        return {out, {}};
    }
    case PartKind::Words: {
        if (!words || words->count() <= 0)
            return {{}, QString::fromUtf8(kNoWordsMessage)};
        QString out;
        appendExamWords(out, random, *words);
        return {out, {}};
    }
    case PartKind::PlainText:
        return {plainText(random, target, profile.characters), {}};
    case PartKind::Qso:
        return {simulatedQso(random, target, profile.characters).text, {}};
    }
    return {};
}

QString profileTrialText(const ExamProfile& profile, double wpm, RandomSource& random)
{
    if (profile.trialMinutes <= 0)
        return {};
    ProfilePart trial;
    trial.minutes = profile.trialMinutes;
    // Not marked, it is read as French: it keeps the accents Morse has a code for.
    const QString allowed =
        profile.characters.isEmpty() ? QString() : profile.characters + QStringLiteral("àçéè");
    return plainText(random, trial.targetCharacters(wpm), allowed);
}

} // namespace exercises
