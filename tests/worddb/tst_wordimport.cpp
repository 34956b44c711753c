/*
 * Checks the import of a word file into the table mot, from the splitting of lines to the final
 * counts. importWords() saves the view, reads the file, adds its words and removes blank and
 * repeated rows, then shows the number of rows before and after. Since it returns nothing to the
 * tests, they judge it by the recorded messages, the host calls, the backup and the table. When a
 * step fails, the last message gives the reason and the table must be as it was.
 */
#include "worddb/toolsfixture.h"
#include "worddb/wordexport.h"
#include "worddb/wordimport.h"

#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

namespace {

const QString kBackupNotice = "Avant l'import je fait une sauvegarde au cas ou !";
const QString kPrepare = "placez ou éditez dans le repertoire de Tavelin/import un fichier nomé "
                         "mot.txt (un mot par ligne)";

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // qFatal() ends the whole run. A QVERIFY in this helper would merely return from it, and the
    // test would go on without its file.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

class TestWordImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("crlf") << "chat\r\nchien\r\n" << QStringList{"chat", "chien"};
        // A line end closes a line and does not open another, so this row and the one above give
        // the same two words.
        QTest::newRow("no final line end") << "chat\r\nchien" << QStringList{"chat", "chien"};
        QTest::newRow("lf") << "chat\nchien\n" << QStringList{"chat", "chien"};
        QTest::newRow("cr") << "chat\rchien\r" << QStringList{"chat", "chien"};
        QTest::newRow("mixed") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
        // The line ends are CRLF, CRLF and LF. The last two each close an empty line, so two empty
        // words stand between a and b.
        QTest::newRow("empty lines") << "a\r\n\r\n\nb" << QStringList{"a", "", "", "b"};
        // The first CR has no LF after it and ends a by itself. The CR and LF that follow are one
        // line end and close an empty line.
        QTest::newRow("cr then crlf") << "a\r\r\nb" << QStringList{"a", "", "b"};
        QTest::newRow("lf cr is two ends") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("blanks stay") << " a \r\n \t" << QStringList{" a ", " \t"};
    }

    // Splitting neither trims nor drops anything. Empty lines and lines of spaces are dealt with
    // later, by the import.
    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(splitImportLines(text), words);
    }

    // importmot1 on one file into table mot holding avion and chat.
    void import_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<int>("after");
        const QStringList start{"avion", "chat"};
        QTest::newRow("crlf") << QByteArray("bus\r\nzoo\r\n") << start + QStringList{"bus", "zoo"}
                              << 4;
        QTest::newRow("no final line end")
            << QByteArray("bus\r\nzoo") << start + QStringList{"bus", "zoo"} << 4;
        QTest::newRow("lf") << QByteArray("bus\nzoo\n") << start + QStringList{"bus", "zoo"} << 4;
        QTest::newRow("cr") << QByteArray("bus\rzoo") << start + QStringList{"bus", "zoo"} << 4;
        // The lines are empty, bus, three spaces, empty, and a tab between two spaces. Empty lines
        // and lines of spaces go, but the tab makes the last one a word, so 2 + 2 = 4 rows remain.
        QTest::newRow("empty lines and blanks removed")
            << QByteArray("\r\nbus\r\n   \r\n\n \t \r\n") << start + QStringList{"bus", " \t "}
            << 4;
        QTest::newRow("only line ends") << QByteArray("\r\n\n\r\r\n") << start << 2;
        QTest::newRow("empty file") << QByteArray() << start << 2;
        QTest::newRow("utf-8") << QByteArray("élève\r\nœuf\r\n")
                               << start + QStringList{"élève", "œuf"} << 4;
        // The bytes EF BB BF are the UTF-8 byte order mark. Left in, they would become part of the
        // first word.
        QTest::newRow("utf-8 with bom") << QByteArray("\xef\xbb\xbf"
                                                      "élève\r\n")
                                        << start + QStringList{"élève"} << 3;
        // E9 followed by l is not valid UTF-8, so the file must be read as Windows-1252, where E9
        // is é, E8 is è and 9C is œ.
        QTest::newRow("windows-1252") << QByteArray("\xe9l\xe8ve\r\n\x9c"
                                                    "uf")
                                      << start + QStringList{"élève", "œuf"} << 4;
        QTest::newRow("existing word") << QByteArray("avion\r\n") << start << 2;
        QTest::newRow("same word with a capital")
            << QByteArray("Avion\r\n") << start + QStringList{"Avion"} << 3;
        // Three times bus adds a single row, 2 + 1 = 3.
        QTest::newRow("repeated in the file")
            << QByteArray("bus\r\nbus\r\nbus") << start + QStringList{"bus"} << 3;
        // Words are compared with their blanks, so neither of these is the avion already in the
        // table.
        QTest::newRow("blanks make another word")
            << QByteArray("avion \r\n avion") << start + QStringList{" avion", "avion "} << 4;
        QTest::newRow("10 000 characters")
            << QByteArray(10000, 'x') << start + QStringList{QString(10000, 'x')} << 3;
    }

    void import()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, table);
        QFETCH(int, after);
        ToolsFixture f({{"mot", {"chat", "avion"}}});
        QVERIFY(f.show("mot"));
        writeFile(f.importFile, file);
        importWords(f.context, "mot");
        // The expected rows are listed in the order they are added, whereas tableWords() gives
        // them sorted.
        std::sort(table.begin(), table.end());
        QCOMPARE(f.tableWords("mot"), table);
        QCOMPARE(f.dialogs.messages,
                 QStringList({kBackupNotice, "cliquez sur 'OK' et Patientez s.v.p. !",
                              "Table sauvegardé sous : " + f.backupPath("mot"), kPrepare,
                              QString("avant import 2 Après import %1").arg(after)}));
        // The backup holds the two words from before the import, in the view's order and not in
        // that of insertion.
        QCOMPARE(f.backupBytes("mot"), QByteArray("avion\r\nchat\r\n"));
        QCOMPARE(f.view.recordCount(), after);
        // Just the last two calls are compared, so whatever the host was asked earlier does not
        // matter here.
        QCOMPARE(f.host.calls.mid(f.host.calls.size() - 2),
                 QStringList({"setViewCaption " + QString::number(after), "showBanner"}));
    }

    // The table's own blank and repeated rows go with the import, in the
    // same transaction; words equal but for letter case both stay.
    void wholeTableCleanedUp_data()
    {
        QTest::addColumn<QStringList>("table");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("after");
        // From the 8 rows the two blank ones, one chat and two zoo go, while Chat stays, which
        // leaves 3. The file's chat is already there and bus is new, so the end is 4.
        QTest::newRow("blanks and repeats")
            << QStringList{"chat", "", "  ", "chat", "Chat", "zoo", "zoo", "zoo"}
            << QByteArray("chat\r\nbus\r\n") << QStringList{"Chat", "bus", "chat", "zoo"};
        QTest::newRow("accents kept apart")
            << QStringList{"élève", "eleve", "élève"} << QByteArray("élève\r\nélevé")
            << QStringList{"eleve", "élevé", "élève"};
        QTest::newRow("nothing new") << QStringList{"a", "a"} << QByteArray("a\r\n  \r\n")
                                     << QStringList{"a"};
    }
    void wholeTableCleanedUp()
    {
        QFETCH(QStringList, table);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, after);
        ToolsFixture f({{"mot", table}});
        QVERIFY(f.show("mot"));
        writeFile(f.importFile, file);
        importWords(f.context, "mot");
        QCOMPARE(f.tableWords("mot"), after);
        QCOMPARE(f.view.recordCount(), after.size());
        // The first number counts the rows before any cleaning, blanks and repeats included.
        QCOMPARE(f.dialogs.messages.last(),
                 QString("avant import %1 Après import %2").arg(table.size()).arg(after.size()));
    }

    // The rows go to the table; the counts and the clean-ups see the view.
    void filteredView()
    {
        ToolsFixture f({{"mot", {"abc", "zed", "bus"}}});
        QVERIFY(f.show("mot", "mot like 'ab*'"));
        writeFile(f.importFile, "abc\r\nzed\r\nabd\r\n\r\n");
        importWords(f.context, "mot");
        // The view first shows abc alone, hence 1. The four lines are added, then the second abc
        // goes because the view shows it, while the second zed and the empty row lie outside the
        // filter and stay. The view ends with abc and abd, hence 2.
        QCOMPARE(f.tableWords("mot"), QStringList({"", "abc", "abd", "bus", "zed", "zed"}));
        QCOMPARE(f.dialogs.messages.last(), QString("avant import 1 Après import 2"));
        // The backup follows the view as well: zed and bus are not in it.
        QCOMPARE(f.backupBytes("mot"), QByteArray("abc\r\n"));
    }

    // A missing file is created empty, after the backup; nothing is added.
    void missingFile()
    {
        ToolsFixture f(TableWords{{"mot", {"chat"}}});
        QVERIFY(f.show("mot"));
        importWords(f.context, "mot");
        QCOMPARE(f.dialogs.messages.last(), QString("avant import 1 Après import 1"));
        QVERIFY(QFileInfo(f.backupPath("mot")).isFile());
        QCOMPARE(QFileInfo(f.importFile).size(), 0);
        QCOMPARE(f.tableWords("mot"), QStringList{"chat"});
    }

    // Files that are not word lists: a message naming the file, nothing added,
    // the file left as it was.
    void refusedFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("binary") << "binary"
                                << "n'est pas un fichier texte";
        QTest::newRow("50 MB") << "big"
                               << "est trop gros (50 Mo) : un import est limité à 16 Mo";
        QTest::newRow("a folder") << "folder"
                                  << "c'est un dossier";
    }

    void refusedFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        ToolsFixture f(TableWords{{"mot", {"chat"}}});
        QVERIFY(f.show("mot"));
        if (kind == "binary") {
            // The length is given because the zero byte would otherwise end the string: 7 bytes
            // for the first line, 3 control bytes and 2 for the line end make 12.
            writeFile(f.importFile, QByteArray("chien\r\n\x00\x01\x02\r\n", 12));
        } else if (kind == "big") {
            writeFile(f.importFile, "chien\r\n");
            QFile big(f.importFile);
            // 50 << 20 is 52428800 bytes, which the message gives as 50 Mo, one Mo being 1048576
            // bytes. Growing the file with resize() spares writing that much data.
            QVERIFY(big.resize(50 << 20));
        } else {
            QDir().mkpath(f.importFile);
        }
        const qint64 size = QFileInfo(f.importFile).size();
        importWords(f.context, "mot");
        const QString shown = f.dialogs.messages.last();
        QVERIFY2(shown.contains("« " + f.importFile + " »"), qPrintable(shown));
        QVERIFY2(shown.contains(message), qPrintable(shown));
        QVERIFY(shown.endsWith("Rien n'a été importé."));
        QCOMPARE(f.tableWords("mot"), QStringList{"chat"});
        QCOMPARE(QFileInfo(f.importFile).size(), size);
    }

    // The backup cannot be written: the import stops before reading mot.txt.
    void backupFails()
    {
        ToolsFixture f(TableWords{{"mot", {"chat"}}});
        QVERIFY(f.show("mot"));
        writeFile(f.importFile, "chien\r\n");
        f.blockBackup("mot");
        importWords(f.context, "mot");
        // These are the backup notice, the request to wait and the failure. The request to prepare
        // mot.txt is not reached.
        QCOMPARE(f.dialogs.messages.size(), 3);
        QVERIFY(f.dialogs.messages.last().startsWith("Impossible d'écrire la sauvegarde « " +
                                                     f.backupPath("mot") + " »"));
        QVERIFY(f.dialogs.messages.last().endsWith("Rien n'a été importé."));
        QCOMPARE(f.tableWords("mot"), QStringList{"chat"});
        QVERIFY(f.host.calls.isEmpty());
    }

    // Another program writes the database: after the engine's wait, a
    // message, and not one word is added.
    void lockedDatabase()
    {
        ToolsFixture f(TableWords{{"mot", {"chat"}}});
        QVERIFY(f.show("mot"));
        writeFile(f.importFile, "chien\r\nzoo\r\n");
        Database other;
        QVERIFY(other.open(f.databaseFile, nullptr));
        QVERIFY(other.execute("begin immediate", nullptr));
        QVERIFY(other.execute("insert into mot (mot) values ('autre')", nullptr));
        importWords(f.context, "mot");
        // The lock was held for the whole of importWords(). The word autre was never committed, so
        // it cannot appear in the table read below.
        QVERIFY(other.execute("rollback", nullptr));
        const QString shown = f.dialogs.messages.last();
        QVERIFY2(shown.contains("la base de données est occupée"),
                 qPrintable(shown));
        QVERIFY(shown.endsWith("Rien n'a été importé."));
        QCOMPARE(f.tableWords("mot"), QStringList{"chat"});
    }

    // A database file the user may only read (meaningless for root).
    void readOnlyDatabase()
    {
        if (geteuid() == 0)
            QSKIP("root writes everywhere");
        ToolsFixture f(TableWords{{"mot", {"chat"}}});
        writeFile(f.importFile, "chien\r\n");
        // The permissions change before show() opens the view, so its connection meets a read-only
        // file from the start. The fixture has already filled the table by then.
        QFile::setPermissions(f.databaseFile, QFile::ReadOwner);
        QVERIFY(f.show("mot"));
        importWords(f.context, "mot");
        const QString shown = f.dialogs.messages.last();
        QVERIFY2(shown.contains("la base de données est en lecture seule"), qPrintable(shown));
        QCOMPARE(f.tableWords("mot"), QStringList{"chat"});
    }

    // The clean-ups report their work, to its end, for a progress dialog
    // (a filtered view: every row is added, then cleaned up).
    void progressReachesTheEnd()
    {
        ToolsFixture f(TableWords{{"mot", {"chat"}}});
        QVERIFY(f.show("mot", "mot like '*'"));
        QStringList words;
        // With the table's own row and these 5000, the clean-up meets 5001 rows equal to chat and
        // must leave one.
        for (int i = 0; i < 5000; ++i)
            words << "chat";
        writeFile(f.importFile, words.join("\r\n").toUtf8());
        importWords(f.context, "mot");
        // Both numbers of the last report must be equal, 5000 of 5000, or a progress dialog would
        // stop short of its end.
        QCOMPARE(f.host.lastProgress, std::make_pair(qint64(5000), qint64(5000)));
        QCOMPARE(f.tableWords("mot"), QStringList{"chat"});
    }
};

QTEST_GUILESS_MAIN(TestWordImport)
#include "tst_wordimport.moc"
