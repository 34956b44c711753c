/*
 * Checks how a view is saved as a text file, first in its parts and then as a whole.
 * exportFileName() makes the name from table and time, exportFileBytes() turns the words into
 * bytes, and writeExportFile() puts them on disk under a free name. exportCurrentView() does the
 * whole job on the view as it is filtered and reports by messages and an ExportResult. The fixture
 * fixes the time, so the expected file names are known beforehand.
 */
#include "worddb/database.h"
#include "worddb/toolsfixture.h"
#include "worddb/wordexport.h"

#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

class TestWordExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The name is the table name followed by day, month, hour, minute and second: 17 February at
    // 14:30:52 gives 17-02_143052. The year is not part of it.
    void fileName_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("name");
        const QDateTime feb(QDate(2024, 2, 17), QTime(14, 30, 52));
        QTest::newRow("afternoon") << "mot" << feb << "mot17-02_143052.txt";
        QTest::newRow("leading zeros")
            << "mot" << QDateTime(QDate(2024, 3, 3), QTime(9, 5, 7)) << "mot03-03_090507.txt";
        QTest::newRow("midnight") << "mot" << QDateTime(QDate(2024, 12, 31), QTime(0, 0, 0))
                                  << "mot31-12_000000.txt";
        QTest::newRow("accents and quotes")
            << "élève \"A\" ]" << feb << "élève \"A\" ]17-02_143052.txt";
        QTest::newRow("inner dots") << "a..b" << feb << "a..b17-02_143052.txt";
        // One underscore replaces each refused character: the two leading dots, the slash after
        // them, the slash after a and the backslash give ___a_b_c. Dots inside a name, as in a..b,
        // stay.
        QTest::newRow("separators") << "../a/b\\c" << feb << "___a_b_c17-02_143052.txt";
        QTest::newRow("dot dot") << ".." << feb << "__17-02_143052.txt";
        QTest::newRow("control") << "a\tb\x7f" << feb << "a_b_17-02_143052.txt";
        // A high surrogate without its partner has no UTF-8 form and is replaced. The emoji of the
        // next row is a complete pair and stays.
        QTest::newRow("broken utf-16")
            << QString("a") + QChar(0xD800) << feb << "a_17-02_143052.txt";
        QTest::newRow("emoji kept") << QString::fromUtf8("a\xF0\x9F\x93\xBB") << feb
                                    << QString::fromUtf8("a\xF0\x9F\x93\xBB") + "17-02_143052.txt";
    }

    void fileName()
    {
        QFETCH(QString, table);
        QFETCH(QDateTime, when);
        QFETCH(QString, name);
        QCOMPARE(exportFileName(table, when), name);
    }

    // A long name is cut so that the file system takes the file, the date kept.
    void longNameFits_data()
    {
        QTest::addColumn<QString>("table");
        // The limit counts bytes, not characters: the three rows make 300, 600 and 600 bytes, at
        // one, two and four bytes a character.
        QTest::newRow("300 letters") << QString(300, 'a');
        QTest::newRow("300 accented letters") << QString(300, QChar(0xE9));
        QTest::newRow("150 emoji") << QString::fromUtf8("\xF0\x9F\x93\xBB").repeated(150);
    }

    void longNameFits()
    {
        QFETCH(QString, table);
        const QString name = exportFileName(table, ToolsFixture::fixedTime());
        QVERIFY(name.toUtf8().size() <= 255);
        QVERIFY(name.endsWith("17-02_143052.txt"));
        // The ending 17-02_143052.txt has 16 characters of one byte each, so at most 239 bytes
        // remain for the table name. For é that means no more than 119 letters, or 238 bytes.
        QVERIFY(table.startsWith(name.chopped(16)));
        // U+FFFD would betray a cut through the middle of a character.
        QVERIFY(!name.contains(QChar(0xFFFD)));
        QTemporaryDir dir;
        QVERIFY(writeExportFile(dir.path(), name, "x\r\n").ok());
    }

    void bytes_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("none") << QStringList() << QByteArray();
        QTest::newRow("crlf after each")
            << QStringList{"chat", "chien"} << QByteArray("chat\r\nchien\r\n");
        // Spaces go from both ends, while the inner space and the tab stay. In Windows-1252 à is
        // the single byte E0.
        QTest::newRow("outer blanks removed, tab kept")
            << QStringList{"  à vous ", "\tb"} << QByteArray("\xe0 vous\r\n\tb\r\n");
        QTest::newRow("absent word") << QStringList{QString(), "a"} << QByteArray("\r\na\r\n");
        QTest::newRow("windows-1252 signs") << QStringList{"œuf", "5€"}
                                            << QByteArray("\x9c"
                                                          "uf\r\n5\x80\r\n");
        // The expected bytes are written as two literals because a hex escape takes in the hex
        // digits that follow it: the a would otherwise become part of the number.
        QTest::newRow("bytes Windows-1252 leaves free stand for themselves")
            << QStringList{QString(QChar(0x81)) + "a"} << QByteArray("\x81"
                                                              "a\r\n");
        // An emoji has no byte in Windows-1252, so the file is UTF-8, and no byte order mark is
        // written before the a.
        QTest::newRow("beyond the first plane")
            << QStringList{"a", QString::fromUtf8("\xf0\x9f\x98\x80")}
            << QByteArray("a\r\n\xf0\x9f\x98\x80\r\n");
        // One character beyond Windows-1252 turns the whole file into UTF-8.
        QTest::newRow("beyond windows-1252")
            << QStringList{"été", "Łódź"} << QString("été\r\nŁódź\r\n").toUtf8();
    }

    void bytes()
    {
        QFETCH(QStringList, words);
        QFETCH(QByteArray, bytes);
        QCOMPARE(exportFileBytes(words), bytes);
    }

    // The view as it is shown: a filter in force, an empty view, the messages.
    void currentView_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("bytes");
        // Chat stands beside chat and after abus, so the view's order looks at the letters before
        // their case. Sorted by bytes, Chat would come first.
        QTest::newRow("whole table")
            << QString() << QByteArray("abri\r\nabus\r\nChat\r\nchat\r\nzoo\r\n");
        QTest::newRow("filtered") << "mot like 'ab*'" << QByteArray("abri\r\nabus\r\n");
        QTest::newRow("empty view") << "mot like 'q*'" << QByteArray();
    }

    void currentView()
    {
        QFETCH(QString, filter);
        QFETCH(QByteArray, bytes);
        ToolsFixture f({{"mot", {"zoo", "chat", "abus", "Chat", "abri"}}});
        QVERIFY(f.show("mot", filter));
        QVERIFY(!QFileInfo::exists(f.exportFolder)); // created by the export
        const worddb::ExportResult r = exportCurrentView(f.context, "mot");
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.path, f.backupPath("mot"));
        QCOMPARE(f.backupBytes("mot"), bytes);
        QCOMPARE(f.dialogs.messages,
                 QStringList({"cliquez sur 'OK' et Patientez s.v.p. !",
                              "Table sauvegardé sous : " + f.backupPath("mot")}));
        // Exactly one file is expected, so no temporary file may stay behind.
        QCOMPARE(QDir(f.exportFolder).entryList(QDir::Files), QStringList{"mot17-02_143052.txt"});
    }

    // Bytes the engine holds that are not UTF-8 are written as U+FFFD, and
    // the file is then UTF-8.
    void wordThatIsNotUtf8()
    {
        // The table starts empty and gets its row through SQL, because a QString could not carry
        // these raw bytes.
        ToolsFixture f(TableWords{{"mot", QStringList()}});
        {
            Database db;
            QVERIFY(db.open(f.databaseFile, nullptr));
            QVERIFY(db.execute("insert into mot (mot) values (cast(x'e962ff' as text))", nullptr));
        }
        QVERIFY(f.show("mot"));
        QVERIFY(exportCurrentView(f.context, "mot").ok());
        // E9 opens a three-byte sequence in UTF-8, but 62, the letter b, cannot continue it, and
        // FF never occurs in UTF-8. So E9 and FF each become U+FFFD and b stays.
        QCOMPARE(f.backupBytes("mot"), QString("\uFFFDb\uFFFD\r\n").toUtf8());
    }

    // A backup never replaces another file: backups made within one second
    // (an emptying, then an import) each keep their own.
    void neverReplacesAnotherFile()
    {
        QTemporaryDir dir;
        QFile old(dir.filePath("mot17-02_143052.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'x'));
        old.close();
        QVERIFY(QDir().mkdir(dir.filePath("mot17-02_143052-3.txt"))); // in the way too
        const worddb::ExportResult second = writeExportFile(dir.path(), "mot17-02_143052.txt", "a\r\n");
        // By now the plain name and -2 are files and -3 is a folder, so this third backup gets -4.
        const worddb::ExportResult third = writeExportFile(dir.path(), "mot17-02_143052.txt", "");
        QVERIFY2(second.ok() && third.ok(), qPrintable(second.error + third.error));
        QCOMPARE(second.path, dir.filePath("mot17-02_143052-2.txt"));
        QCOMPARE(third.path, dir.filePath("mot17-02_143052-4.txt"));
        const std::pair<const char*, QByteArray> expected[] = {
            {"mot17-02_143052.txt", QByteArray(1000, 'x')},
            {"mot17-02_143052-2.txt", "a\r\n"},
            {"mot17-02_143052-4.txt", ""}};
        for (const auto& [name, bytes] : expected) {
            QFile back(dir.filePath(name));
            QVERIFY(back.open(QIODevice::ReadOnly));
            QCOMPARE(back.readAll(), bytes);
        }
    }

    // Two backups of the view in the same second, as "Vider" then "Importer"
    // make them: the first, which holds the words, is not overwritten by the second.
    void twoBackupsInOneSecond()
    {
        ToolsFixture f({{"mot", {"chat", "chien"}}});
        QVERIFY(f.show("mot"));
        const worddb::ExportResult first = exportCurrentView(f.context, "mot");
        // This filter matches no word, so the second backup is empty and would wipe out the saved
        // words if it took the path of the first.
        QVERIFY(f.show("mot", "mot = 'aucun'"));
        const worddb::ExportResult second = exportCurrentView(f.context, "mot");
        QVERIFY(first.ok() && second.ok());
        QVERIFY(first.path != second.path);
        QCOMPARE(f.backupBytes("mot"), QByteArray("chat\r\nchien\r\n"));
        QCOMPARE(QDir(f.exportFolder).entryList(QDir::Files).size(), 2);
    }

    // A backup that cannot be written says which file and why, and leaves no file.
    void failure_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder in the way") << "folder"
                                           << "un dossier porte déjà ce nom";
        QTest::newRow("import is a file") << "file"
                                          << "n'est pas un dossier";
    }

    void failure()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, reason);
        ToolsFixture f(TableWords{{"mot", {"chat"}}});
        QVERIFY(f.show("mot"));
        if (blocker == "folder") {
            f.blockBackup("mot");
        } else {
            // A plain file named import stands where the export needs a folder. The handle closes
            // at the end of this block and the file stays on disk.
            QFile file(f.dir.filePath("import"));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const worddb::ExportResult r = exportCurrentView(f.context, "mot", "Rien n'a été fait.");
        QVERIFY(!r.ok());
        // The request to wait comes first, then the error in place of the success message.
        QCOMPARE(f.dialogs.messages.size(), 2);
        const QString shown = f.dialogs.messages.last();
        QVERIFY2(
            shown.startsWith("Impossible d'écrire la sauvegarde « " + f.backupPath("mot") + " »"),
            qPrintable(shown));
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        QVERIFY(shown.endsWith(". Rien n'a été fait."));
        // The test is isFile() and not exists(), because in the first case a folder does stand at
        // that path.
        QVERIFY(!QFileInfo(f.backupPath("mot")).isFile());
    }

    // Without write permission on the folder (meaningless for root).
    void folderNotWritable()
    {
        if (geteuid() == 0)
            QSKIP("root writes everywhere");
        ToolsFixture f(TableWords{{"mot", {"chat"}}});
        QVERIFY(f.show("mot"));
        QDir().mkpath(f.exportFolder);
        QFile::setPermissions(f.exportFolder, QFile::ReadOwner | QFile::ExeOwner);
        const worddb::ExportResult r = exportCurrentView(f.context, "mot");
        // Write permission comes back before the checks: a failing QVERIFY leaves the function at
        // once, and the folder would stay read-only.
        QFile::setPermissions(f.exportFolder,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(f.backupPath("mot")), qPrintable(r.error));
        QVERIFY(QDir(f.exportFolder).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWordExport)
#include "tst_wordexport.moc"
