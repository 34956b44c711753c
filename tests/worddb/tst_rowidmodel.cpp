/*
 * Checks RowidModel against a real SQLite file in a temporary folder. init() rebuilds that file
 * before each test, so a test can change it freely. A test loads a record source into the model,
 * changes rows there and calls submitAll() to send the pending changes to the file. Two helpers
 * give the sides to compare: shown() reads the rows the model holds, stored() reads the file again
 * through a Database of its own.
 */
#include "worddb/database.h"
#include "worddb/rowidmodel.h"
#include "worddb/sqlquote.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestRowidModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;

    // The default query sorts by rowid, here the order of insertion, while the model sorts by
    // word. An edit therefore shows at the place of the row it changed: in chat, avion, chat, bus,
    // editing the first chat changes entry 0 and not entry 2.
    QStringList stored(const QString& sql = "select mot from mot order by rowid")
    {
        Database db;
        db.open(path_, nullptr);
        QSqlQuery q(db.connection());
        q.exec(sql);
        QStringList out;
        while (q.next())
            out << (q.value(0).isNull() ? QString("<null>") : q.value(0).toString());
        return out;
    }

    QStringList shown(const RowidModel& m, int column = 0)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.data(m.index(r, column)).toString();
        return out;
    }

private Q_SLOTS:
    // Qt Test calls this slot by its name before each test function and each data row. SQLite
    // takes a file of zero bytes as an empty database, so the file can be made first and its
    // tables added after.
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        path_ = dir_->filePath("tvmot.db");
        QFile f(path_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        Database db;
        QString error;
        QVERIFY(db.open(path_, &error));
        QVERIFY(db.createWordTable("mot", &error));
        QVERIFY(db.execute("create table ref (car TEXT, cw TEXT, wav TEXT)", &error));
        // The rows get rowids 1 to 4 in this order. The word chat comes twice, so two rows differ
        // in nothing but their rowid.
        for (const char* w : {"chat", "avion", "chat", "bus"})
            QVERIFY(db.execute(QString("insert into mot (mot) values ('%1')").arg(w), &error));
        QVERIFY(db.execute("insert into ref values ('a', '.-', 'a.wav')", &error));
    }

    // Two equal rows: editing or deleting one leaves the other alone.
    void equalRowsStayApart()
    {
        RowidModel m;
        QString error;
        QVERIFY2(m.setDatabase(path_, &error), qPrintable(error));
        m.setRecordSource(wordTableQuery("mot"));
        QVERIFY2(m.select(&error), qPrintable(error));
        QCOMPARE(shown(m), QStringList({"avion", "bus", "chat", "chat"}));
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QString("mot"));

        QVERIFY(m.setData(m.index(2, 0), "chats"));
        QVERIFY(m.isDirty());
        QCOMPARE(stored(), QStringList({"chat", "avion", "chat", "bus"})); // still pending
        QVERIFY2(m.submitAll(&error), qPrintable(error));
        QCOMPARE(stored(), QStringList({"chats", "avion", "chat", "bus"}));

        // submitAll() has left the rows in place: row 2 is chats and row 3 the untouched chat. A
        // fresh sort would put chats after chat, and this call would then delete the edited row.
        QVERIFY(m.removeRows(3, 1));
        QCOMPARE(m.rowCount(), 3);
        QVERIFY(m.submitAll(&error));
        QCOMPARE(stored(), QStringList({"chats", "avion", "bus"}));
        QVERIFY(!m.isDirty());
    }

    void insertEditDeleteInOneTransaction()
    {
        RowidModel m;
        QVERIFY(m.setDatabase(path_));
        m.setRecordSource(wordTableQuery("mot"));
        QVERIFY(m.select());
        // A new word on the last line, as "Ajouter" gives.
        QVERIFY(m.insertRows(m.rowCount(), 1));
        QCOMPARE(m.rowid(m.rowCount() - 1), qint64(-1));
        QVERIFY(m.setData(m.index(m.rowCount() - 1, 0), " "));
        QVERIFY(m.setData(m.index(0, 0), "avions"));
        QVERIFY(m.removeRows(1, 1)); // bus
        // A new row removed before the commit never reaches the table.
        QVERIFY(m.insertRows(0, 1));
        QVERIFY(m.removeRows(0, 1));
        QString error;
        QVERIFY2(m.submitAll(&error), qPrintable(error));
        QCOMPARE(stored(), QStringList({"chat", "avions", "chat", " "}));
        // submitAll() must hand the rowid chosen by SQLite back to the model. If it stayed -1, the
        // next edit would have no row to update.
        QVERIFY(m.rowid(m.rowCount() - 1) > 0);
        // Once written, the new row is edited in place, not added again.
        QVERIFY(m.setData(m.index(m.rowCount() - 1, 0), "zoo"));
        QVERIFY(m.submitAll(&error));
        QCOMPARE(stored(), QStringList({"chat", "avions", "chat", "zoo"}));
    }

    // The trigger refuses inserts alone, so the update and the deletion could succeed by
    // themselves. That the file keeps its four old words shows that the three changes stand or
    // fall together.
    void failedCommitWritesNothing()
    {
        RowidModel m;
        QVERIFY(m.setDatabase(path_));
        m.setRecordSource(wordTableQuery("mot"));
        QVERIFY(m.select());
        QVERIFY(m.setData(m.index(0, 0), "avions"));
        QVERIFY(m.removeRows(1, 1));
        {
            Database db;
            QVERIFY(db.open(path_, nullptr));
            QVERIFY(db.execute("create trigger non before insert on mot begin "
                               "select raise(abort, 'ajout interdit'); end",
                               nullptr));
        }
        QVERIFY(m.insertRows(m.rowCount(), 1));
        QVERIFY(m.setData(m.index(m.rowCount() - 1, 0), "nouveau"));
        QString error;
        QVERIFY(!m.submitAll(&error));
        QVERIFY2(error.contains("ajout interdit"), qPrintable(error));
        QCOMPARE(stored(), QStringList({"chat", "avion", "chat", "bus"}));
        QVERIFY(m.isDirty());
        m.revertAll();
        QVERIFY(!m.isDirty());
        QCOMPARE(shown(m), QStringList({"avion", "bus", "chat", "chat"}));
    }

    void refTable()
    {
        RowidModel m;
        QVERIFY(m.setDatabase(path_));
        m.setRecordSource("select * from ref order by car");
        QVERIFY(m.select());
        QCOMPARE(m.tableName(), QString("ref"));
        QCOMPARE(m.columnCount(), 3);
        // The lookup ignores letter case: the table declares cw, its second column, hence index 1.
        QCOMPARE(m.columnOf("CW"), 1);
        QVERIFY(m.insertRows(1, 1));
        QVERIFY(m.setData(m.index(1, 0), "b"));
        QVERIFY(m.setData(m.index(1, 1), "-..."));
        QVERIFY(m.submitAll());
        // The wav cell was never set and is stored as NULL. In SQL, joining NULL with || gives
        // NULL, so without coalesce() the whole second line would read <null>.
        QCOMPARE(stored("select car || cw || coalesce(wav, '<null>') from ref order by rowid"),
                 QStringList({"a.-a.wav", "b-...<null>"}));
    }

    void refusedSources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("missing table") << wordTableQuery("absente");
        QTest::newRow("not one table") << "select mot from mot";
        QTest::newRow("two statements") << "select * from mot; delete from mot";
    }

    void refusedSources()
    {
        QFETCH(QString, source);
        RowidModel m;
        QVERIFY(m.setDatabase(path_));
        m.setRecordSource(wordTableQuery("mot"));
        QVERIFY(m.select());
        // The good source is loaded first, so there are four rows to lose. A refused source must
        // leave them in the model, and the third one must not get as far as its delete.
        m.setRecordSource(source);
        QString error;
        QVERIFY(!m.select(&error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(stored().size(), 4);
    }
};

// This main runs on QCoreApplication, so the tests need no display. The .moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestRowidModel)
#include "tst_rowidmodel.moc"
