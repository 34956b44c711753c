/*
 * Checks BoundView against real database files: the order of rows, moving through them, editing,
 * searching, and refusing or abandoning a source. Each run starts from a fresh folder with the
 * same nine words; a test sets the database and the record source, then calls refresh(), which is
 * where a bad source is reported. Most checks compare the rows held by the view with the table as
 * a second view reads it, since the two may differ until the next refresh. The read time limit is
 * shared by all views, so tests that lower it put it back before they check anything.
 */
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/sqlquote.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A database file with the given words in table `mot` (in that rowid order)
// and a small `ref`.
QString makeDatabase(const QTemporaryDir& dir, const QStringList& words, bool indexed = true)
{
    const QString path = dir.filePath("tvmot.db");
    // init() has already made a file at this path when a test calls makeDatabase() again, so the
    // old one must go or its tables would still be there.
    QFile::remove(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.close();
    Database db;
    QString error;
    if (!db.open(path, &error))
        qFatal("%s", qPrintable(error));
    // The plain variant has only the column collation, while the other goes through the program's
    // own table creation. order() expects the same result from both.
    const bool made = indexed ? db.createWordTable("mot", &error)
                              : db.execute("create table mot (mot TEXT COLLATE JETNOCASE)", &error);
    if (!made ||
        !db.execute("create table ref (car TEXT COLLATE JETNOCASE, cw TEXT, wav TEXT)", &error))
        qFatal("%s", qPrintable(error));
    QSqlQuery q(db.connection());
    q.prepare("insert into mot (mot) values (?)");
    // Words go in one by one, so the list order becomes the rowid order. Words that are the same
    // to the last letter can only be told apart by that.
    for (const QString& w : words) {
        q.addBindValue(w);
        q.exec();
    }
    q.prepare("insert into ref (car, cw, wav) values (?, ?, ?)");
    // Sorted by car these rows read: double quote, a, b, é. findFirst() relies on "a" being at
    // position 1.
    const QList<QStringList> ref = {{"a", ".-", "a.wav"},
                                    {"b", "-...", "b.wav"},
                                    {"\"", ".-..-.", "guillemet.wav"},
                                    {"é", "..-..", "e_aigu.wav"}};
    for (const QStringList& r : ref) {
        for (const QString& v : r)
            q.addBindValue(v);
        q.exec();
    }
    // Ends the last insert so that the statement holds nothing on the file when the connection
    // goes away.
    q.finish();
    return path;
}

// Collects the words in view order by walking from the first row. The walk moves the view:
// afterwards it stands at the end, with no current row.
QStringList words(BoundView& view)
{
    QStringList out;
    for (view.moveFirst(); !view.eof(); view.moveNext())
        out << view.value("mot");
    return out;
}

// Reads the table through a view of its own, so the result shows what was written and not what the
// tested view holds. A failed read returns a marker word, because an empty list would pass for an
// emptied table.
QStringList tableWords(const QString& path)
{
    BoundView v;
    v.setDatabase(path);
    v.setRecordSource("select * from mot order by mot");
    if (!v.refresh())
        return {"<refresh failed>"};
    return words(v);
}

} // namespace

// Qt Test calls init() before each test function and again before each data row, so no test sees
// the changes of another.
class TestBoundView : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir and with it the previous
        // database file.
        dir_ = std::make_unique<QTemporaryDir>();
        // Sorted, these words stand at: abri 0, bus 1, CHAT 2, Chat 3, chat 4 and 5, Été 6, été 7,
        // zèbre 8. The positions and counts in the tests below come from this list, so a word
        // added here changes many of them.
        path_ = makeDatabase(
            *dir_, {"chat", "Chat", "abri", "chat", "Été", "zèbre", "été", "CHAT", "bus"});
    }

    void order_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("indexed");
        // The same request in five spellings: the helper's own text, a doubled space, a bracketed
        // name, a filter that matches everything, and an explicit asc. Each must give the same
        // order, so the order cannot hang on one exact query text.
        const QStringList sources = {wordTableQuery("mot"), "select * from mot  order by mot",
                                     "select * from [mot] order by mot",
                                     filteredWordTableQuery("mot", "mot like '*'"),
                                     "select * from mot order by mot asc"};
        for (const QString& s : sources) {
            QTest::addRow("%s indexed", qPrintable(s)) << s << true;
            QTest::addRow("%s plain", qPrintable(s)) << s << false;
        }
    }

    // Case-insensitive first, exact second: equal words are neighbours.
    void order()
    {
        QFETCH(QString, source);
        QFETCH(bool, indexed);
        path_ = makeDatabase(
            *dir_, {"chat", "Chat", "abri", "chat", "Été", "zèbre", "été", "CHAT", "bus"}, indexed);
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(source);
        QString error;
        QVERIFY2(view.refresh(&error), qPrintable(error));
        // CHAT, Chat, chat follow the character codes once case is ignored, as capitals have the
        // lower ones. Été stands before zèbre although É has a higher code than z, so a plain code
        // comparison would put it last.
        QCOMPARE(words(view), QStringList({"abri", "bus", "CHAT", "Chat", "chat", "chat", "Été",
                                           "été", "zèbre"}));
    }

    // A refresh shows what other connections and the view itself changed.
    void refreshSeesChanges()
    {
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(wordTableQuery("mot"));
        QVERIFY(view.refresh());
        // The second refresh must replace the rows, not append to them: the count stays 9 and does
        // not become 18.
        QVERIFY(view.refresh());
        QCOMPARE(view.recordCount(), 9);
        {
            // The inner block closes this connection before the view reads again.
            Database other;
            QVERIFY(other.open(path_, nullptr));
            QVERIFY(other.execute("insert into mot (mot) values ('Abri')", nullptr));
        }
        // Moves off the first row so that the check after the refresh proves a return to position
        // 0. "Abri" is then first because it equals "abri" without case and its capital sorts
        // lower.
        view.setAbsolutePosition(3);
        QVERIFY(view.refresh());
        QCOMPARE(view.absolutePosition(), 0);
        QCOMPARE(view.recordCount(), 10);
        QCOMPARE(view.value("mot"), QString("Abri"));
        QVERIFY(view.addNew("aaa"));
        QVERIFY(view.refresh());
        QCOMPARE(view.value("mot"), QString("aaa"));
        QCOMPARE(view.recordCount(), 11);
        // The rows now begin aaa, Abri, abri, so position 2 is the original word. Deleting it
        // brings the count from 11 back to 10.
        view.setAbsolutePosition(2);
        QCOMPARE(view.value("mot"), QString("abri"));
        QVERIFY(view.deleteCurrent());
        QVERIFY(view.refresh());
        QCOMPARE(view.recordCount(), 10);
        {
            Database other;
            QVERIFY(other.open(path_, nullptr));
            QVERIFY(other.execute("delete from mot", nullptr));
        }
        QVERIFY(view.refresh());
        QCOMPARE(view.recordCount(), 0);
    }

    // Walks the nine rows to both limits. Positions run from 0 to 8; past the last row eof() is
    // true, the position is -1 and values read as empty. Column names are matched without case,
    // and an unknown name gives an empty string, not a failure.
    void navigation()
    {
        BoundView view;
        QCOMPARE(view.caption(), QString("Data1"));
        view.setDatabase(path_);
        view.setRecordSource(wordTableQuery("mot"));
        QVERIFY(view.refresh());
        QCOMPARE(view.recordCount(), 9);
        QCOMPARE(view.absolutePosition(), 0);
        QCOMPARE(view.value("mot"), QString("abri"));
        QCOMPARE(view.value("MOT"), QString("abri"));
        QVERIFY(view.setAbsolutePosition(8));
        QCOMPARE(view.value(0), QString("zèbre"));
        QVERIFY(!view.eof());
        QVERIFY(!view.moveNext());
        QVERIFY(view.eof());
        QCOMPARE(view.absolutePosition(), -1);
        QCOMPARE(view.value("mot"), QString());
        // A position outside the rows is refused and moves nothing, so the view is still at the
        // end until moveFirst().
        QVERIFY(!view.setAbsolutePosition(9));
        QVERIFY(!view.setAbsolutePosition(-1));
        QVERIFY(view.eof());
        QVERIFY(view.moveFirst());
        QCOMPARE(view.absolutePosition(), 0);
        QCOMPARE(view.value("pas de colonne"), QString());
    }

    // A table without rows is a successful refresh, not an error: the view is at the end from the
    // start, and moving or deleting reports false.
    void emptyView()
    {
        path_ = makeDatabase(*dir_, {});
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(wordTableQuery("mot"));
        QVERIFY(view.refresh());
        QCOMPARE(view.recordCount(), 0);
        QVERIFY(view.eof());
        QCOMPARE(view.absolutePosition(), -1);
        QVERIFY(!view.moveFirst());
        QVERIFY(!view.deleteCurrent());
        // A detached view (empty source) holds nothing and needs no table.
        view.setRecordSource(QString());
        QVERIFY(view.refresh());
        QCOMPARE(view.recordCount(), 0);
    }

    void emptyAndAbsentWords()
    {
        {
            Database db;
            QVERIFY(db.open(path_, nullptr));
            QVERIFY(db.execute("insert into mot (mot) values ('')", nullptr));
            QVERIFY(db.execute("insert into mot (mot) values (null)", nullptr));
        }
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(wordTableQuery("mot"));
        QVERIFY(view.refresh());
        QCOMPARE(view.recordCount(), 11);
        // NULL sorts before the empty string, and both before "abri". The view keeps them apart:
        // NULL reads as a null QString, '' as one that is empty but not null. Comparing with
        // QCOMPARE would not show this, since Qt treats the two as equal.
        QVERIFY(view.value("mot").isNull());
        QVERIFY(view.moveNext());
        QVERIFY(!view.value("mot").isNull());
        QVERIFY(view.value("mot").isEmpty());
        QVERIFY(view.moveNext());
        QCOMPARE(view.value("mot"), QString("abri"));
    }

    // Checks when validate is sent and for which row. It comes before a current row is left,
    // updated or deleted, with that row's position; with no current row, nothing is sent.
    void validateSignal()
    {
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(wordTableQuery("mot"));
        QSignalSpy validate(&view, &BoundView::validate);
        QSignalSpy changed(&view, &BoundView::currentChanged);
        QVERIFY(view.refresh());
        QCOMPARE(validate.count(), 0); // no row was current before
        QCOMPARE(changed.count(), 1);

        QList<int> left;
        // Keeps the first argument of each signal in the order sent, so the final comparison
        // covers the sequence as well as the number.
        auto record = [&]() {
            for (const QList<QVariant>& args : validate)
                left << args.at(0).toInt();
            validate.clear();
        };
        view.moveNext();                        // leaves 0
        view.setAbsolutePosition(5);            // leaves 1
        QVERIFY(view.setValue("mot", "chats")); // update of 5
        QVERIFY(view.addNew("ours"));           // update while on 5
        QVERIFY(view.deleteCurrent());          // deletes 5
        view.moveNext();                        // no current row: nothing is left
        view.refresh();                         // leaves 5 (the row after the deleted one)
        // Leaves row 0, where the refresh put the view. One word was added and one deleted, so
        // there are nine rows again and the last is at 8.
        view.setAbsolutePosition(view.recordCount() - 1);
        view.moveNext(); // leaves the last row
        view.moveNext(); // at the end: nothing
        view.moveFirst();
        view.close(); // leaves 0
        record();
        // The moves out of the deleted row, from the end to the end, and from the end to the first
        // row add no entry. That leaves nine: two moves, three changes at 5, the refresh at 5,
        // then 0, 8 and 0.
        QCOMPARE(left, QList<int>({0, 1, 5, 5, 5, 5, 0, 8, 0}));
    }

    // The "doublons" loop of the maintenance buttons, on a, a, a, b: a row is
    // deleted, the value read next is still the deleted word, and the next move
    // reaches the row after it.
    void deleteKeepsLoopsRight()
    {
        path_ = makeDatabase(*dir_, {"a", "a", "b", "a"});
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(wordTableQuery("mot"));
        QVERIFY(view.refresh());
        QStringList seen;
        view.moveFirst();
        // Traced: the second a is deleted, and w is read as "a" from the deleted row. The next
        // move lands on the third a, which is deleted too. The move after that reaches b, which
        // differs, and the following one ends the loop with a and b left.
        while (!view.eof()) {
            const QString w = view.value("mot");
            view.moveNext();
            if (!view.eof() && view.value("mot") == w) {
                QVERIFY(view.deleteCurrent());
                QCOMPARE(view.value("mot"), w);
                QCOMPARE(view.absolutePosition(), -1);
                // Having no position is not the same as being at the end. If eof() were true here,
                // the loop would stop with the third a still in the table.
                QVERIFY(!view.eof());
            }
        }
        QCOMPARE(view.recordCount(), 2);
        QCOMPARE(tableWords(path_), QStringList({"a", "b"}));
    }

    void deleteLastRow()
    {
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(wordTableQuery("mot"));
        QVERIFY(view.refresh());
        view.setAbsolutePosition(8);
        QVERIFY(view.deleteCurrent());
        // Deleting the last row does not by itself put the view at the end; only the next move
        // finds that nothing follows.
        QVERIFY(!view.eof());
        QVERIFY(!view.moveNext());
        QVERIFY(view.eof());
        // Emptying the view as "Vider" does.
        while (view.recordCount() >= 1) {
            // Needed on each turn: after a deletion no row is current, so a second deleteCurrent()
            // would have nothing to act on.
            view.moveFirst();
            QVERIFY(view.deleteCurrent());
        }
        QCOMPARE(tableWords(path_), QStringList());
    }

    void addAndEdit()
    {
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(filteredWordTableQuery("mot", "mot like 'c*'"));
        QVERIFY(view.refresh());
        QCOMPARE(view.recordCount(), 4);
        view.setAbsolutePosition(1);
        // Added rows go to the table whatever the filter, held at the end.
        QString error;
        QVERIFY2(view.addNew("arbre", &error), qPrintable(error));
        QCOMPARE(view.recordCount(), 5);
        // Adding does not move the view: the current row is still 1, and the new word waits at
        // position 4, after the four that match the filter.
        QCOMPARE(view.absolutePosition(), 1);
        view.setAbsolutePosition(4);
        QCOMPARE(view.value("mot"), QString("arbre"));

        QSignalSpy changed(&view, &BoundView::currentChanged);
        QVERIFY(view.setValue("mot", "arbres", &error));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(view.value("mot"), QString("arbres"));
        // An unknown column makes the edit fail with a message, unlike value(), which just returns
        // an empty string for one.
        QVERIFY(!view.setValue("nulle", "x", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(tableWords(path_).first(), QString("abri"));
        QVERIFY(tableWords(path_).contains("arbres"));
        QVERIFY(!tableWords(path_).contains("arbre"));

        // Editing one of two equal rows changes only that row.
        view.setRecordSource(filteredWordTableQuery("mot", "mot = 'chat'"));
        QVERIFY(view.refresh());
        // The collation ignores case in the filter, so = 'chat' finds CHAT, Chat, chat and chat.
        // Position 2 is the first of the two lower-case ones.
        QCOMPARE(view.recordCount(), 4);
        view.setAbsolutePosition(2);
        QVERIFY(view.setValue("mot", "chien"));
        // This count is exact about case: of two "chat" one must remain. An update that picked its
        // row by the word instead of by the row would leave none.
        QCOMPARE(tableWords(path_).count("chat"), 1);
        QCOMPARE(tableWords(path_).count("chien"), 1);
    }

    void batchedChanges()
    {
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(wordTableQuery("mot"));
        QVERIFY(view.refresh());
        QVERIFY(view.beginChanges());
        for (int i = 0; i < 50; ++i)
            QVERIFY(view.addNew(QString("mot%1").arg(i)));
        // Read back only after endChanges(): the 9 words from init() and the 50 added make 59.
        QVERIFY(view.endChanges());
        QCOMPARE(tableWords(path_).size(), 59);
    }

    // Each row gives a criterion, whether it is found, and the car value of the current row
    // afterwards. A failed search must not move the view, so those rows expect "a", where the test
    // starts.
    void findFirst_data()
    {
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("car");
        QTest::newRow("letter") << "car = \"b\"" << true << "b";
        QTest::newRow("capital") << "car = \"B\"" << true << "b";
        QTest::newRow("accented capital") << "car = \"É\"" << true << "é";
        // The outer quotes delimit the value and the doubled one inside stands for a single quote.
        // Its row is at 0, before the starting row, so the search must cover the rows before the
        // current one too.
        QTest::newRow("double quote") << "car = \"\"\"\"" << true << "\"";
        QTest::newRow("single quotes") << "car = 'a'" << true << "a";
        QTest::newRow("missing") << "car = \"z\"" << false << "a";
        QTest::newRow("other column") << "cw = \"-...\"" << true << "b";
        QTest::newRow("no such column") << "nom = \"a\"" << false << "a";
        QTest::newRow("not a criterion") << "car like \"a\"" << false << "a";
        QTest::newRow("unclosed quote") << "car = \"a" << false << "a";
    }

    void findFirst()
    {
        QFETCH(QString, criterion);
        QFETCH(bool, found);
        QFETCH(QString, car);
        BoundView ref("REF");
        ref.setDatabase(path_);
        ref.setRecordSource("select * from ref order by car");
        QVERIFY(ref.refresh());
        QCOMPARE(ref.recordCount(), 4);
        QCOMPARE(ref.columnNames(), QStringList({"car", "cw", "wav"}));
        ref.setAbsolutePosition(1); // "a", after the double quote
        QCOMPARE(ref.findFirst(criterion), found);
        QCOMPARE(ref.value("car"), car);
    }

    // The first rows are filters in a user's words, the last three are sources given with the
    // program's trust level. That level travels as an int and is cast back in rejectedSource().
    void rejectedSource_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("trust");
        const auto user = int(BoundView::UserFilter);
        const auto program = int(BoundView::Program);
        auto filter = [](const QString& f) { return filteredWordTableQuery("mot", f); };
        QTest::newRow("syntax") << filter("mot like 'ab") << user;
        // The column car exists in `ref` but not in `mot`, so the name cannot be resolved here.
        QTest::newRow("other column") << filter("car = 'a'") << user;
        QTest::newRow("bad pattern") << filter("mot like '[z-a]'") << user;
        QTest::newRow("trailing connector") << filter("mot like '*a*' and ") << user;
        // These filters carry further statements after a semicolon. The source must be refused as
        // a whole, with no part of it run: rejectedSource() then still counts nine words and finds
        // no x.db.
        QTest::newRow("second statement drop")
            << filter("mot like '*' order by mot; drop table mot; select * from mot where 1")
            << user;
        QTest::newRow("second statement delete")
            << filter("1; delete from mot; select * from mot where 1") << user;
        QTest::newRow("attach") << filter(
                                       "1; attach database 'x.db' as x; select * from mot where 1")
                                << user;
        QTest::newRow("pragma") << filter(
                                       "1; pragma writable_schema = 1; select * from mot where 1")
                                << user;
        QTest::newRow("pragma function")
            << filter("mot in (select name from pragma_table_info('mot'))") << user;
        QTest::newRow("extension") << filter("load_extension('x') is null") << user;
        // A source set as Program is checked as well: it has to be one query, on a table that
        // exists.
        QTest::newRow("missing table") << wordTableQuery("absente") << program;
        QTest::newRow("not a query") << "delete from mot" << program;
        QTest::newRow("two statements") << "select * from mot; delete from mot" << program;
    }

    // A rejected source leaves the view as it was and writes nothing.
    void rejectedSource()
    {
        QFETCH(QString, source);
        QFETCH(int, trust);
        BoundView view;
        view.setDatabase(path_);
        const QString good = filteredWordTableQuery("mot", "mot like 'c*'");
        view.setRecordSource(good, BoundView::UserFilter);
        QVERIFY(view.refresh());
        // Standing on row 2 of 4 makes a kept position visible; a view that had been read again
        // would be at 0.
        view.setAbsolutePosition(2);
        const QString current = view.value("mot");

        view.setRecordSource(source, BoundView::SourceTrust(trust));
        QString error;
        QSignalSpy validate(&view, &BoundView::validate);
        QVERIFY(!view.refresh(&error));
        QVERIFY(!error.isEmpty());
        // A refused refresh never leaves the current row, so validate must not be sent. The spy is
        // created after the view was positioned and sees only this attempt.
        QCOMPARE(validate.count(), 0);
        QCOMPARE(view.recordSource(), good);
        QCOMPARE(view.recordCount(), 4);
        QCOMPARE(view.absolutePosition(), 2);
        QCOMPARE(view.value("mot"), current);
        QCOMPARE(tableWords(path_).size(), 9);
        QVERIFY(!QFile::exists(dir_->filePath("x.db")));
        // The kept source still runs.
        QVERIFY(view.refresh());
        QCOMPARE(view.recordCount(), 4);
    }

    void filterMayReadOtherTables()
    {
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(filteredWordTableQuery("mot", "mot in (select car from ref)"),
                             BoundView::UserFilter);
        QString error;
        QVERIFY2(view.refresh(&error), qPrintable(error));
        // No word equals a car value of `ref`, so zero rows are right; what counts is that the
        // refresh is accepted.
        QCOMPARE(view.recordCount(), 0);
        view.setRecordSource(filteredWordTableQuery("mot", "len(mot) >= 4 and mot not like 'c*'"),
                             BoundView::UserFilter);
        QVERIFY2(view.refresh(&error), qPrintable(error));
        // Length is counted in characters: "été" has 3 and is left out, though it takes 5 bytes in
        // UTF-8. The chat spellings have 4 and fall to the second condition.
        QCOMPARE(words(view), QStringList({"abri", "zèbre"}));
    }

    void missingDatabase()
    {
        BoundView view;
        view.setDatabase(dir_->filePath("absente.db"));
        view.setRecordSource(wordTableQuery("mot"));
        QString error;
        QVERIFY(!view.refresh(&error));
        QVERIFY(error.contains("absente.db"));
        // SQLite by default creates a file it is asked to open, so the view has to refuse a
        // missing one before that happens.
        QVERIFY(!QFile::exists(dir_->filePath("absente.db")));
    }

    // Positions stay right over many blocks of rows while rows are deleted
    // in several of them and added after.
    void deletionsAcrossManyRows()
    {
        QStringList all;
        for (int i = 0; i < 300; ++i)
            all << QString("w%1").arg(i, 3, 10, QChar('0'));
        path_ = makeDatabase(*dir_, all);
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(wordTableQuery("mot"));
        QVERIFY(view.refresh());
        QStringList model = all;
        // Deletes each third word. The position comes from the model because earlier deletions
        // shift the rows: w003 is at 2 once w000 is gone. 100 deletions leave 200 words, and the
        // three added make 203.
        for (int i = 0; i < 300; i += 3) {
            const int position = model.indexOf(all[i]);
            QVERIFY(view.setAbsolutePosition(position));
            QCOMPARE(view.value("mot"), all[i]);
            QVERIFY(view.deleteCurrent());
            model.removeAt(position);
        }
        for (const QString& w : {"x1", "x2", "x3"}) {
            QVERIFY(view.addNew(w));
            model << w;
        }
        QCOMPARE(view.recordCount(), model.size());
        QCOMPARE(words(view), model);
        // Tries both sides of 64 and 128, then the last original row at 199 and the last added one
        // at 202.
        for (int position : {0, 63, 64, 127, 128, 199, int(model.size()) - 1}) {
            QVERIFY(view.setAbsolutePosition(position));
            QCOMPARE(view.value("mot"), model[position]);
        }
        QVERIFY(view.findFirst("mot = \"W298\""));
        QCOMPARE(view.absolutePosition(), model.indexOf("w298"));
        // 297 is a multiple of 3, so this word was deleted; a search must not find deleted rows.
        QVERIFY(!view.findFirst("mot = \"w297\""));
    }

    // A filter whose every row costs much, or whose rows never end, is
    // abandoned; the view and the table stay as they were.
    void costlyFilterAbandoned_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("blob of 1e7") << "length(randomblob(1e7)) > 0";
        QTest::newRow("blob of 1e8") << "length(randomblob(1e8)) > 0";
        QTest::newRow("endless rows")
            << "mot in (with recursive c(x) as (select 1 union all select x + 1 from c) "
               "select x from c)";
        // Eight copies of nine rows make 9^8, or 43,046,721 combinations to count before the
        // filter has a value.
        QTest::newRow("huge join")
            << "(select count(*) from mot a, mot b, mot c, mot d, mot e, mot f, mot g, mot h) > 0";
    }

    void costlyFilterAbandoned()
    {
        QFETCH(QString, filter);
        BoundView::setReadTimeLimit(300);
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(filteredWordTableQuery("mot", "mot like 'c*'"), BoundView::UserFilter);
        QVERIFY(view.refresh());
        view.setRecordSource(filteredWordTableQuery("mot", filter), BoundView::UserFilter);
        QString error;
        const bool ok = view.refresh(&error);
        // Restored before the checks: a failing QVERIFY returns from the function at once, and the
        // short limit would stay on for the tests that follow.
        BoundView::setReadTimeLimit(10000);
        QVERIFY(!ok);
        QVERIFY2(error.contains("abandonnée") || error.contains("trop grande"), qPrintable(error));
        QCOMPARE(view.recordCount(), 4);
        QCOMPARE(tableWords(path_).size(), 9);
        // The bounds end with the filter: a long word is still read whole.
        const QString longWord(20000, QChar(0x00E9));
        QVERIFY(view.addNew(longWord));
        view.setRecordSource(filteredWordTableQuery("mot", "len(mot) > 10000"));
        QVERIFY2(view.refresh(&error), qPrintable(error));
        QCOMPARE(view.value("mot"), longWord);
    }

    // The start-up read of a view or `ref` that is a view over a huge join
    // is bounded the same way.
    void startupReadAbandoned()
    {
        {
            Database db;
            QVERIFY(db.open(path_, nullptr));
            QVERIFY(db.execute("create view immense as select a.mot as mot from mot a, mot b, "
                               "mot c, mot d, mot e, mot f, mot g",
                               nullptr));
        }
        BoundView::setReadTimeLimit(300);
        BoundView view;
        view.setDatabase(path_);
        // Seven copies of nine rows give 4,782,969 rows to sort before the first can be shown. No
        // UserFilter is passed, so the limit has to hold without it.
        view.setRecordSource("select * from immense order by mot");
        QString error;
        const bool ok = view.refresh(&error);
        BoundView::setReadTimeLimit(10000);
        QVERIFY(!ok);
        QVERIFY2(error.contains("abandonnée"), qPrintable(error));
        QCOMPARE(view.recordCount(), 0);
    }

    // refreshLater() reads in slices; reading the view meanwhile gets the
    // whole count at once, and filled() comes once.
    void refreshLater()
    {
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(wordTableQuery("mot"));
        QSignalSpy filled(&view, &BoundView::filled);
        QVERIFY(view.refreshLater());
        QVERIFY(view.isFilling());
        // Asking for the count finishes the pending read on the spot, which is why isFilling() is
        // false right after and filled() has already been sent.
        QCOMPARE(view.recordCount(), 9);
        QVERIFY(!view.isFilling());
        QCOMPARE(view.value("mot"), QString("abri"));
        QCOMPARE(filled.count(), 1);
        QCOMPARE(filled.at(0).at(0).toBool(), true);

        // Left to the event loop, and a failure that keeps the rows held.
        view.setRecordSource(filteredWordTableQuery("mot", "mot like 'c*'"));
        QVERIFY(view.refreshLater());
        QVERIFY(filled.wait(5000));
        QCOMPARE(view.recordCount(), 4);
        BoundView::setReadTimeLimit(300);
        view.setRecordSource(filteredWordTableQuery(
                                 "mot", "mot in (with recursive c(x) as (select 1 union all "
                                        "select x + 1 from c) select x from c)"),
                             BoundView::UserFilter);
        QVERIFY(view.refreshLater());
        const bool ended = filled.wait(5000);
        BoundView::setReadTimeLimit(10000);
        QVERIFY(ended);
        // A read that fails later reports false and the message through the signal, since
        // refreshLater() had already returned true. Rows and source go back to the last good ones.
        QCOMPARE(filled.last().at(0).toBool(), false);
        QVERIFY(filled.last().at(1).toString().contains("abandonnée"));
        QCOMPARE(view.recordCount(), 4);
        QCOMPARE(view.recordSource(), filteredWordTableQuery("mot", "mot like 'c*'"));

        // Refused at once: no signal.
        const int before = filled.count();
        view.setRecordSource(wordTableQuery("absente"));
        QVERIFY(!view.refreshLater());
        // Gives a signal still waiting in the event loop the chance to arrive, so the unchanged
        // count means that none was sent.
        QCoreApplication::processEvents();
        QCOMPARE(filled.count(), before);
    }

    // The single column is computed, so a row has no stored word to write to. Deleting, adding and
    // editing each return false and the table keeps its nine words.
    void readOnlyRows()
    {
        // Rows of a join or expression cannot be changed, but can be read.
        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource("select upper(mot) as grand from mot order by mot");
        QVERIFY(view.refresh());
        QCOMPARE(view.value("grand"), QString("ABRI"));
        QString error;
        QVERIFY(!view.deleteCurrent(&error));
        QVERIFY(!view.addNew("x", &error));
        QVERIFY(!view.setValue("grand", "x", &error));
        QCOMPARE(tableWords(path_).size(), 9);
    }
};

// Runs the tests with a QCoreApplication and no GUI; the wait for filled() needs its event loop.
// The include below is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBoundView)
#include "tst_boundview.moc"
