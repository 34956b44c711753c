/*
 * Drives the query window from a complete test main window over one table, mot. run() opens the
 * window and replays a list of text steps on its fields and buttons; the tests then compare the
 * query text, the REQ filter of the main window, the words in the current view, the enabled
 * buttons and the messages. The first test fixes what the buttons build and when it reaches the
 * view, the second types awkward queries and counts the rows left in the database file. load() has
 * to succeed before run(), which works on the loaded window.
 */
#include "support/window.h"
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "ui/worddb/querywindow.h"
#include "ui/worddb/wordtables.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The expected lists below are subsets of these twelve words. Four contain "ab", one has a
// question mark, one a quote, and three (été, noël, porte-clé) have an accent or a hyphen, so the
// filter without accents and signs leaves 12 - 3 = 9.
const QStringList kWords = {"ab", "abc", "table", "cabas", "bac", "cba", "a?", "l'an", "été",
                            "noël", "arbre", "porte-clé"};

// Reads the view from its first row to eof and puts it back on the first row, so a position held
// before the call is lost. The words are sorted because the tests compare which words are shown,
// not their order.
QStringList viewWords(BoundView& view)
{
    QStringList words;
    for (view.moveFirst(); !view.eof(); view.moveNext())
        words << view.value("mot");
    view.moveFirst();
    words.sort();
    return words;
}

// The parameter is a copy, so a constant list such as kWords can be passed and stays in its own
// order.
QStringList sorted(QStringList words)
{
    words.sort();
    return words;
}

// The clause buttons' enabled states, "1" or "0" each, "ET" first.
QString enabledStates(const QueryWindow& fsql)
{
    // With ten buttons, "0011111111" means both connectors off and the eight clause buttons on;
    // "1100000000" is the reverse.
    QString states;
    for (const QPushButton* b : fsql.clauseButtons)
        states += b->isEnabled() ? '1' : '0';
    return states;
}

// Runs steps such as "ch=ab", "Command7", "rq=...", "progress=abc", "open".
void run(TestWindow& t, const QStringList& steps)
{
    // The window is opened first because window() is dereferenced on the next line. A step that
    // matches no prefix and is not "open" is taken as a button's object name, and that button must
    // exist: the result of findChild is used unchecked.
    t.w->fenreq->trigger();
    QueryWindow& fsql = *t.handlers.queryBuilder->window();
    for (const QString& step : steps) {
        if (step.startsWith("ch="))
            fsql.ch->setText(step.mid(3));
        else if (step.startsWith("moins="))
            fsql.moins->setEditText(step.mid(6));
        else if (step.startsWith("rq="))
            fsql.rq->setPlainText(step.mid(3));
        else if (step.startsWith("progress="))
            t.w->PROGRESS->setEditText(step.mid(9));
        else if (step == "open")
            t.w->sqlButton->click();
        else
            fsql.findChild<QPushButton*>(step)->click();
    }
}

// Counts through a connection of its own on the file, so the result is what is stored, not what
// the view shows. If the select fails, for instance because the table was dropped, next() is false
// and -1 comes back, which can't equal the expected 12.
int tableRows(const QString& databaseFile)
{
    Database db;
    QString error;
    db.open(databaseFile, &error);
    QSqlQuery q(db.connection());
    q.exec("select count(*) from mot");
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestQueryBuilder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void steps_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("rq");
        QTest::addColumn<QString>("req");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("messages");

        const QString all = "mot like '*'";
        const QStringList withAb = {"ab", "abc", "table", "cabas"};
        // Spacing is part of the comparison: this clause has two blanks after mot and none at its
        // end, so a connector added to it gives "mot  like '*ab*'and ".
        const QString containsAb = "mot  like '*ab*'";
        // A query alternates between clause and connector. At the start and after a connector the
        // clause buttons are enabled; after a clause the two connectors are.
        const QString clauses = "0011111111";
        const QString connectors = "1100000000";
        const QString rejected = "Votre requette ne fonctionne pas veuillez la reformuler s.v.p. ! ";

        QTest::newRow("first opening") << QStringList{} << "" << all << kWords << clauses << true
                                       << QStringList{};
        QTest::newRow("ab, containing the string")
            << QStringList{"ch=ab", "Command7"} << containsAb << containsAb << withAb << connectors
            << true << QStringList{};
        // REQ already shows the text ending in "and ", but the four words of the last complete
        // query stay in the view and no message appears.
        QTest::newRow("then ET: an unfinished query keeps the view")
            << QStringList{"ch=ab", "Command7", "Command1"} << containsAb + "and "
            << containsAb + "and " << withAb << clauses << true << QStringList{};
        QTest::newRow("then at least 3 characters")
            << QStringList{"ch=ab", "Command7", "Command1", "moins=3", "Command3"}
            << containsAb + "and len(mot) >= 3 " << containsAb + "and len(mot) >= 3 "
            << QStringList{"abc", "table", "cabas"} << connectors << true << QStringList{};
        // The text is split into letters, one clause for a and one for the question mark. As ? is
        // a wildcard of like, it goes into brackets, and "a?" is the one word holding both
        // characters.
        QTest::newRow("a and ? as letters")
            << QStringList{"ch=a?", "Command5"} << "mot like '*a*'  and mot like '*[?]*' "
            << "mot like '*a*'  and mot like '*[?]*' " << QStringList{"a?"} << connectors << true
            << QStringList{};
        // Between quotes a quote has to be doubled, so the second clause reads '*''*' and finds
        // l'an.
        QTest::newRow("l and a quote as letters")
            << QStringList{"ch=l'", "Command5"} << "mot like '*l*'  and mot like '*''*' "
            << "mot like '*l*'  and mot like '*''*' " << QStringList{"l'an"} << connectors << true
            << QStringList{};
        // With no letters no text is added, yet the buttons change over to the connectors as after
        // a real clause. REQ becomes empty, which shows the whole table.
        QTest::newRow("no letters still toggles")
            << QStringList{"ch=", "Command6"} << "" << "" << kWords << connectors << true
            << QStringList{};
        // "ab" then Command1 gives the clause followed by "and "; OK- FIN cuts that ending, puts
        // the shortened text in both boxes and closes the window.
        QTest::newRow("OK- FIN drops a final and")
            << QStringList{"ch=ab", "Command7", "Command1", "Command11"} << containsAb << containsAb
            << withAb << clauses << false << QStringList{};
        QTest::newRow("OK- FIN drops a final or")
            << QStringList{"ch=ab", "Command7", "Command2", "Command11"} << containsAb << containsAb
            << withAb << clauses << false << QStringList{};
        // The two boxes differ here: the query box receives the filter that matches every word,
        // while REQ ends up empty. Both stand for the whole table.
        QTest::newRow("OK- FIN on an empty query")
            << QStringList{"Command11"} << all << "" << kWords << clauses << false << QStringList{};
        const QString noAccents =
            "mot not like '*é*'  and mot not like '*è*'  and mot not like '*ê*'  and mot not "
            "like '*ë*'  and mot not like '*â*'  and mot not like '*à*'  and mot not like "
            "'*ä*'  and mot not like '*ï*'  and mot not like '*î*'  and mot not like '*ô*'  "
            "and mot not like '*ö*'  and mot not like '*û*'  and mot not like '*ü*'  and mot "
            "not like '*ù*'  and mot not like '*ç*'  and mot not like '*€*'  and mot not like "
            "'*-*' ";
        QTest::newRow("accents and signs, not containing")
            << QStringList{"Command13", "Command6"} << noAccents << noAccents
            << QStringList{"ab", "abc", "table", "cabas", "bac", "cba", "a?", "l'an", "arbre"}
            << connectors << true << QStringList{};
        // Builds 26 alternatives, [abc] repeated 1 to 26 times, joined by " or " with a single
        // blank after the last. They match words made of a, b and c alone: "cabas" fails on its s,
        // while ab, abc, bac and cba pass.
        QString progression;
        for (int n = 1; n <= 26; ++n)
            progression += "mot like '" + QString("[abc]").repeated(n) + "'" + (n < 26 ? " or " : " ");
        // Capitals typed in PROGRESS come out in lower case in the query. Unlike the clause
        // buttons above, Command14 leaves REQ and the view alone until Command11.
        QTest::newRow("on the progression: nothing changes before OK- FIN")
            << QStringList{"progress=ABC", "Command14"} << progression << all << kWords << clauses
            << true << QStringList{};
        QTest::newRow("on the progression, applied")
            << QStringList{"progress=abc", "Command14", "Command11"} << progression << progression
            << QStringList{"ab", "abc", "bac", "cba"} << clauses << false << QStringList{};
        QTest::newRow("R.A.Z after a clause shows every row")
            << QStringList{"ch=ab", "Command7", "Command12"} << "" << "" << kWords << clauses << true
            << QStringList{};
        // Compare with the row above: after a clause, Command12 empties REQ and brings back the
        // twelve words; after a connector it empties the query box but REQ and the four words
        // stay.
        QTest::newRow("R.A.Z after a connector keeps the last preview")
            << QStringList{"ch=ab", "Command7", "Command1", "Command12"} << "" << containsAb + "and "
            << withAb << clauses << true << QStringList{};
        QTest::newRow("shown again as it was left")
            << QStringList{"ch=ab", "Command7", "Command2", "Command11", "open"} << containsAb
            << containsAb << withAb << clauses << true << QStringList{};
        // Command7 puts the string in as typed, so the literal ends after the l and the query
        // can't be read. The message appears once, the view keeps the twelve words, and the window
        // stays open with the text to correct.
        QTest::newRow("a quote in the string is rejected by OK- FIN")
            << QStringList{"ch=l'a", "Command7", "Command11"} << "mot  like '*l'a*'"
            << "mot  like '*l'a*'" << kWords << connectors << true << QStringList{rejected};
    }
    void steps()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, rq);
        QFETCH(QString, req);
        QFETCH(QStringList, words);
        QFETCH(QString, enabled);
        QFETCH(bool, shown);
        QFETCH(QStringList, messages);
        TestWindow t({{"mot", kWords}});
        QVERIFY(t.load());
        run(t, steps);
        const QueryWindow& fsql = *t.handlers.queryBuilder->window();
        QCOMPARE(fsql.rq->toPlainText(), rq);
        QCOMPARE(controlOf<QComboBox>(*t.w, "REQ")->currentText(), req);
        QCOMPARE(viewWords(*t.w->currentView), sorted(words));
        QCOMPARE(enabledStates(fsql), enabled);
        QCOMPARE(fsql.isVisible(), shown);
        QCOMPARE(t.dialogs.messages, messages);
        // With no steps the window is as first opened, so its starting values can be checked:
        // "test" as the string, 3 and 5 as the lengths, and 26 entries to choose a length from.
        if (steps.isEmpty()) {
            QCOMPARE(fsql.ch->text(), QString("test"));
            QCOMPARE(fsql.moins->currentText(), QString("3"));
            QCOMPARE(fsql.plus->currentText(), QString("5"));
            QCOMPARE(fsql.moins->count(), 26);
            QCOMPARE(fsql.windowTitle(), WordTables::banner("mot", kWords.size(), "défaut"));
        }
        // The banner of the main window names the count of the view it shows.
        if (!shown)
            QCOMPARE(t.w->windowTitle(), WordTables::banner("mot", words.size(), "défaut"));
    }

    // Whatever the query holds, the builder only reads: the table keeps its
    // rows, and the view shows what it showed or what the query reads.
    void handEditedQueriesOnlyRead_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("rejected");

        QTest::newRow("a second statement")
            << QStringList{"rq=mot like '*' ; delete from mot", "Command11"} << true;
        QTest::newRow("a write disguised as a subquery")
            << QStringList{"rq=mot in (select mot from mot) ; drop table mot --", "Command11"} << true;
        QTest::newRow("a file written")
            << QStringList{"rq=writefile('/tmp/tavelin-fsql', 'x') > 0", "Command11"} << true;
        // The recursive part has no end condition, so count(*) would run for ever. The read time
        // limit is what ends it, and the query is then refused like the others.
        QTest::newRow("a query that never ends")
            << QStringList{"rq=(with recursive c(x) as (select 1 union all select x + 1 from c) "
                           "select count(*) from c) > 0",
                           "Command11"}
            << true;
        // The quote after x closes the literal and the rest becomes SQL. As Command11 is not
        // pressed, no message is expected; the count of rows shows that the delete did not run.
        QTest::newRow("a preview of a write")
            << QStringList{"ch=x' ; delete from mot --", "Command7"} << false;
        // This row and the next use the same 10 000 characters. Command5 works letter by letter
        // and the result is refused; Command7 makes one string of them and is accepted.
        QTest::newRow("10 000 letters")
            << QStringList{"ch=" + QString(10000, 'a'), "Command5", "Command11"} << true;
        QTest::newRow("a string of 10 000 characters")
            << QStringList{"ch=" + QString(10000, 'a'), "Command7", "Command11"} << false;
        QTest::newRow("an unclosed bracket in the string")
            << QStringList{"ch=[a", "Command9", "Command2", "ch=]]", "Command10", "Command11"}
            << true;
        QTest::newRow("a quote in the progression")
            << QStringList{"progress=a'b", "Command14", "Command11"} << true;
        QTest::newRow("brackets in the progression")
            << QStringList{"progress=a]b[", "Command14", "Command11"} << false;
    }
    void handEditedQueriesOnlyRead()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, rejected);
        TestWindow t({{"mot", kWords}});
        QVERIFY(t.load());
        // The limit is static, so it holds for views beyond this test. It is lowered to 300 for
        // the endless query and set to 10000 right after; run() has no check that could return in
        // between.
        BoundView::setReadTimeLimit(300);
        run(t, steps);
        BoundView::setReadTimeLimit(10000);
        QCOMPARE(tableRows(t.paths.DatabaseFile), int(kWords.size()));
        // The path is the one given to writefile in the data above; the file would exist if that
        // call had been carried out.
        QVERIFY(!QFile::exists("/tmp/tavelin-fsql"));
        // A refused query must give exactly one message and leave the twelve words in view. For an
        // accepted one only the absence of messages is checked, since the words it finds differ
        // from row to row.
        if (rejected) {
            QCOMPARE(t.dialogs.messages,
                     QStringList{"Votre requette ne fonctionne pas veuillez la reformuler s.v.p. ! "});
            QCOMPARE(viewWords(*t.w->currentView), sorted(kWords));
        } else {
            QVERIFY2(t.dialogs.messages.isEmpty(), qPrintable(t.dialogs.messages.join('\n')));
        }
    }
};

QTEST_MAIN(TestQueryBuilder)
#include "tst_querybuilder.moc"
