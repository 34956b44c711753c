#include "exercises/groups.h"
#include "exercises/randomsource.h"
#include "support/draws.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <vector>

using namespace exercises;

Q_DECLARE_METATYPE(exercises::GroupKind)

namespace {

// Keeps every value drawn, so a test can follow the draws group by group.
class RecordingSource : public RandomSource
{
public:
    float next() override
    {
        const float r = RandomSource::next();
        values.push_back(r);
        return r;
    }
    std::vector<float> values;
};

// The exam and the four generators in one column.
enum Generator
{
    Letters,
    Digits,
    Punctuation,
    Mixed,
    Exam
};

QString run(int generator, const GroupOptions& options, const QString& progression,
            RandomSource& random)
{
    if (generator == Exam)
        return examGroups(QString(), options.append, options.reinforced, progression, random);
    return randomGroups(QString(), GroupKind(generator), options, progression, random);
}
} // namespace

class TestGroups : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exactTexts_data();
    void exactTexts();
    void classesAndLimits_data();
    void classesAndLimits();
    void lengths_data();
    void lengths();
    void reinforcedPlaceWithVariableLength();
    void examGroupsLayout();
    void onlyLettersLeavesSoundStale();
};

void TestGroups::exactTexts_data()
{
    // Progression "ab1.": r in [0, .25) draws a, [.25, .5) b, [.5, .75) 1, [.75, 1) ".".
    QTest::addColumn<GroupKind>("kind");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("minLength");
    QTest::addColumn<QString>("maxLength");
    QTest::addColumn<QString>("reinforced");
    QTest::addColumn<bool>("append");
    QTest::addColumn<Floats>("sequence");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("draws");

    // Group 1: pos 1, length 3 (span 2), draws 1 (no) b . (no) a b; group 2: pos 1,
    // length 2, a a.
    const Floats letters = {0.0f, 0.9f, 0.6f, 0.3f, 0.8f, 0.1f, 0.3f, 0.0f, 0.1f, 0.1f, 0.1f};
    QTest::newRow("letters") << GroupKind::Letters << "2"
                             << "2"
                             << "3"
                             << "" << false << letters << "bab aa " << 11;
    QTest::newRow("letters appended") << GroupKind::Letters << "2"
                                      << "2"
                                      << "3"
                                      << "" << true << letters << "old bab aa " << 11;
    Floats reinforcedAt2 = letters;
    reinforcedAt2[0] = 0.3f; // pos 2 in the first group, pos 1 in the second
    QTest::newRow("letters reinforced") << GroupKind::Letters << "2"
                                        << "2"
                                        << "3"
                                        << "  k " << false << reinforcedAt2 << "bkb ka " << 11;
    QTest::newRow("digits") << GroupKind::Digits << "1"
                            << "3"
                            << "3"
                            << "" << false << Floats{0.0f, 0.0f, 0.6f, 0.1f, 0.6f, 0.6f} << "111 "
                            << 6;
    QTest::newRow("punctuation") << GroupKind::Punctuation << "1"
                                 << "3"
                                 << "3"
                                 << "" << false << Floats{0.0f, 0.0f, 0.8f, 0.6f, 0.9f, 0.0f, 0.76f}
                                 << "... " << 7;
    QTest::newRow("mixed") << GroupKind::Mixed << "1"
                           << "3"
                           << "3"
                           << "" << false << Floats{0.0f, 0.0f, 0.6f, 0.1f, 0.8f} << "1a. " << 5;
    // The reinforced place still makes its draw; a longer text is written whole.
    QTest::newRow("mixed reinforced")
        << GroupKind::Mixed << "1"
        << "3"
        << "3"
        << "kk" << false << Floats{0.5f, 0.0f, 0.6f, 0.1f, 0.8f} << "1akk " << 5;
    // A digit group with the reinforced character: the place is filled only once a
    // digit has been drawn for it.
    QTest::newRow("digits reinforced")
        << GroupKind::Digits << "1"
        << "3"
        << "3"
        << "k" << false << Floats{0.3f, 0.0f, 0.6f, 0.1f, 0.0f, 0.6f, 0.6f} << "1k1 " << 7;
}

void TestGroups::exactTexts()
{
    QFETCH(GroupKind, kind);
    QFETCH(QString, count);
    QFETCH(QString, minLength);
    QFETCH(QString, maxLength);
    QFETCH(QString, reinforced);
    QFETCH(bool, append);
    QFETCH(Floats, sequence);
    QFETCH(QString, text);
    QFETCH(int, draws);

    RandomSource random(sequence);
    GroupOptions options{append, count, reinforced, minLength, maxLength};
    QCOMPARE(randomGroups("old", kind, options, "ab1.", random), text);
    QCOMPARE(random.drawn(), quint64(draws));
}

void TestGroups::classesAndLimits_data()
{
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("progression");
    // Characters allowed in the first 30 groups and in the last 6 (the exam's digits).
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QString>("allowedLast");
    QTest::addColumn<int>("length");     // of the first 30 groups, the last 6 for the exam
    QTest::addColumn<int>("lengthLast"); // of the last 6 groups
    QTest::addColumn<qint64>("draws");   // -1: not fixed

    const qint64 lost = 1 + 1 + kAttemptLimit; // pos, length, then every attempt
    QTest::newRow("letters egmz0") << int(Letters) << "egmz0"
                                   << "egmz"
                                   << "egmz" << 5 << 5 << qint64(-1);
    QTest::newRow("digits egmz0") << int(Digits) << "egmz0"
                                  << "0"
                                  << "0" << 5 << 5 << qint64(-1);
    QTest::newRow("punctuation egmz0") << int(Punctuation) << "egmz0"
                                       << ""
                                       << "" << 0 << 0 << 36 * lost;
    QTest::newRow("mixed egmz0") << int(Mixed) << "egmz0"
                                 << "egmz0"
                                 << "egmz0" << 5 << 5 << qint64(36 * 7);
    QTest::newRow("exam egmz0") << int(Exam) << "egmz0"
                                << "egmz"
                                << "0" << 5 << 5 << qint64(-1);
    QTest::newRow("default punctuation")
        << int(Punctuation) << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/+'<*"
        << ".,?/+'<*"
        << ".,?/+'<*" << 5 << 5 << qint64(-1);

    QTest::newRow("letters empty") << int(Letters) << ""
                                   << ""
                                   << "" << 0 << 0 << 36 * lost;
    QTest::newRow("digits empty") << int(Digits) << ""
                                  << ""
                                  << "" << 0 << 0 << 36 * lost;
    // The empty draw counts as punctuation: empty groups at once.
    QTest::newRow("punctuation empty") << int(Punctuation) << ""
                                       << ""
                                       << "" << 0 << 0 << qint64(36 * 7);
    QTest::newRow("mixed empty") << int(Mixed) << ""
                                 << ""
                                 << "" << 0 << 0 << qint64(36 * 7);
    QTest::newRow("exam empty") << int(Exam) << ""
                                << ""
                                << "" << 0 << 0
                                << qint64(30 * (1 + kAttemptLimit) + 6 * kAttemptLimit);

    // A blank in the progression string is punctuation and can land in a group.
    QTest::newRow("punctuation with blank") << int(Punctuation) << "e 0"
                                            << " "
                                            << " " << 5 << 5 << qint64(-1);
    QTest::newRow("letters with blank") << int(Letters) << "e 0"
                                        << "e"
                                        << "e" << 5 << 5 << qint64(-1);
    QTest::newRow("letters only blanks") << int(Letters) << QString(10000, ' ') << ""
                                         << "" << 0 << 0 << 36 * lost;
    QTest::newRow("mixed long") << int(Mixed) << QString(9999, 'x') + "0"
                                << "x0"
                                << "x0" << 5 << 5 << qint64(36 * 7);
    // Accented letters are not letters here.
    QTest::newRow("accented") << int(Punctuation) << "éa"
                              << "é"
                              << "é" << 5 << 5 << qint64(-1);
}

void TestGroups::classesAndLimits()
{
    QFETCH(int, generator);
    QFETCH(QString, progression);
    QFETCH(QString, allowed);
    QFETCH(QString, allowedLast);
    QFETCH(int, length);
    QFETCH(int, lengthLast);
    QFETCH(qint64, draws);

    RandomSource random;
    const QString text = run(generator, GroupOptions{}, progression, random);
    if (draws >= 0)
        QCOMPARE(qint64(random.drawn()), draws);

    // Groups hold no blank unless the progression does: cut by the known lengths.
    QCOMPARE(text.size(), 30 * (length + 1) + 6 * (lengthLast + 1));
    qsizetype at = 0;
    for (int g = 0; g < 36; ++g) {
        const int n = g < 30 ? length : lengthLast;
        const QString group = text.mid(at, n);
        for (const QChar c : group)
            QVERIFY2((g < 30 ? allowed : allowedLast).contains(c), qPrintable(text));
        QCOMPARE(text[at + n], QChar(' '));
        at += n + 1;
    }
}

void TestGroups::lengths_data()
{
    QTest::addColumn<QString>("minLength");
    QTest::addColumn<QString>("maxLength");
    QTest::addColumn<QList<int>>("seen");
    QTest::newRow("2..12") << "2"
                           << "12" << QList<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // 5 needs r = 0 exactly, which the fixed-value length test covers.
    QTest::newRow("min above max") << "5"
                                   << "3" << QList<int>{4};
    QTest::newRow("span -2") << "3"
                             << "0" << QList<int>{1, 2};
    QTest::newRow("none") << "abc"
                          << "0" << QList<int>{0};
}

void TestGroups::lengths()
{
    QFETCH(QString, minLength);
    QFETCH(QString, maxLength);
    QFETCH(QList<int>, seen);
    RandomSource random;
    GroupOptions options{false, "102", "", minLength, maxLength};
    const QString text = randomGroups(QString(), GroupKind::Letters, options, "a", random);
    QStringList groups = text.split(' ');
    QCOMPARE(groups.takeLast(), QString()); // the last blank
    QCOMPARE(groups.size(), 102);
    QSet<int> lengths;
    for (const QString& g : groups)
        lengths.insert(int(g.size()));
    QList<int> sorted = lengths.values();
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, seen);
}

void TestGroups::reinforcedPlaceWithVariableLength()
{
    // With one draw per place, the recorded values tell each group's pos and length.
    RecordingSource random;
    GroupOptions options{false, "102", " k", "3", "8"};
    const QString text = randomGroups(QString(), GroupKind::Mixed, options, "abc", random);
    QStringList groups = text.split(' ');
    groups.removeLast();
    QCOMPARE(groups.size(), 102);
    std::size_t at = 0;
    int withK = 0;
    for (const QString& g : groups) {
        const int pos = int(double(random.values[at]) * 5) + 1;
        const int length = int(double(random.values[at + 1]) * 6) + 3;
        at += 2 + std::size_t(length);
        QCOMPARE(int(g.size()), length);
        for (int j = 1; j <= length; ++j)
            QCOMPARE(g[j - 1] == 'k', j == pos);
        withK += pos <= length;
    }
    QCOMPARE(at, random.values.size());
    QVERIFY(withK < 102); // some groups of 3 or 4 had pos beyond their end
}

void TestGroups::examGroupsLayout()
{
    // Fixed draws of 0: pos 1 and the first character every time. The digit groups
    // never find a digit in "ab1" drawn that way, so they stop after 1000 draws each.
    RandomSource zero({0.0f});
    QCOMPARE(examGroups("old", false, "k", "ab1", zero),
             QString("kaaaa ").repeated(30) + QString(" ").repeated(6));
    QCOMPARE(zero.drawn(), quint64(30 * 6 + 6 * kAttemptLimit));

    // Count, lengths and append mode come from nowhere but the arguments; digits
    // never get the reinforced character.
    RandomSource high({0.9f});
    QCOMPARE(examGroups("old", true, "k", "ab1", high),
             "old " + QString(" ").repeated(30) + QString("11111 ").repeated(6));
    QCOMPARE(high.drawn(), quint64(30 * (1 + kAttemptLimit) + 6 * 5));
}

void TestGroups::onlyLettersLeavesSoundStale()
{
    QVERIFY(!preparesSound(GroupKind::Letters));
    QVERIFY(preparesSound(GroupKind::Digits));
    QVERIFY(preparesSound(GroupKind::Punctuation));
    QVERIFY(preparesSound(GroupKind::Mixed));
}

QTEST_GUILESS_MAIN(TestGroups)
#include "tst_groups.moc"
