/*
 * Starts the program's main window against a prepared database and settings store, then checks
 * what the user would see: titles, lists, texts and dialogs. A test builds a TestWindow, puts
 * stored settings and dialog answers in place before the step that uses them, and starts the
 * window with load(), or with Form_Load() where the state during the filling of the view matters.
 * Results are read from the widgets, the store and the recorded dialogs. The disk delay and the
 * read time limit belong to no window, so they outlive a test and cleanup() has to reset them.
 */
#include "ui/common/exercisetextbox.h"
#include "app/startup.h"
#include "ui/exercises/exercisehandlers.h"
#include "shell/appstate.h"
#include "support/slowdisk.h"
#include "support/immutablefolder.h"
#include "support/window.h"
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "ui/worddb/wordtables.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestStartup : public QObject
{
    Q_OBJECT

    // Adds `count` words of `length` digits to `table`, in no particular
    // order; the smallest is all zeros.
    static void addWords(const TestWindow& t, const QString& table, int count, int length)
    {
        // The words go in through a connection of this helper's own, before the window is started.
        // A failed check here leaves only the helper: the calling test goes on and fails later on
        // its counts.
        Database db;
        QString error;
        QVERIFY2(db.open(t.paths.DatabaseFile, &error), qPrintable(error));
        const QString n = QString::number(count);
        // The recursion yields i from 0 to count - 1, and i * 7919 % count shuffles them. 7919 is
        // prime, so the words stay distinct as long as count is not a multiple of it. With count
        // 20000 and length 8, i = 1, 2, 3 give 00007919, 00015838 and 00003757.
        QVERIFY2(db.execute("insert into " + table +
                                " (mot) with recursive n(i) as (select 0 union all select i + 1 "
                                "from n where i < " + n + " - 1) select printf('%0*d', " +
                                QString::number(length) + ", (i * 7919) % " + n + ") from n",
                            &error),
                 qPrintable(error));
    }

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, failed ones included, so a
    // slow disk or a short limit cannot leak into the next test.
    void cleanup()
    {
        setSlowDiskDelay(0);
        BoundView::setReadTimeLimit(10000);
    }

    // With nothing stored, the start takes the name "défaut" by itself, without a prompt, and
    // stores it as the last user.
    void firstRunStartsAsDefaut()
    {
        TestWindow t;
        QVERIFY(t.load());
        QCOMPARE(t.w->state.currentUser, QString("défaut"));
        QCOMPARE(t.store->lastUser(), QString("défaut"));
        QVERIFY(t.dialogs.prompts.isEmpty());
        QCOMPARE(t.w->Putilisateur->title(), QString("&Utilisateurs (défaut)"));
        // The title is written out here instead of being built with WordTables::banner(), so a
        // change in the banner's wording or spacing shows up in this test.
        QCOMPARE(t.w->windowTitle(),
                 QString("Tavelin Version 3.2.5, Table : mot (3),   Utilisateur=défaut"));
        QCOMPARE(t.w->EXO->text(), Startup::welcomeText("défaut"));
        // The comparison above would also pass if welcomeText() dropped the name; this count makes
        // sure it is put in at its three places.
        QCOMPARE(t.w->EXO->text().count("défaut"), 3);
        QVERIFY(t.w->isVisible());
        QVERIFY(!MainPF::isShown(t.w->settingsFrame));
    }

    void welcomeTextIsThePreparedSound()
    {
        TestWindow t;
        QVERIFY(t.load());
        QFile copy(t.paths.TextCopyFile);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        // The copy is read as Latin-1, where "é" is the single byte 0xe9. Written in UTF-8 it
        // would come back as two characters, and the first 20 would no longer match.
        QCOMPARE(QString::fromLatin1(copy.readAll()).left(20), QString("73 d") + QChar(0xe9) + "faut de F5QZX. ");
        QVERIFY(MainPF::isShown(reinterpret_cast<QWidget*>(t.w->PLAYER)));
        QVERIFY(!MainPF::isShown(t.w->prepareButton));
    }

    void lastUserParametresAsksForAName_data()
    {
        // An answer without a value stands for a cancelled prompt. The user is then empty, and the
        // store keeps "parametres", the very name that brings up the question.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("stored");
        QTest::newRow("named") << std::optional<QString>("Zoé") << "Zoé" << "Zoé";
        QTest::newRow("cancelled") << std::optional<QString>() << "" << "parametres";
    }
    void lastUserParametresAsksForAName()
    {
        QFETCH(std::optional<QString>, answer);
        QFETCH(QString, user);
        QFETCH(QString, stored);
        TestWindow t;
        // Both the stored name and the queued answer must be in place before load(), since the
        // prompt comes up during the start.
        t.store->setLastUser("parametres");
        t.dialogs.inputs.enqueue(answer);
        QVERIFY(t.load());
        QCOMPARE(t.dialogs.prompts.size(), 1);
        QVERIFY(t.dialogs.prompts[0].startsWith("c'est votre première utilisation"));
        QCOMPARE(t.w->state.currentUser, user);
        QCOMPARE(t.store->lastUser(), stored);
        QCOMPARE(t.w->Putilisateur->title(), "&Utilisateurs (" + user + ")");
    }

    // The window shows, and takes events, before a slow view is filled; the
    // banner names the table with no count until the final count is known.
    void windowShowsBeforeTheViewIsFilled_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("readDelayUs");
        // The two rows are slow for different reasons: the first has many short words and a long
        // delay, the second only 200 words but 200 × 10000 = 2 000 000 digits to read.
        QTest::newRow("slow disk") << 20000 << 8 << 2000;
        QTest::newRow("words of 10 000 characters") << 200 << 10000 << 300;
    }
    void windowShowsBeforeTheViewIsFilled()
    {
        QFETCH(int, words);
        QFETCH(int, length);
        QFETCH(int, readDelayUs);
        QStringList titles;
        TestWindow t({{"mot", QStringList()}});
        addWords(t, "mot", words, length);
        // Connected before the start, so that the titles set during Form_Load() are collected too.
        // The delay comes after the words are inserted and so applies from the start onwards.
        connect(t.w.get(), &QWidget::windowTitleChanged, t.w.get(),
                [&titles](const QString& title) { titles << title; });
        setSlowDiskDelay(readDelayUs);

        // Form_Load() has to return with the filling still under way; the checks that follow look
        // at that intermediate state.
        QVERIFY(t.handlers.startup->Form_Load());
        QVERIFY(t.w->isVisible());
        QVERIFY(t.w->currentView->isFilling());
        QCOMPARE(t.w->windowTitle(), QString("Tavelin Version 3.2.5, Table : mot,   Utilisateur=défaut"));

        int turns = 0;
        // A timer with interval 0 fires at each turn of the event loop, and adds 1 when the view
        // is still filling. If the filling held the thread from beginning to end, turns would stay
        // at 0.
        QTimer ticker;
        ticker.setInterval(0);
        connect(&ticker, &QTimer::timeout, [&] { turns += t.w->currentView->isFilling(); });
        ticker.start();
        // The spy can be set up this late because isFilling() was true above and no event has been
        // handled since.
        QSignalSpy filled(t.w->currentView, &BoundView::filled);
        QVERIFY(filled.wait(60000));
        QVERIFY2(turns > 0, "no event was handled while the view was filled");
        QCOMPARE(filled.first().at(0).toBool(), true);

        const QString banner = WordTables::banner("mot", words, "défaut");
        QCOMPARE(t.w->windowTitle(), banner);
        // A title with a parenthesis carries a count, so it must be the final banner. A running
        // count such as "mot (512)" on the way would fail here.
        for (const QString& title : titles)
            QVERIFY2(title == banner || !title.contains('('), qPrintable(title));
        QCOMPARE(t.w->currentWord->text(), QString(length, '0'));
        QCOMPARE(t.w->currentView->recordCount(), words);
    }

    // What needs the view before it is filled waits for it: a filter typed
    // meanwhile applies to the whole table, and a rejected one keeps it.
    void filterTypedBeforeTheViewIsFilled_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("count");
        // The words are the numbers 0 to 19999 padded to 8 digits, and one in ten ends in 5, hence
        // 2000. The other filter lacks its closing quote, so the table stays whole at 20000.
        QTest::newRow("accepted") << "mot like '*5'" << 2000;
        QTest::newRow("rejected") << "mot like '5" << 20000;
    }
    void filterTypedBeforeTheViewIsFilled()
    {
        QFETCH(QString, filter);
        QFETCH(int, count);
        TestWindow t({{"mot", QStringList()}});
        addWords(t, "mot", 20000, 8);
        setSlowDiskDelay(2000);
        QVERIFY(t.handlers.startup->Form_Load());
        QVERIFY(t.w->currentView->isFilling());
        // Cleared first, as the typed filter would otherwise be mixed with text already in the
        // box.
        controlOf<QComboBox>(*t.w, "REQ")->clearEditText();
        QTest::keyClicks(controlOf<QComboBox>(*t.w, "REQ"), filter);
        QTest::keyClick(controlOf<QComboBox>(*t.w, "REQ"), Qt::Key_Return);
        // There is no wait before this check: keyClick() returns once the key is handled, so the
        // handling of Return must itself have seen the filling through.
        QCOMPARE(t.w->currentView->recordCount(), count);
        QCOMPARE(t.w->windowTitle(), WordTables::banner("mot", count, "défaut"));
        QCOMPARE(controlOf<QLabel>(*t.w, "Data1Caption")->text(), QString::number(count));
    }

    // A last table whose filling fails on the way (here, too slow) gives way
    // to "mot", whose count is the only one the banner shows.
    void lastTableFailingWhileFilledFallsBackToMot()
    {
        QStringList titles;
        TestWindow t({{"mot", {"arbre", "abri"}}, {"noms", QStringList()}});
        addWords(t, "noms", 20000, 8);
        t.store->save("défaut", "lasttable", "noms");
        connect(t.w.get(), &QWidget::windowTitleChanged, t.w.get(),
                [&titles](const QString& title) { titles << title; });
        // The long delay together with a limit of 100 makes the 20000 words of "noms" fail, while
        // the two words of "mot" still get through.
        setSlowDiskDelay(2000);
        BoundView::setReadTimeLimit(100);
        QVERIFY(t.handlers.startup->Form_Load());
        // The failure comes after Form_Load() has succeeded, so at this point the list still shows
        // "noms".
        QCOMPARE(controlOf<QComboBox>(*t.w, "TABLES")->currentText(), QString("noms"));
        QSignalSpy filled(t.w->currentView, &BoundView::filled);
        // The same view signals twice: first false for "noms", then once more after "mot" is
        // filled in its place.
        QTRY_COMPARE_WITH_TIMEOUT(filled.size(), 2, 20000);
        QCOMPARE(filled.at(0).at(0).toBool(), false);
        QCOMPARE(t.w->state.currentTable, QString("mot"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "TABLES")->currentText(), QString("mot"));
        QCOMPARE(t.w->windowTitle(), WordTables::banner("mot", 2, "défaut"));
        for (const QString& title : titles)
            QVERIFY2(!title.contains('(') || title == t.w->windowTitle(), qPrintable(title));
        // Falling back does not overwrite the stored choice, so "noms" is still the last table for
        // a later start.
        QCOMPARE(t.store->get("défaut", "lasttable"), QString("noms"));
    }

    void choiceLists()
    {
        TestWindow t;
        QVERIFY(t.load());
        QCOMPARE(controlOf<QComboBox>(*t.w, "SUP")->count(), 14);
        // The step changes at index 10: 1.9 is followed by 2, and three entries further on comes
        // 5. Whole values are written without a decimal.
        QCOMPARE(controlOf<QComboBox>(*t.w, "SUP")->itemText(9), QString("1.9"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "SUP")->itemText(10), QString("2"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "SUP")->itemText(13), QString("5"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "FRE")->count(), 73);
        QCOMPARE(controlOf<QComboBox>(*t.w, "FRE")->itemText(72), QString("2000"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "VOL")->itemText(controlOf<QComboBox>(*t.w, "VOL")->count() - 1), QString("125"));
        QCOMPARE(t.w->nbgroup->count(), 17);
        QCOMPARE(controlOf<QComboBox>(*t.w, "VITESSE")->count(), 46);
        QCOMPARE(t.w->PROGRESS->count(), 17);
        QCOMPARE(controlOf<QComboBox>(*t.w, "REQ")->itemText(0), QString("mot like '*'"));
        const QStringList gutter = t.w->groupNumbers->toPlainText().split('\n', Qt::SkipEmptyParts);
        // Seventeen numbers from 1 to 97 fit a step of 6: 1 + 16 × 6 = 97. Empty lines are dropped
        // before counting.
        QCOMPARE(gutter.size(), 17);
        QCOMPARE(gutter.first(), QString("1"));
        QCOMPARE(gutter.last(), QString("97"));
    }

    // A combo box changes its current index when it gets its first item, and signals it. If that
    // were taken for a choice by the user, the first entries would replace the settings checked
    // here.
    void fillingTheListsStoresNothing()
    {
        TestWindow t;
        QVERIFY(t.load());
        QCOMPARE(t.w->nbgroup->currentText(), QString("36"));
        QCOMPARE(t.w->delaimot->currentText(), QString("1000"));
        QCOMPARE(t.store->get("défaut", "progress"),
                 QString("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/+'<*"));
    }

    // The database exists but is given an empty list of tables; the start must still succeed, with
    // an empty choice.
    void databaseWithoutWordTablesListsNothing()
    {
        TestWindow t(QList<std::pair<QString, QStringList>>{});
        QVERIFY(t.load());
        QCOMPARE(controlOf<QComboBox>(*t.w, "TABLES")->count(), 0);
    }

    void unreadableDatabaseStopsWithItsName()
    {
        TestWindow t;
        QFile::remove(t.paths.DatabaseFile);
        QFile f(t.paths.DatabaseFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // These few bytes are no SQLite header. The file is closed before the start so that they
        // are really on disk when it is opened.
        f.write("pas une base");
        f.close();
        QVERIFY(!t.load());
        QCOMPARE(t.dialogs.messages.size(), 1);
        QVERIFY(t.dialogs.messages[0].contains(t.paths.DatabaseFile));
    }

    void closeIsRefusedWhileTheSettingsPanelShows()
    {
        TestWindow t;
        QVERIFY(t.load());
        // The panel is opened by its menu action. The refusal is then checked twice, by asking the
        // handler directly and by closing the window as a user would.
        t.w->reglager->trigger();
        bool cancel = false;
        t.handlers.startup->Form_QueryUnload(&cancel);
        QVERIFY(cancel);
        QVERIFY(!t.w->close());
        QVERIFY(t.w->isVisible());
    }

    // "Quitter + R.A.Z Paramètres" deletes every user's settings only after
    // one question that says so.
    void razAsksFirst_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("Non") << false;
        QTest::newRow("Oui") << true;
    }
    void razAsksFirst()
    {
        QFETCH(bool, answer);
        TestWindow t;
        QVERIFY(t.load());
        // The setting belongs to another user than the current one, which shows that the deletion
        // reaches beyond "défaut". When it is gone, get() returns its fallback "absent".
        t.store->save("autre", "vitesse", "17");
        t.dialogs.answers.enqueue(answer);
        t.w->raz->trigger();
        QCOMPARE(t.dialogs.questions.size(), 1);
        QVERIFY2(t.dialogs.questions[0].contains("tous les utilisateurs"),
                 qPrintable(t.dialogs.questions[0]));
        QCOMPARE(t.store->get("autre", "vitesse", "absent"), answer ? QString("absent") : QString("17"));
    }

    // Ctrl+A is "Ouvrir un fichier texte" even in the exercise text, where a
    // text box would select everything.
    void menuShortcutsWinInTheTextBox()
    {
        TestWindow t;
        QVERIFY(t.load());
        // Shortcuts reach only the active window, so the key must wait for activation. The empty
        // file answer cancels the dialog that the action opens.
        t.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.w.get()));
        t.w->EXO->setFocus();
        QSignalSpy spy(t.w->ouvrir, &QAction::triggered);
        t.dialogs.files.enqueue(std::nullopt);
        QTest::keyClick(t.w->EXO, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(spy.count(), 1);
    }

    // The word database, switched to WAL by the first start, then found in a
    // folder nothing can be written in: the program starts, shows the words
    // and refuses changes in French.
    void walDatabaseInReadOnlyFolderStarts()
    {
        TestWindow t;
        {
            // The block closes this connection before the folder is locked. SQLite removes the
            // -wal and -shm files when the last connection closes, which it could not do
            // afterwards.
            Database db;
            QVERIFY(db.open(t.paths.DatabaseFile, nullptr));
            QSqlQuery q(db.connection());
            QVERIFY(q.exec("pragma journal_mode") && q.next());
            QCOMPARE(q.value(0).toString(), QString("wal"));
        }
        const QString folder = QFileInfo(t.paths.DatabaseFile).path();
        // Root ignores permissions: the folder is made immutable.
        const ImmutableFolder immutable(folder);
        if (!immutable.made())
            QSKIP("chattr +i needs root on a file system that supports it");
        const QStringList before = QDir(folder).entryList(QDir::Files);

        QVERIFY(t.load());
        QVERIFY2(t.dialogs.messages.isEmpty(), qPrintable(t.dialogs.messages.join('\n')));
        QCOMPARE(t.w->currentView->recordCount(), 3);
        QVERIFY(t.w->currentView->isReadOnly());
        QString error;
        QVERIFY(!t.w->currentView->deleteCurrent(&error));
        QCOMPARE(error, unchangeableTableText());
        QCOMPARE(t.w->currentView->recordCount(), 3);
        // The window is destroyed while the folder is still locked, then the listing is compared:
        // the session must leave no additional file and remove none.
        t.w.reset();
        QCOMPARE(QDir(folder).entryList(QDir::Files), before);
    }

    // A read-only install: the sound's files cannot be written. That is said
    // once, not at each of the start's builds nor again at each exercise.
    void readOnlySoundFolderSaidOnce()
    {
        TestWindow t;
        const QString folder = QFileInfo(t.paths.SoundFile).path();
        // Declared after the window, so it is destroyed before it, and the folder is writable
        // again by the time the window's own files are disposed of.
        const ImmutableFolder immutable(folder);
        if (!immutable.made())
            QSKIP("chattr +i needs root on a file system that supports it");
        QVERIFY(t.load());
        // Two different exercises each ask for a new sound, which gives the message two more
        // chances to appear. Filtering on its text leaves other messages out of the count.
        t.handlers.exercises->entry("G36lettres")->trigger();
        t.handlers.exercises->entry("G36chiffres")->trigger();
        QCOMPARE(t.dialogs.messages.filter("Impossible d'écrire").size(), 1);
    }
};

// Creates the QApplication that widgets need. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
