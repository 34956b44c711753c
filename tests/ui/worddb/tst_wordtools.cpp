// The word tools through the main window: the grid editor, the menu "Table"
// and the maintenance buttons.

#include "ui/common/exercisetextbox.h"
#include "support/immutablefolder.h"
#include "support/window.h"
#include "worddb/toolsfixture.h"
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/rowidmodel.h"
#include "worddb/sqlquote.h"
#include "ui/worddb/gridwindow.h"
#include "ui/worddb/wordtables.h"
#include "ui/worddb/wordtools.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <algorithm>

using Tables = TableWords;

namespace {

// A maintenance button of the word panel, by its documented name.
QPushButton* maintenanceButton(TestWindow& t, const char* name)
{
    // The cast gives null when the control is not a push button; the callers here use the result
    // without a test, so the name must be right.
    return qobject_cast<QPushButton*>(t.w->control(name));
}

} // namespace

// Every test makes its own window and database, starts a tool by its button or menu action, and
// mostly judges the result by the words read back from the database file, not by what the window
// displays.
class TestWordTools : public QObject
{
    Q_OBJECT

    static WordTools& tools(TestWindow& t) { return *t.handlers.tables->tools(); }

    // Opens a table as if picked in the chooser. Setting the text does not start the handler, so
    // it is called here.
    static void choose(TestWindow& t, const QString& table)
    {
        controlOf<QComboBox>(*t.w, "TABLES")->setEditText(table);
        t.handlers.tables->TABLES_Click();
    }

    static QStringList tableWords(TestWindow& t, const QString& table)
    {
        // The leading :: is needed: inside the class the plain name finds this member and hides
        // the fixture's function.
        return ::tableWords(t.paths.DatabaseFile, table);
    }

    static QModelIndex cell(GridWindow* g, int row)
    {
        // Column 0 holds the word. A row equal to the number of stored rows is the new-row line:
        // with two words, cell(g, 2) is where a third is typed.
        return g->grdDataGrid->model()->index(row, 0);
    }

    static void writeImportFile(TestWindow& t, const QByteArray& bytes)
    {
        QFile f(t.paths.ImportFile);
        // A failed QVERIFY leaves this helper but not the test that called it. The file is closed
        // when f goes out of scope, so the bytes are on disk before the import starts.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private Q_SLOTS:
    void gridAddOnAnEmptyTable()
    {
        TestWindow t({{"mot", {"a"}}, {"vide", {}}});
        QVERIFY(t.load());
        choose(t, "vide");
        controlOf<QPushButton>(*t.w, "Command13")->click();
        GridWindow* g = tools(t).grid();
        QVERIFY(g && g->isVisible());
        QCOMPARE(g->windowTitle(), QString("Tavelin Version 3.2.5 Table : vide (0)"));
        // Add stores a row at once, holding a single blank, and moves on to the line below it.
        // That is why the table reads " " before anything has been typed.
        g->cmdAdd->click();
        QCOMPARE(tableWords(t, "vide"), QStringList{" "});
        // The cursor stands on the new-row line, where a word is typed.
        QCOMPARE(g->grdDataGrid->currentIndex().row(), 1);
        QVERIFY(g->grdDataGrid->model()->setData(g->grdDataGrid->currentIndex(), "chat"));
        g->cmdUpdate->click();
        QCOMPARE(tableWords(t, "vide"), (QStringList{" ", "chat"}));
    }

    void gridDeleteOnTheLastRow()
    {
        TestWindow t({{"mot", {"a", "b", "c"}}});
        QVERIFY(t.load());
        t.w->edittablcourante->trigger();
        GridWindow* g = tools(t).grid();
        QVERIFY(g);
        // Row 2 is the last of the three words, and "Record:" counts from 1. After the delete the
        // cursor has to go up to row 1, "Record: 2", and not stay at index 2, which has become the
        // new-row line.
        g->grdDataGrid->setCurrentIndex(cell(g, 2));
        QCOMPARE(g->datPrimaryRS->text(), QString("Record: 3"));
        g->cmdDelete->click();
        QCOMPARE(tableWords(t, "mot"), (QStringList{"a", "b"}));
        QCOMPARE(g->grdDataGrid->currentIndex().row(), 1);
        QCOMPARE(g->datPrimaryRS->text(), QString("Record: 2"));
    }

    // An edit is written when its row is left; closing writes the rest,
    // refreshes the view and gives the main window the short title.
    void gridWritesOnLeavingTheRowAndOnClosing()
    {
        TestWindow t({{"mot", {"a", "b"}}});
        QVERIFY(t.load());
        t.w->fentable->trigger();
        GridWindow* g = tools(t).grid();
        QVERIFY(g);
        QVERIFY(g->grdDataGrid->model()->setData(cell(g, 0), "z"));
        // The model has accepted "z" but the file still has a: the edit waits until the cursor
        // leaves the row.
        QCOMPARE(tableWords(t, "mot"), (QStringList{"a", "b"}));
        g->grdDataGrid->setCurrentIndex(cell(g, 1));
        // The words come back in sorted order, not in row order, so the first row, now "z", is
        // listed after "b".
        QCOMPARE(tableWords(t, "mot"), (QStringList{"b", "z"}));
        QVERIFY(g->grdDataGrid->model()->setData(cell(g, 2), "c"));
        g->cmdClose->click();
        QCOMPARE(tableWords(t, "mot"), (QStringList{"b", "c", "z"}));
        QCOMPARE(t.w->windowTitle(), QString("Tavelin Version 3.2.5 Table : mot (3)"));
        // The window may be destroyed later than the click, from the event loop, so the check is
        // repeated until grid() is null.
        QTRY_VERIFY(!tools(t).grid());
    }

    // A word typed on the new-row line is written when Enter or Tab leaves
    // it, and when the program ends with the word still in its editor.
    void gridWritesTheTypedRow_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Tab") << "tab";
        QTest::newRow("program ends while typing") << "quit";
        // The value is read from both ends: "enter" at the start sends Return, "quit" at the end
        // announces the end of the program. "quit" alone sends no key, so the word is still in the
        // open editor.
        QTest::newRow("program ends after Enter") << "enter, quit";
    }

    void gridWritesTheTypedRow()
    {
        QFETCH(QString, leaving);
        TestWindow t({{"mot", {"a", "b"}}});
        QVERIFY(t.load());
        t.w->fentable->trigger();
        GridWindow* g = tools(t).grid();
        QVERIFY(g);
        QTableView* grid = g->grdDataGrid;
        grid->setCurrentIndex(cell(g, 2));
        QCOMPARE(g->datPrimaryRS->text(), QString("Record: 3"));
        grid->edit(cell(g, 2));
        // The keys must reach the cell's editor itself, which exists only after edit() has opened
        // it.
        QWidget* editor = grid->indexWidget(cell(g, 2));
        QVERIFY(editor);
        QTest::keyClicks(editor, "chat");
        if (leaving.startsWith("enter"))
            QTest::keyClick(editor, Qt::Key_Return);
        else if (leaving == "tab")
            QTest::keyClick(editor, Qt::Key_Tab);
        if (leaving.endsWith("quit")) {
            // Announces the end of the program without ending the test. The signal is called by
            // name because application code may not emit it, and the direct call runs directly
            // connected slots before the words are read below.
            QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
        } else {
            // Leaving the editor can finish in the event loop, so the table is read repeatedly
            // until the word is there.
            QTRY_COMPARE(tableWords(t, "mot"), (QStringList{"a", "b", "chat"}));
            // Enter leaves the cursor on the new-row line below the written
            // row; "Record:" names the row the cursor is on.
            if (leaving == "enter")
                QCOMPARE(grid->currentIndex().row(), 3);
            // Tab is not tied to a particular row here; the label only has to agree with wherever
            // the cursor went.
            QCOMPARE(g->datPrimaryRS->text(),
                     QString("Record: %1").arg(grid->currentIndex().row() + 1));
        }
        QCOMPARE(tableWords(t, "mot"), (QStringList{"a", "b", "chat"}));
    }

    void editReferenceTable()
    {
        TestWindow t;
        QVERIFY(t.load());
        controlOf<QPushButton>(*t.w, "editreftable")->click();
        QVERIFY(MainPF::isShown(t.w->settingsFrame));
        GridWindow* g = tools(t).grid();
        QVERIFY(g);
        // The reference table opens in the same grid as the word tables. Its title is compared
        // with the grid's own count, so the exact number of rows may change as long as it stays
        // above 40.
        QCOMPARE(g->rows().tableName(), QString("ref"));
        QCOMPARE(g->windowTitle(),
                 QString("Tavelin Version 3.2.5 Table : ref (%1)").arg(g->rows().rowCount()));
        QVERIFY(g->rows().rowCount() > 40);
        QCOMPARE(g->rows().columnOf("wav"), 2);
    }

    void createTable_data()
    {
        // An optional without a value stands for a cancelled dialog, which gives no message,
        // unlike a refused name.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("current");
        const QStringList refused{"erreur de creation de table"};
        QTest::newRow("mot") << std::optional<QString>("mot") << refused << "mot";
        QTest::newRow("ref") << std::optional<QString>("ref") << refused << "mot";
        QTest::newRow("existing") << std::optional<QString>("verbes") << refused << "mot";
        QTest::newRow("cancelled") << std::optional<QString>() << QStringList() << "mot";
        QTest::newRow("new") << std::optional<QString>("nouvelle") << QStringList() << "nouvelle";
        // Names that must stay names, in SQL and in the backup's file name.
        QTest::newRow("quote and bracket")
            << std::optional<QString>("a\"b]c") << QStringList() << "a\"b]c";
        QTest::newRow("slash and dots")
            << std::optional<QString>("../x/y") << QStringList() << "../x/y";
        // Longer than the 255 bytes usual file systems allow for a file name, so the backup can't
        // use the table name unchanged.
        QTest::newRow("300 characters")
            << std::optional<QString>(QString(300, 'n')) << QStringList() << QString(300, 'n');
        QTest::newRow("control character") << std::optional<QString>("a\tb") << refused << "mot";
    }
    void createTable()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QStringList, messages);
        QFETCH(QString, current);
        TestWindow t({{"mot", {"a"}}, {"verbes", {"aller"}}});
        QVERIFY(t.load());
        // Clears what start-up may have reported, so the comparison below sees only the messages
        // of the creation.
        t.dialogs.messages.clear();
        t.dialogs.inputs.enqueue(answer);
        t.w->createtable->trigger();
        QCOMPARE(t.dialogs.prompts.last(), QString("donnez moi le nom de cette nouvelle table ?"));
        QCOMPARE(t.dialogs.messages, messages);
        QCOMPARE(t.w->state.currentTable, current);
        // No accepted name is "mot", so this value marks the refused and cancelled rows: no grid
        // opens and the chooser keeps its two entries.
        if (current == "mot") {
            QVERIFY(!tools(t).grid());
            QCOMPARE(controlOf<QComboBox>(*t.w, "TABLES")->count(), 2);
            return;
        }
        QVERIFY(controlOf<QComboBox>(*t.w, "TABLES")->findText(current) >= 0);
        QCOMPARE(t.store->get("défaut", "lasttable"), current);
        QCOMPARE(
            t.w->windowTitle(),
            QString("Tavelin Version 3.2.5, Table : %1 (0),   Utilisateur=défaut").arg(current));
        QVERIFY(tools(t).grid());
        QCOMPARE(tools(t).grid()->windowTitle(),
                 QString("Tavelin Version 3.2.5 Table : %1 (0)").arg(current));
        // The backup of the new table stays in the import folder.
        t.w->exportmot->trigger();
        // Only files directly in the import folder are counted. If "../x/y" were used as a path,
        // the backup would land elsewhere and the count would be 0.
        const QStringList saved = QDir(t.paths.AppFolder + "/import").entryList(QDir::Files);
        QCOMPARE(saved.size(), 1);
        QVERIFY(t.dialogs.messages.last().startsWith(
            "Table sauvegardé sous : " + QDir(t.paths.AppFolder).absolutePath() + "/import/"));
    }

    void maintenanceButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("left");
        // Three times a becomes one, and b, found once, stays.
        QTest::newRow("doublons") << "Command10" << QStringList{"a", "a", "a", "b"}
                                  << QStringList{"a", "b"};
        // Only the word of length 0 goes; a word made of one blank is kept.
        QTest::newRow("blanc") << "Command8" << QStringList{"", " ", "x"} << QStringList{" ", "x"};
        // Each U+00AF becomes è wherever it stands, so a word with two of them gets è twice: the
        // result is "èlève".
        QTest::newRow("correc acc") << "Command9" << QStringList{"tr\u00afs", "\u00afl\u00afve"}
                                    << QStringList{"très", "èlève"};
    }
    void maintenanceButtons()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, words);
        QFETCH(QStringList, left);
        TestWindow t({{"mot", words}});
        QVERIFY(t.load());
        t.dialogs.messages.clear();
        // The Latin-1 bytes live until the end of this statement, long enough for the lookup; the
        // pointer must not be kept.
        auto* b = qobject_cast<QPushButton*>(t.w->control(button.toLatin1().constData()));
        QVERIFY(b);
        b->click();
        QCOMPARE(tableWords(t, "mot"), left);
        QCOMPARE(t.dialogs.messages, QStringList());
        // By the time click() returns, the accent button has to be in place again, also after its
        // own repair, which hides it while running.
        QVERIFY(!maintenanceButton(t, "Command9")->isHidden());
    }

    void ascShowsTheCodeAfterTheCaret_data()
    {
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("messages");
        // In "xAé" caret 1 stands before A, code 65, and caret 2 before é, code 233. At 3 nothing
        // follows, so no message appears.
        QTest::newRow("before A") << 1 << QStringList{"65"};
        QTest::newRow("before é") << 2 << QStringList{"233"};
        QTest::newRow("at the end") << 3 << QStringList();
    }
    void ascShowsTheCodeAfterTheCaret()
    {
        QFETCH(int, caret);
        QFETCH(QStringList, messages);
        TestWindow t;
        QVERIFY(t.load());
        t.w->EXO->setText("xAé");
        // A selection of length 0 only places the caret.
        t.w->EXO->setSelection(caret, 0);
        t.dialogs.messages.clear();
        maintenanceButton(t, "Command7")->click();
        QCOMPARE(t.dialogs.messages, messages);
    }

    // Import files that must not hurt: refused with a message, or imported as
    // the words they hold; the table's words are never lost.
    void badImportFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("added");
        QTest::newRow("50 MB") << QByteArray(50 * 1024 * 1024, 'a') << "est trop gros" << 0;
        // The length 10 is given because the data holds zero bytes, at which a plain C string
        // would end. The literal is split after \x7f since the E that follows would be read as
        // another hex digit.
        QTest::newRow("binary") << QByteArray("\x7f"
                                              "ELF\x02\x01\x00\x00\xff\xfe",
                                              10)
                                << "n'est pas un fichier texte" << 0;
        // Different line ends one after the other make empty lines, not words: the import runs and
        // reports 2 before and 2 after.
        QTest::newRow("only line ends")
            << QByteArray("\r\n\n\r\r\n") << "avant import 2 Après import 2" << 0;
        // Length is no reason to refuse a word: this one is imported whole and the count goes from
        // 2 to 3.
        QTest::newRow("10 000-character word") << QByteArray(10000, 'w') + "\r\n"
                                               << "avant import 2 Après import 3" << 1;
    }
    void badImportFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFETCH(int, added);
        TestWindow t({{"mot", {"chat", "chien"}}});
        QVERIFY(t.load());
        writeImportFile(t, bytes);
        t.dialogs.messages.clear();
        t.w->importmot1->trigger();
        // An import may give more than one message; the outcome is looked for in the last, by a
        // part of its text.
        QVERIFY2(t.dialogs.messages.last().contains(message),
                 qPrintable(t.dialogs.messages.last()));
        const QStringList words = tableWords(t, "mot");
        QCOMPARE(words.size(), 2 + added);
        QVERIFY(words.contains("chat") && words.contains("chien"));
    }

    // A database only readable: every tool says so and changes nothing.
    void readOnlyDatabase()
    {
        TestWindow t({{"mot", {"a", "a", ""}}});
        const QString folder = QFileInfo(t.paths.DatabaseFile).absolutePath();
        // Made before load(), so that the database is opened when its folder can no longer be
        // changed. Where the attribute can't be set the test is skipped, as it would otherwise run
        // on a writable database.
        const ImmutableFolder immutable(folder);
        if (!immutable.made())
            QSKIP("chattr +i needs root on a file system that supports it");
        QVERIFY(t.load());
        QVERIFY(t.w->currentView->isReadOnly());
        writeImportFile(t, "b\r\n");
        const QString readOnly = "lecture seule";
        for (QPushButton* b : {maintenanceButton(t, "Command10"), maintenanceButton(t, "Command8")}) {
            t.dialogs.messages.clear();
            b->click();
            // value(0) gives an empty text when there is no message, so a silent button fails the
            // check and does not read past the end of the list. The menu actions below may give
            // the notice at another place, hence the join.
            QVERIFY2(t.dialogs.messages.value(0).contains(readOnly), qPrintable(b->text()));
        }
        for (QAction* a : {t.w->importmot1, t.w->videtable}) {
            t.dialogs.messages.clear();
            a->trigger();
            QVERIFY2(t.dialogs.messages.join('\n').contains(readOnly), qPrintable(a->text()));
        }
        controlOf<QPushButton>(*t.w, "Command13")->click();
        GridWindow* g = tools(t).grid();
        QVERIFY(g);
        QVERIFY(g->readOnlyNote->text().contains(readOnly));
        t.dialogs.messages.clear();
        g->cmdAdd->click();
        QVERIFY(t.dialogs.messages.value(0).contains(readOnly));
        // Three rows are stored, so index 3 is the new-row line; even there the model must refuse
        // a word.
        QVERIFY(!g->grdDataGrid->model()->setData(cell(g, 3), "c"));
        g->close();
        QCOMPARE(tableWords(t, "mot"), (QStringList{"", "a", "a"}));
    }

    // Another program holds the database: the import says so and adds nothing.
    void lockedDatabase()
    {
        TestWindow t(Tables{{"mot", {"chat"}}});
        QVERIFY(t.load());
        writeImportFile(t, "chien\r\n");
        Database other;
        QVERIFY(other.open(t.paths.DatabaseFile, nullptr));
        // "begin immediate" takes SQLite's write lock at once, before the import starts. The
        // import can then read the table but not write to it.
        QVERIFY(other.execute("begin immediate", nullptr));
        QVERIFY(other.execute("insert into mot (mot) values ('autre')", nullptr));
        t.dialogs.messages.clear();
        t.w->importmot1->trigger();
        // Rolled back before the checks, so the lock is gone when the table is read and "autre"
        // can't be in it; "chien" would be there only if the import had written it.
        QVERIFY(other.execute("rollback", nullptr));
        QVERIFY2(t.dialogs.messages.last().contains("occupée"),
                 qPrintable(t.dialogs.messages.last()));
        QCOMPARE(tableWords(t, "mot"), QStringList{"chat"});
    }

    // Long work shows a French progress dialog over the window, gone at its end.
    void progressOfLongWork()
    {
        TestWindow t;
        QVERIFY(t.load());
        WordTools& w = tools(t);
        // The last two values are the rows done and the total. A total of ten times
        // kProgressFromRows opens the dialog with the first call.
        w.progress("Import des mots…", 0, 10 * WordTools::kProgressFromRows);
        auto* dialog = t.w->findChild<QProgressDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->labelText(), QString("Import des mots…"));
        // Done equals total, which ends the work and hides the dialog. The object must outlive
        // this call, as the same pointer is read again below.
        w.progress("Import des mots…", 10 * WordTools::kProgressFromRows,
                   10 * WordTools::kProgressFromRows);
        QVERIFY(!dialog->isVisible());
        // One row below the threshold: work this short must not bring the dialog back.
        w.progress("Suppression des doublons…", 0, WordTools::kProgressFromRows - 1);
        QVERIFY(!dialog->isVisible());
    }
};

QTEST_MAIN(TestWordTools)
#include "tst_wordtools.moc"
