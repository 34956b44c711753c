/*
 * Runs Database, the start-up check validateDatabaseFile, the name quoting and BoundView against
 * real SQLite files in a temporary folder. A new folder and a new tvmot.db holding the tables mot
 * and ref are made before each data row, so a row may damage, lock or empty the file without
 * touching the next one. The tests share only that folder and its path and open their own handles
 * on it. Where a view is involved, it reads the same file through its path, so what the Database
 * changed is checked from the other side.
 */
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/sqlquote.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestDatabase : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Full path of the database built by init; it changes with dir_ for each row, so no test may
    // keep it.
    QString path_;

    // Opening for writing is enough to create the file, and f closes it on return. SQLite takes a
    // zero-length file as an empty database, while Database::open refuses a path that does not
    // exist, so the file has to come first.
    QString emptyFile(const QString& name)
    {
        const QString path = dir_->filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

    // Keeps the entries whose attribute is 0, which leaves out views and sqlite_sequence. The
    // order of tableDefs is kept, so comparisons with this list also check the order of creation.
    QStringList tableNames(Database& db)
    {
        QStringList names;
        for (const TableDef& d : db.tableDefs())
            if (d.attribute == 0)
                names << d.name;
        return names;
    }

private Q_SLOTS:
    void init()
    {
        // One test object serves all the rows, so the folder is replaced here and not in a
        // constructor. The assignment destroys the previous QTemporaryDir, which removes its
        // folder.
        dir_ = std::make_unique<QTemporaryDir>();
        path_ = emptyFile("tvmot.db");
        Database db;
        QString error;
        QVERIFY2(db.open(path_, &error), qPrintable(error));
        QVERIFY(db.createWordTable("mot", &error));
        // Table ref is part of what validateDatabaseFile asks for: the "no ref" row is refused for
        // lack of it. Created after mot, it comes second in the lists compared below.
        QVERIFY(db.execute("create table ref (car TEXT, cw TEXT, wav TEXT)", &error));
    }

    // The content column is partly a code: "sqlite" asks for a copy of the good database with ref
    // dropped, "dir" for a folder, and empty bytes for no file. Other bytes are written as they
    // stand.
    void startupFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "absente.db" << QByteArray() << "fichier introuvable";
        QTest::newRow("not sqlite")
            << "texte.db" << QByteArray("chat\r\nchien\r\n") << "n'est pas une base de données";
        QTest::newRow("no ref") << "sansref.db" << QByteArray("sqlite") << "« ref »";
        QTest::newRow("a folder") << "dossier.db" << QByteArray("dir") << "n'est pas un fichier";
    }

    // Each start-up failure names the file, and nothing is created.
    void startupFailures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const QString path = dir_->filePath(name);
        // The handle that init used is closed by now, so the single file copied is complete. The
        // one opened here closes at the end of the block, before the folder is listed.
        if (content == "sqlite") {
            QFile::copy(path_, path);
            Database db;
            QVERIFY(db.open(path, nullptr));
            QVERIFY(db.dropTable("ref", nullptr));
        } else if (content == "dir") {
            QVERIFY(QDir(dir_->path()).mkdir(name));
        } else if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The 13 bytes of the row become 1300, more than the 100 bytes of an SQLite header, so
            // the content is refused and not the size. Leaving the block closes f and flushes it.
            f.write(content.repeated(100));
        }
        // Listed after the row has made its file, so the comparison below catches a missing
        // database created by the check as well as side files left behind.
        const QStringList before =
            QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QString error;
        QVERIFY(!validateDatabaseFile(path, &error));
        QVERIFY2(
            error.startsWith(QString("Impossible d'ouvrir la base de données « %1 »").arg(path)),
            qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        Database db;
        // Opening asks for less than validating: a database without ref opens, while the missing
        // file, the text file and the folder fail here too.
        QCOMPARE(db.open(path, &error), content == "sqlite");
        QVERIFY(validateDatabaseFile(path_, &error));
    }

    void tableDefinitions()
    {
        Database db;
        QVERIFY(db.open(path_, nullptr));
        QString error;
        // The autoincrement key makes SQLite create sqlite_sequence by itself, which is why an
        // internal table follows compte in the expected list.
        QVERIFY(db.execute("create table compte (id integer primary key autoincrement, mot TEXT)",
                           &error));
        QVERIFY(db.execute("insert into compte (mot) values ('x')", &error));
        QVERIFY(db.execute("create view vue as select mot from mot", &error));
        QVERIFY(db.createWordTable("zoo", &error));
        const QList<TableDef> defs = db.tableDefs(&error);
        QStringList listed;
        for (const TableDef& d : defs)
            listed << QString("%1:%2").arg(d.name).arg(d.attribute == 0 ? "0" : "x");
        // Creation order; the index of each word table is not a table.
        QCOMPARE(listed, QStringList({"mot:0", "ref:0", "compte:0", "sqlite_sequence:x", "vue:x",
                                      "zoo:0"}));
    }

    void createAndDrop()
    {
        Database db;
        QVERIFY(db.open(path_, nullptr));
        QString error;
        QVERIFY(!db.createWordTable("mot", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!db.createWordTable("ref", &error));
        // SQLite compares table names without regard to case, so REF is the existing ref and not a
        // new table.
        QVERIFY(!db.createWordTable("REF", &error));
        QCOMPARE(tableNames(db), QStringList({"mot", "ref"}));
        QVERIFY(db.createWordTable("neuf", &error));
        QVERIFY(db.dropTable("neuf", &error));
        QCOMPARE(tableNames(db), QStringList({"mot", "ref"}));
        // The name is free again, index included.
        QVERIFY2(db.createWordTable("neuf", &error), qPrintable(error));
        QVERIFY(!db.dropTable("absente", &error));
        QVERIFY(!error.isEmpty());
    }

    // A trailing semicolon with blanks still counts as one statement, but text after it that forms
    // a second one makes the call fail. The table list at the end shows that the drop of ref did
    // not run.
    void executeOneStatement()
    {
        Database db;
        QVERIFY(db.open(path_, nullptr));
        QString error;
        QVERIFY(db.execute("insert into mot (mot) values ('a')  ;  ", &error));
        QVERIFY(!db.execute("insert into mot (mot) values ('b'); drop table ref", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!db.execute("insert into absente values (1)", &error));
        QVERIFY2(error.contains("absente"), qPrintable(error));
        QCOMPARE(tableNames(db), QStringList({"mot", "ref"}));
    }

    void quotedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bracket") << "a]b";
        QTest::newRow("brackets") << "[x]";
        QTest::newRow("double quote") << "x\"y";
        QTest::newRow("single quote") << "l'arbre";
        QTest::newRow("statement") << "; drop table mot";
        // Put unescaped between double quotes, this name would close the identifier after t,
        // finish the create statement and go on to drop mot, with -- hiding whatever followed.
        QTest::newRow("closing quote") << "t\" (mot TEXT); drop table mot; --";
        QTest::newRow("blanks and accents") << "Mots à apprendre";
    }

    // Any name stays one identifier: created, listed, viewed, dropped, and
    // table mot is never touched.
    void quotedNames()
    {
        QFETCH(QString, name);
        Database db;
        QVERIFY(db.open(path_, nullptr));
        QString error;
        // This row is the witness: mot is counted at the end and must still hold exactly one word.
        QVERIFY(db.execute("insert into mot (mot) values ('reste')", &error));
        QVERIFY2(db.createWordTable(name, &error), qPrintable(error));
        QCOMPARE(tableNames(db), QStringList({"mot", "ref", name}));

        BoundView view;
        view.setDatabase(path_);
        view.setRecordSource(wordTableQuery(name));
        QVERIFY2(view.refresh(&error), qPrintable(error));
        QVERIFY(view.addNew("mot ajouté", &error));
        // The star is the Jet wildcard, so the filter goes through the replaced like operator.
        // "mot ajouté" contains "ajout", which gives the single record expected.
        view.setRecordSource(filteredWordTableQuery(name, "mot like '*ajout*'"),
                             BoundView::UserFilter);
        QVERIFY2(view.refresh(&error), qPrintable(error));
        QCOMPARE(view.recordCount(), 1);
        // The view lets go of the table before it is dropped. It keeps its database path through
        // close, as the refresh on mot further down shows.
        view.close();

        QVERIFY2(db.dropTable(name, &error), qPrintable(error));
        QCOMPARE(tableNames(db), QStringList({"mot", "ref"}));
        view.setRecordSource(wordTableQuery("mot"));
        QVERIFY(view.refresh());
        QCOMPARE(view.recordCount(), 1);
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("NUL") << QString("a") + QChar(0) + "b";
        QTest::newRow("line break") << "a\nb";
        QTest::newRow("tab") << "a\tb";
        // Half of a surrogate pair is no character and has no valid UTF-8 form.
        QTest::newRow("lone surrogate") << QString(QChar(0xD800));
    }

    void refusedNames()
    {
        QFETCH(QString, name);
        // Starts as true so that the check below proves quoteIdentifier cleared it. The refusal
        // then travels as an empty string: wordTableQuery returns no SQL at all for such a name.
        bool ok = true;
        QVERIFY(quoteIdentifier(name, &ok).isEmpty());
        QVERIFY(!ok);
        QVERIFY(wordTableQuery(name).isEmpty());
        Database db;
        QVERIFY(db.open(path_, nullptr));
        QString error;
        QVERIFY(!db.createWordTable(name, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(tableNames(db), QStringList({"mot", "ref"}));
    }

    // The common engine errors are said in French, without the engine's text.
    void frenchReasons_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("english");
        // SQLite's own messages are "database is locked" and "database disk image is malformed";
        // one word of each is enough to detect engine text that slipped through.
        QTest::newRow("locked") << "locked" << "occupée" << "locked";
        QTest::newRow("damaged") << "damaged" << "endommagée" << "malformed";
    }

    void frenchReasons()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QFETCH(QString, english);
        {
            // This handle closes with the block, so the 500 words are in the database file itself
            // before it is locked or overwritten.
            Database db;
            QVERIFY(db.open(path_, nullptr));
            for (int i = 0; i < 500; ++i)
                QVERIFY(db.execute(QString("insert into mot (mot) values ('mot%1')").arg(i),
                                   nullptr));
        }
        // Declared outside the branch so that the exclusive transaction stays open until the test
        // returns. In WAL mode it still lets others read, so the delete below is what runs into
        // it.
        Database holder;
        if (fault == "locked") {
            QVERIFY(holder.open(path_, nullptr));
            QVERIFY(holder.execute("begin exclusive", nullptr));
        } else {
            // The table's first page (after the schema page) made unreadable.
            QFile f(path_);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek(4096));
            // The schema page stays whole, so opening still succeeds and the damage shows only
            // once mot is used. Closing f at the end of the block puts the bytes on disk before db
            // opens.
            f.write(QByteArray(4096, char(0xFF)));
        }
        Database db;
        QString error;
        QVERIFY2(db.open(path_, &error), qPrintable(error));
        // The second statement runs only if the first succeeds, so error holds the message of
        // whichever failed first.
        const bool done = db.execute("delete from mot where mot = 'mot1'", &error) &&
                          db.execute("select count(*) from mot where mot like '*'", &error);
        QVERIFY(!done);
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(!error.contains(english), qPrintable(error));
    }

    // A database switched to WAL by a first start, then found in a folder
    // that cannot be written: it opens read-only, its words are read, and
    // the tools are told the table cannot be changed.
    void walDatabaseInReadOnlyFolder_data()
    {
        QTest::addColumn<QString>("protection");
        QTest::newRow("immutable folder") << "chattr";
        QTest::newRow("read-only mount") << "mount";
    }

    void walDatabaseInReadOnlyFolder()
    {
        QFETCH(QString, protection);
        {
            Database db;
            QVERIFY(db.open(path_, nullptr));
            QVERIFY(db.execute("insert into mot (mot) values ('chat')", nullptr));
            QVERIFY(db.execute("insert into mot (mot) values ('abri')", nullptr));
            // Declared after db, so it is destroyed first and no query outlives its connection.
            // Closing the last handle then folds the WAL into the main file, where the read-only
            // opening finds both words.
            QSqlQuery q(db.connection());
            QVERIFY(q.exec("pragma journal_mode") && q.next());
            QCOMPARE(q.value(0).toString(), QString("wal"));
        }
        // Root ignores permissions: the folder is made immutable, or mounted
        // again read-only elsewhere.
        QString folder = dir_->path();
        QTemporaryDir mountPoint;
        // The destructor undoes the protection on each way out, including the early returns inside
        // QVERIFY and QSKIP. Declared after mountPoint, it unmounts before that folder is removed;
        // declared before db and view, it runs once they have closed their files.
        struct Undo
        {
            QStringList command;
            ~Undo()
            {
                if (!command.isEmpty())
                    QProcess::execute(command.first(), command.mid(1));
            }
        } undo;
        if (protection == "chattr") {
            if (QProcess::execute("chattr", {"+i", folder}) != 0)
                QSKIP("chattr +i needs root on a file system that supports it");
            undo.command = QStringList{"chattr", "-i", folder};
        } else {
            if (QProcess::execute("mount", {"--bind", folder, mountPoint.path()}) != 0)
                QSKIP("mount --bind needs root");
            // Set before the remount is tried, so a refused remount still leads to an unmount.
            undo.command = QStringList{"umount", mountPoint.path()};
            if (QProcess::execute("mount", {"-o", "remount,bind,ro", mountPoint.path()}) != 0)
                QSKIP("read-only remount refused");
            folder = mountPoint.path();
        }
        const QString path = folder + "/tvmot.db";
        const QStringList before = QDir(folder).entryList(QDir::Files);

        QString error;
        QVERIFY2(validateDatabaseFile(path, &error), qPrintable(error));
        Database db;
        QVERIFY2(db.open(path, &error), qPrintable(error));
        QVERIFY(db.isReadOnly());
        QVERIFY(!db.execute("insert into mot (mot) values ('x')", &error));
        QVERIFY2(error.contains("lecture seule"), qPrintable(error));

        BoundView view;
        view.setDatabase(path);
        view.setRecordSource(wordTableQuery("mot"));
        QVERIFY2(view.refresh(&error), qPrintable(error));
        QCOMPARE(view.recordCount(), 2);
        // "abri" was inserted after "chat", so finding it first shows that the query sorts the
        // words and that refresh stops on the first row.
        QCOMPARE(view.value("mot"), QString("abri"));
        QVERIFY(view.isReadOnly());
        QVERIFY(!view.deleteCurrent(&error));
        QCOMPARE(error, unchangeableTableText());
        QVERIFY(!view.addNew("x", &error));
        QVERIFY(!view.setValue("mot", "x", &error));
        QCOMPARE(error, unchangeableTableText());
        QCOMPARE(view.recordCount(), 2);
        view.close();
        db.close();
        // Compared once both the view and the handle are closed: reading must leave no side files
        // in the folder.
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    }

    void connectionsAreSeparate()
    {
        // Two handles on one file, each closed on its own.
        auto first = std::make_unique<Database>();
        Database second;
        QVERIFY(first->open(path_, nullptr));
        QVERIFY(second.open(path_, nullptr));
        QVERIFY(first->connection().connectionName() != second.connection().connectionName());
        first.reset();
        QVERIFY(second.isOpen());
        QVERIFY(second.execute("insert into mot (mot) values ('x')", nullptr));
        second.close();
        QVERIFY(!second.isOpen());
        // Closing a handle that is already closed must be harmless.
        second.close();
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
