/*
 * Checks that like, len and the comparison of words follow Jet rules in place of SQLite's built-in
 * ones. One database, opened once, serves the whole run. Most checks go through scalar, which
 * binds the values, runs one statement and hands back its first value, while the last test calls
 * the pattern class with no SQL. Only the equality test creates a table, and it rebuilds it for
 * each row so that rows do not mix.
 */
#include "worddb/database.h"
#include "worddb/jet.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The Jet rules as SQL sees them on a real connection.
class TestJet : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared after dir_, so it is destroyed first and the file is closed before its folder is
    // removed.
    Database db_;

    // Returns the first column of the first row. A failure and a result with no row both come back
    // as a null string, so a caller that must tell a failure from an SQL null passes error. It is
    // written only on that path and has to start empty.
    QVariant scalar(const QString& sql, const QVariantList& binds, QString* error = nullptr)
    {
        QSqlQuery q(db_.connection());
        q.prepare(sql);
        for (const QVariant& b : binds)
            q.addBindValue(b);
        if (!q.exec() || !q.next()) {
            if (error)
                *error = q.lastError().text();
            return QVariant(QMetaType(QMetaType::QString));
        }
        return q.value(0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString path = dir_.filePath("t.db");
        // The empty file must exist beforehand, since Database::open refuses a missing path.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QString error;
        QVERIFY2(db_.open(path, &error), qPrintable(error));
    }

    void like_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("expected");

        QTest::newRow("star matches all") << "*"
                                          << "chat" << true;
        QTest::newRow("star matches empty") << "*"
                                            << "" << true;
        QTest::newRow("prefix") << "ch*"
                                << "chat" << true;
        QTest::newRow("prefix no") << "ch*"
                                   << "achat" << false;
        QTest::newRow("suffix") << "*at"
                                << "chat" << true;
        QTest::newRow("inside") << "*ab*"
                                << "tabac" << true;
        QTest::newRow("inside no") << "*ab*"
                                   << "bateau" << false;
        // With the star taking nothing, "aab" fails on the third letter of "aaab". The star must
        // then take one "a" and try again.
        QTest::newRow("star needs retry") << "*aab"
                                          << "aaab" << true;
        QTest::newRow("two stars") << "*a*e*"
                                   << "table" << true;
        QTest::newRow("retry after partial") << "*ab*"
                                             << "aab" << true;
        // The first "ab" fits but leaves two letters over, so the match has to move on to the
        // second one, which ends the word.
        QTest::newRow("retry at the end") << "*ab"
                                          << "abab" << true;
        // From the first "a", ? takes "b" and "x" is not "c". The search starts again at the
        // second "a", where "abc" fits.
        QTest::newRow("retry with one") << "*a?c"
                                        << "abxabc" << true;
        QTest::newRow("retry fails") << "*a?c"
                                     << "abxab" << false;
        QTest::newRow("star then capital") << "*B"
                                           << "ab" << true;
        QTest::newRow("exact") << "chat"
                               << "chat" << true;
        QTest::newRow("exact longer") << "chat"
                                      << "chats" << false;
        QTest::newRow("question one") << "ch?t"
                                      << "chat" << true;
        QTest::newRow("question not zero") << "ch?t"
                                           << "cht" << false;
        // One ? stands for one character, not for one byte: "é" takes two bytes in UTF-8.
        QTest::newRow("question accent") << "?t?"
                                         << "été" << true;
        QTest::newRow("hash digit") << "a#"
                                    << "a7" << true;
        QTest::newRow("hash letter") << "a#"
                                     << "ab" << false;
        QTest::newRow("set") << "[bc]at"
                             << "cat" << true;
        QTest::newRow("set no") << "[bc]at"
                                << "rat" << false;
        QTest::newRow("range") << "[a-f]*"
                               << "dune" << true;
        QTest::newRow("range no") << "[a-f]*"
                                  << "gare" << false;
        // Ranges ignore case like the rest of the pattern: "d" falls within A-F.
        QTest::newRow("range capitals") << "[A-F]*"
                                        << "dune" << true;
        // Single characters and ranges mix in one set: x, then a to c, then z.
        QTest::newRow("set and range") << "[xa-cz]"
                                       << "b" << true;
        QTest::newRow("negated") << "[!a]*"
                                 << "bal" << true;
        QTest::newRow("negated no") << "[!a]*"
                                    << "allée" << false;
        QTest::newRow("negated range") << "[!0-9]"
                                       << "5" << false;
        // A hyphen makes a range only between two characters; first or last in the set it stands
        // for itself.
        QTest::newRow("hyphen first") << "[-a]"
                                      << "-" << true;
        QTest::newRow("hyphen last") << "[a-]"
                                     << "-" << true;
        // Within brackets *, ? and # lose their special meaning, which is how a pattern looks for
        // the characters themselves.
        QTest::newRow("literal star") << "a[*]"
                                      << "a*" << true;
        QTest::newRow("literal star no") << "a[*]"
                                         << "ab" << false;
        QTest::newRow("literal question") << "[?]"
                                          << "?" << true;
        QTest::newRow("literal question no") << "[?]"
                                             << "x" << false;
        QTest::newRow("literal hash") << "[#]1"
                                      << "#1" << true;
        QTest::newRow("literal hash no") << "[#]1"
                                         << "51" << false;
        // A second opening bracket is an ordinary member of the set, and the first closing one
        // ends it.
        QTest::newRow("open bracket in set") << "[[]"
                                             << "[" << true;
        // An empty set takes up no character, so the pattern amounts to "ab".
        QTest::newRow("empty set is nothing") << "a[]b"
                                              << "ab" << true;
        QTest::newRow("case ascii") << "CHAT"
                                    << "chat" << true;
        // SQLite's built-in like folds case for ASCII letters only; here É and é match as well.
        // The accent itself still counts, as the "accent kept" row shows.
        QTest::newRow("case accent") << "*É*"
                                     << "été" << true;
        QTest::newRow("case accent reverse") << "é*"
                                             << "École" << true;
        QTest::newRow("case in set") << "[É]t[É]"
                                     << "été" << true;
        QTest::newRow("accent kept") << "e*"
                                     << "été" << false;
        QTest::newRow("quote") << "aujourd'hui"
                               << "aujourd'hui" << true;
        QTest::newRow("progression set") << "[abc][abc]"
                                         << "ca" << true;
    }

    void like()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, word);
        QFETCH(bool, expected);
        QString error;
        // The word is bound first, as the left operand, and the pattern second.
        const QVariant v = scalar("select ? like ?", {word, pattern}, &error);
        // Checked before the value, because a failed query gives a null that converts to 0 and
        // would pass for a row expecting no match.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(v.toInt(), int(expected));
        QCOMPARE(scalar("select ? not like ?", {word, pattern}).toInt(), int(!expected));
    }

    // Null stays null as in other SQL comparisons, even though a lone star matches the empty
    // string.
    void likeNull() { QVERIFY(scalar("select null like '*'", {}).isNull()); }

    // A malformed pattern must raise an SQL error and not quietly match nothing: one set is never
    // closed, the other has a range running backwards.
    void badPattern_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::newRow("unclosed set") << "ab[c";
        QTest::newRow("descending range") << "[z-a]";
    }

    void badPattern()
    {
        QFETCH(QString, pattern);
        QString error;
        scalar("select 'abc' like ?", {pattern}, &error);
        QVERIFY(!error.isEmpty());
    }

    void len_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("ascii") << QVariant("chat") << QVariant(4);
        QTest::newRow("accents count once") << QVariant("élève") << QVariant(5);
        QTest::newRow("empty") << QVariant("") << QVariant(0);
        // Counts code points: the second character takes two UTF-16 units, so counting units would
        // give 3 where 2 is expected.
        QTest::newRow("outside the BMP")
            << QVariant(QString::fromUcs4(U"a\U0001F600")) << QVariant(2);
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << QVariant();
    }

    void len()
    {
        QFETCH(QVariant, text);
        QFETCH(QVariant, expected);
        const QVariant v = scalar("select len(?)", {text});
        // Nullness is compared first, since a null converted to a number would look like the 0 of
        // an empty text.
        QCOMPARE(v.isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(v.toInt(), expected.toInt());
    }

    // Equality folds case, accented letters included, but keeps accents and trailing blanks apart.
    void noCaseEquality_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("equal");
        QTest::newRow("capitals") << "abc"
                                  << "Abc" << true;
        QTest::newRow("accented capitals") << "élève"
                                           << "ÉLÈVE" << true;
        QTest::newRow("accent differs") << "eleve"
                                        << "élève" << false;
        QTest::newRow("blank differs") << "abc"
                                       << "abc " << false;
    }

    void noCaseEquality()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, equal);
        QString error;
        // The table of the previous row is still there, and createWordTable refuses a name already
        // in use.
        QVERIFY(db_.execute("drop table if exists eq", &error));
        QVERIFY2(db_.createWordTable("eq", &error), qPrintable(error));
        QSqlQuery q(db_.connection());
        QVERIFY(q.prepare("insert into eq (mot) values (?)"));
        q.addBindValue(stored);
        QVERIFY(q.exec());
        // The query asks for no collation, so any folding of case has to come from the column mot
        // as createWordTable declares it.
        QCOMPARE(scalar("select count(*) from eq where mot = ?", {asked}).toInt(), int(equal));
        q.finish();
    }

    void patternOutsideSql()
    {
        // The compiled form is also what the view's callers may use directly.
        const auto p = jet::Pattern::compile(u"*[!aeiou]");
        // The result is tested before use because compile gives an empty one for a bad pattern, as
        // with the unclosed set below. This pattern accepts words whose last letter is no vowel:
        // "chat" ends in t, "bateau" in u.
        QVERIFY(p);
        QVERIFY(p->matches(u"chat"));
        QVERIFY(!p->matches(u"bateau"));
        QVERIFY(!jet::Pattern::compile(u"[abc"));
    }
};

QTEST_GUILESS_MAIN(TestJet)
#include "tst_jet.moc"
