/*
 * Checks the three operations on whole tables: createTable(), emptyCurrentView() and
 * deleteCurrentTable(). ToolsFixture supplies a database with the given tables, a view, a queue of
 * answers for the input dialog, and records of the messages shown and of the calls made to the
 * host. A test prepares the view with show(), runs one operation, then compares messages, host
 * calls, backup bytes and table content. The two destructive operations must write a backup first
 * and give up if that fails.
 */
#include "worddb/tablemanagement.h"
#include "worddb/toolsfixture.h"
#include "worddb/wordexport.h"

#include <QFileInfo>
#include <QtTest>

namespace {

// These texts are compared in full with the messages the fixture records, so they must match the
// program's own letter for letter.
const QString kBackupFirst = "Avant la bétise je vous fait une exportation !";
const QString kWait = "cliquez sur 'OK' et Patientez s.v.p. !";

} // namespace

class TestTableManagement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void create_data()
    {
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("created");
        QTest::addColumn<QStringList>("messages");
        const QStringList refused{"erreur de creation de table"};
        // A cancelled dialog gives an optional without a value, an accepted empty field gives an
        // empty string. Both end without a message, unlike a name that is refused.
        QTest::newRow("cancelled") << std::optional<QString>() << false << QStringList();
        QTest::newRow("empty") << std::optional<QString>("") << false << QStringList();
        QTest::newRow("mot") << std::optional<QString>("mot") << false << refused;
        QTest::newRow("ref") << std::optional<QString>("ref") << false << refused;
        // SQLite ignores letter case in table names, so MOT would be the existing mot.
        QTest::newRow("other letter case") << std::optional<QString>("MOT") << false << refused;
        QTest::newRow("existing") << std::optional<QString>("verbes") << false << refused;
        // SQLite keeps names that begin with sqlite_ for itself.
        QTest::newRow("engine's own") << std::optional<QString>("sqlite_x") << false << refused;
        QTest::newRow("control character") << std::optional<QString>("a\nb") << false << refused;
        QTest::newRow("new") << std::optional<QString>("neuve") << true << QStringList();
        QTest::newRow("brackets and quotes")
            << std::optional<QString>("a]b\"c'[") << true << QStringList();
        QTest::newRow("path") << std::optional<QString>("../x/..") << true << QStringList();
        // 300 times é makes 600 bytes in UTF-8, which a table name may have but which is beyond
        // the 255 bytes usual for a file name. The backup made in create() has to shorten it.
        QTest::newRow("300 characters")
            << std::optional<QString>(QString(300, QChar(0xE9))) << true << QStringList();
    }

    // A new table is listed, chosen and opened in the grid; it takes words
    // and its backup stays in the export folder.
    void create()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, created);
        QFETCH(QStringList, messages);
        ToolsFixture f({{"mot", {"chat"}}, {"verbes", {"aller"}}});
        f.dialogs.inputs.enqueue(answer);
        QCOMPARE(createTable(f.context), created);
        QCOMPARE(f.dialogs.prompts, QStringList{"donnez moi le nom de cette nouvelle table ?"});
        QCOMPARE(f.dialogs.messages, messages);
        QCOMPARE(f.tableWords("mot"), QStringList{"chat"});
        QCOMPARE(f.tableWords("verbes"), QStringList{"aller"});
        // Without a new table there is nothing to list, choose or open, so the host must not be
        // called.
        if (!created) {
            QVERIFY(f.host.calls.isEmpty());
            return;
        }
        const QString name = *answer;
        // The order counts: the new name has to be in the list before it can be chosen, and chosen
        // before the grid opens on it.
        QCOMPARE(f.host.calls, QStringList({"reloadTables", "chooseTable " + name, "openGrid"}));
        QCOMPARE(f.tableWords(name), QStringList());
        QVERIFY(f.show(name));
        QVERIFY(f.view.addNew("mot nouveau"));
        const worddb::ExportResult backup = exportCurrentView(f.context, name);
        QVERIFY2(backup.ok(), qPrintable(backup.error));
        // With a table named ../x/.. the path would leave the folder if the separators reached the
        // file name unchanged.
        QCOMPARE(QFileInfo(backup.path).absolutePath() + "/",
                 QDir(f.exportFolder).absolutePath() + "/");
        QCOMPARE(QDir(f.exportFolder).entryList(QDir::Files).size(), 1);
    }

    // Vider: backup of the view, then only its rows go.
    void empty_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("backup");
        QTest::addColumn<QStringList>("left");
        const QStringList words{"abri", "abus", "chat", "zoo"};
        QTest::newRow("whole table")
            << QString() << QByteArray("abri\r\nabus\r\nchat\r\nzoo\r\n") << QStringList();
        QTest::newRow("filtered") << "mot like 'ab*'" << QByteArray("abri\r\nabus\r\n")
                                  << QStringList{"chat", "zoo"};
        // No row is shown, so the backup has zero bytes and the table keeps its four words. The
        // operation still counts as done.
        QTest::newRow("empty view") << "mot like 'q*'" << QByteArray() << words;
    }

    void empty()
    {
        QFETCH(QString, filter);
        QFETCH(QByteArray, backup);
        QFETCH(QStringList, left);
        ToolsFixture f({{"mot", {"zoo", "abus", "chat", "abri"}}});
        QVERIFY(f.show("mot", filter));
        QVERIFY(emptyCurrentView(f.context, "mot"));
        QCOMPARE(f.dialogs.messages,
                 QStringList({kBackupFirst, kWait, "Table sauvegardé sous : " + f.backupPath("mot"),
                              "La Table est maintenant vide"}));
        QCOMPARE(f.backupBytes("mot"), backup);
        QCOMPARE(f.tableWords("mot"), left);
        // Zero in the filtered case too: chat and zoo remain in the table, but the filter still
        // hides them.
        QCOMPARE(f.view.recordCount(), 0);
        QCOMPARE(f.host.calls, QStringList{"showBanner"});
    }

    // The backup holds the whole table, even when a filter narrows the view.
    void deleteTable_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("whole table") << QString();
        QTest::newRow("filtered") << "mot like 'a*'";
        QTest::newRow("filter matching nothing") << "mot like 'q*'";
    }

    void deleteTable()
    {
        QFETCH(QString, filter);
        ToolsFixture f({{"mot", {"chat"}}, {"verbes", {"venir", "aller"}}});
        QVERIFY(f.show("verbes", filter));
        QCOMPARE(deleteCurrentTable(f.context, "verbes"), TableDeletion::Deleted);
        QCOMPARE(
            f.dialogs.messages,
            QStringList({kBackupFirst, kWait, "Table sauvegardé sous : " + f.backupPath("verbes"),
                         "La Table est Supprimée"}));
        // The filter mot like 'a*' would show aller alone, yet both words must be here, because
        // the whole table is about to go.
        QCOMPARE(f.backupBytes("verbes"), QByteArray("aller\r\nvenir\r\n"));
        // <absent> is the fixture's mark for a table that does not exist, as opposed to the empty
        // list of a table without rows.
        QCOMPARE(f.tableWords("verbes"), QStringList{"<absent>"});
        QCOMPARE(f.tableWords("mot"), QStringList{"chat"});
        // chooseTable stores "mot" as the last table, after the message.
        QCOMPARE(f.host.calls,
                 QStringList({"reloadTables", "showUnfilteredTable mot", "chooseTable mot"}));
    }

    // After a deletion the program goes back to the table mot, so mot itself must stay. The
    // refusal comes before the backup: no message appears and the export folder is not even
    // created.
    void deleteMotDoesNothing()
    {
        ToolsFixture f(TableWords{{"mot", {"chat"}}});
        QVERIFY(f.show("mot"));
        QCOMPARE(deleteCurrentTable(f.context, "mot"), TableDeletion::NotAllowed);
        QVERIFY(f.dialogs.messages.isEmpty());
        QVERIFY(f.host.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(f.exportFolder));
        QCOMPARE(f.tableWords("mot"), QStringList{"chat"});
    }

    // A backup that cannot be written, or a database another program holds:
    // the operation stops with its message and no word is lost.
    void nothingLost_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("note");
        QTest::newRow("empty, no backup") << "empty"
                                          << "backup"
                                          << "La table n'a pas été vidée.";
        QTest::newRow("delete, no backup") << "delete"
                                           << "backup"
                                           << "La table n'a pas été supprimée.";
        QTest::newRow("empty, locked") << "empty"
                                       << "lock"
                                       << "n'a pas pu être entièrement vidée";
        QTest::newRow("delete, locked") << "delete"
                                        << "lock"
                                        << "n'a pas pu être supprimée";
    }

    void nothingLost()
    {
        QFETCH(QString, operation);
        QFETCH(QString, blocker);
        QFETCH(QString, note);
        ToolsFixture f({{"mot", {"chat"}}, {"verbes", {"venir", "aller"}}});
        QVERIFY(f.show("verbes"));
        // Declared outside the branch, so that the connection and its lock last until the rollback
        // below.
        Database other;
        if (blocker == "backup") {
            f.blockBackup("verbes");
        } else {
            QVERIFY(other.open(f.databaseFile, nullptr));
            // In SQLite, begin immediate takes the write lock at once, and no other connection can
            // write until the transaction ends.
            QVERIFY(other.execute("begin immediate", nullptr));
            QVERIFY(other.execute("insert into mot (mot) values ('autre')", nullptr));
        }
        // Abandoned sets an attempt that failed apart from NotAllowed, the answer for mot.
        if (operation == "empty")
            QVERIFY(!emptyCurrentView(f.context, "verbes"));
        else
            QCOMPARE(deleteCurrentTable(f.context, "verbes"), TableDeletion::Abandoned);
        if (other.isOpen())
            QVERIFY(other.execute("rollback", nullptr));
        const QString shown = f.dialogs.messages.last();
        QVERIFY2(shown.contains(note), qPrintable(shown));
        // The lock stops writing but not reading, so the backup was made before the change failed,
        // and the message must say where it is.
        if (blocker == "lock") {
            QVERIFY2(shown.contains("la base de données est occupée"), qPrintable(shown));
            QVERIFY2(shown.contains(f.backupPath("verbes")), qPrintable(shown));
            QCOMPARE(f.backupBytes("verbes"), QByteArray("aller\r\nvenir\r\n"));
        }
        QCOMPARE(f.tableWords("verbes"), QStringList({"aller", "venir"}));
        QCOMPARE(f.view.recordCount(), 2); // still shown, as before
        QVERIFY(!f.host.calls.contains("reloadTables"));
    }
};

QTEST_GUILESS_MAIN(TestTableManagement)
#include "tst_tablemanagement.moc"
