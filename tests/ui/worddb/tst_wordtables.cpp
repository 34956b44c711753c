/*
 * Works the table and filter choosers of a complete main window, with small tables made anew for
 * each test. A test loads the window, changes a chooser, passes on the key or signal a user would
 * cause, and then reads the row count of the current view, the window title, the captions and the
 * table name kept in the store. A remembered table has to be saved in the store before load(),
 * because load() is what opens it.
 */
#include "shell/appstate.h"
#include "support/window.h"
#include "worddb/boundview.h"
#include "ui/worddb/wordtables.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

class TestWordTables : public QObject
{
    Q_OBJECT

    static QList<std::pair<QString, QStringList>> twoTables()
    {
        // The counts in the tests come from these words: "a*" finds arbre and abri, "ab*" only
        // abri, "*é*" only été, and a length of 5 or more arbre and bateau. The whole of mot is 4
        // rows, verbes 2.
        return {{"mot", {"arbre", "abri", "bateau", "été"}},
                {"verbes", {"aller", "venir"}}};
    }

    // Setting the text of the box applies nothing by itself; the Return key does. It goes to the
    // line edit here, while typedFilterAndEnterThroughTheBox sends it to the box.
    static void enter(QComboBox* box)
    {
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }

private Q_SLOTS:
    void tablesAreListedButNotRef()
    {
        TestWindow t(twoTables());
        QVERIFY(t.load());
        QStringList names;
        for (int i = 0; i < controlOf<QComboBox>(*t.w, "TABLES")->count(); ++i)
            names << controlOf<QComboBox>(*t.w, "TABLES")->itemText(i);
        // The whole list is compared, order included, so one extra entry such as ref makes the
        // test fail.
        QCOMPARE(names, (QStringList{"mot", "verbes"}));
    }

    void afterStartUpTheShortCaptions()
    {
        TestWindow t(twoTables());
        QVERIFY(t.load());
        QCOMPARE(t.w->importmot1->text(), QString("Importer des mots dans 'mot'"));
        QCOMPARE(t.w->exportmot->text(), QString("Exporter les mots de 'mot'"));
        QCOMPARE(t.w->edittablcourante->text(), QString("Editer 'mot'"));
        QCOMPARE(controlOf<QLabel>(*t.w, "Label31")->text(), QString("Requête sur les mots de la Table mot"));
    }

    void choosingATable()
    {
        TestWindow t(twoTables());
        QVERIFY(t.load());
        // A filter is applied first so that its reset can be seen. Both the filtered mot and the
        // full verbes have 2 rows, so the count alone would not show the change; REQ and the title
        // do.
        controlOf<QComboBox>(*t.w, "REQ")->setEditText("mot like 'a*'");
        enter(controlOf<QComboBox>(*t.w, "REQ"));
        QCOMPARE(t.w->currentView->recordCount(), 2);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the handler is called directly.
        controlOf<QComboBox>(*t.w, "TABLES")->setCurrentIndex(1);
        t.handlers.tables->TABLES_Click();
        QCOMPARE(t.w->state.currentTable, QString("verbes"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "REQ")->currentText(), QString("mot like '*'"));
        QCOMPARE(t.w->currentView->recordCount(), 2);
        QCOMPARE(t.w->windowTitle(),
                 QString("Tavelin Version 3.2.5, Table : verbes (2),   Utilisateur=défaut"));
        QCOMPARE(controlOf<QLabel>(*t.w, "Label31")->text(), QString("Requête sur les mots de la Table verbes"));
        // After a choice the captions take the longer form with "la table", where start-up gives
        // "dans 'mot'".
        QCOMPARE(t.w->importmot1->text(), QString("Importer des mots dans la table 'verbes'"));
        QCOMPARE(t.w->exportmot->text(), QString("Exporter les mots de la table 'verbes'"));
        QCOMPARE(t.w->edittablcourante->text(), QString("Editer la table 'verbes'"));
        QCOMPARE(t.w->videtable->text(), QString("Vider 'verbes'"));
        // The choice is stored for the current user at once, ready for the next start.
        QCOMPARE(t.store->get("défaut", "lasttable"), QString("verbes"));
        QCOMPARE(controlOf<QLabel>(*t.w, "Data1Caption")->text(), QString("2"));
    }

    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("shownFilter");
        QTest::addColumn<int>("count");
        QTest::newRow("prefix") << "mot like 'ab*'" << "mot like 'ab*'" << 1;
        QTest::newRow("accent") << "mot like '*é*'" << "mot like '*é*'" << 1;
        QTest::newRow("length") << "len(mot) >= 5" << "len(mot) >= 5" << 2;
        // An empty filter is replaced by the one that matches every word, and REQ shows the
        // replacement. The refused filters below stay in REQ as typed.
        QTest::newRow("empty becomes every word") << "" << "mot like '*'" << 4;
        // Rejected filters leave the view as it was (every word).
        QTest::newRow("unbalanced quote") << "mot like 'a" << "mot like 'a" << 4;
        QTest::newRow("other column") << "nom = 'x'" << "nom = 'x'" << 4;
        // Had the second statement run, the table would be empty and both counts of 4 in the test
        // would fail.
        QTest::newRow("no writing") << "mot = 'x'; delete from mot" << "mot = 'x'; delete from mot" << 4;
    }
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, shownFilter);
        QFETCH(int, count);
        TestWindow t(twoTables());
        QVERIFY(t.load());
        controlOf<QComboBox>(*t.w, "REQ")->setEditText(filter);
        enter(controlOf<QComboBox>(*t.w, "REQ"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "REQ")->currentText(), shownFilter);
        QCOMPARE(t.w->currentView->recordCount(), count);
        QCOMPARE(t.w->windowTitle(),
                 QString("Tavelin Version 3.2.5, Table : mot (%1),   Utilisateur=défaut").arg(count));
        // Going back to every word shows that the filter just tried, accepted or refused, left no
        // trace: the 4 rows are still in the table and the view can still be filtered.
        controlOf<QComboBox>(*t.w, "REQ")->setEditText("mot like '*'");
        enter(controlOf<QComboBox>(*t.w, "REQ"));
        QCOMPARE(t.w->currentView->recordCount(), 4);
    }

    void listChoiceAppliesTheFilter()
    {
        TestWindow t(twoTables());
        QVERIFY(t.load());
        controlOf<QComboBox>(*t.w, "REQ")->setCurrentIndex(3); // "mot like 'ab*'"
        // Changing the index only sets the text; activated() is emitted by hand to stand for a
        // pick from the list.
        Q_EMIT controlOf<QComboBox>(*t.w, "REQ")->activated(3);
        QCOMPARE(t.w->currentView->recordCount(), 1);
    }

    void storedLastTableThatNoLongerExists()
    {
        TestWindow t(twoTables());
        t.store->save("défaut", "lasttable", "disparue");
        QVERIFY(t.load());
        QCOMPARE(t.w->state.currentTable, QString("mot"));
        QCOMPARE(t.w->currentView->recordCount(), 4);
        // The fallback to mot is not written back: the store still holds the name of the vanished
        // table.
        QCOMPARE(t.store->get("défaut", "lasttable"), QString("disparue"));
    }

    void lastTableIsReopened()
    {
        TestWindow t(twoTables());
        t.store->save("défaut", "lasttable", "verbes");
        QVERIFY(t.load());
        QCOMPARE(t.w->state.currentTable, QString("verbes"));
        QCOMPARE(controlOf<QComboBox>(*t.w, "TABLES")->currentText(), QString("verbes"));
        QCOMPARE(t.w->windowTitle(),
                 QString("Tavelin Version 3.2.5, Table : verbes (2),   Utilisateur=défaut"));
    }

    // The chooser's selected entry is the table opened, so the arrow keys
    // move from it, after start-up and after a change of user.
    void chooserSelectsTheOpenedTable_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("newUser");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("afterKey");
        // The list is mot, noms, verbes. With noms selected, Down gives verbes; if the box showed
        // "noms" but its index were still 0, Down would give noms and the row would fail.
        QTest::newRow("start-up, Down") << "noms" << "" << int(Qt::Key_Down) << "noms" << "verbes";
        QTest::newRow("start-up, Up") << "verbes" << "" << int(Qt::Key_Up) << "verbes" << "noms";
        QTest::newRow("vanished table falls back to mot")
            << "disparue" << "" << int(Qt::Key_Down) << "mot" << "noms";
        QTest::newRow("stored with other letter case")
            << "NOMS" << "" << int(Qt::Key_Down) << "noms" << "verbes";
        // The first user opens mot, then the change to Zoé opens verbes, the table stored for that
        // name below, and Up leads from there to noms.
        QTest::newRow("change of user") << "mot" << "Zoé" << int(Qt::Key_Up) << "verbes" << "noms";
    }
    void chooserSelectsTheOpenedTable()
    {
        QFETCH(QString, stored);
        QFETCH(QString, newUser);
        QFETCH(int, key);
        QFETCH(QString, selected);
        QFETCH(QString, afterKey);
        TestWindow t({{"mot", {"arbre"}}, {"noms", {"nid", "nuit"}}, {"verbes", {"aller"}}});
        t.store->save("défaut", "lasttable", stored);
        t.store->save("Zoé", "lasttable", "verbes");
        QVERIFY(t.load());
        if (!newUser.isEmpty()) {
            // The answer is queued before the action is triggered, because the dialog asking for
            // the name takes it during trigger().
            t.dialogs.inputs.enqueue(newUser);
            t.w->utilchanger->trigger();
            t.w->currentView->finishFilling();
        }
        // In an editable box the text and the selected entry can differ, so both are checked. The
        // text is put in lower case as it may keep the stored spelling, "NOMS" for the entry
        // "noms".
        QCOMPARE(controlOf<QComboBox>(*t.w, "TABLES")->itemText(controlOf<QComboBox>(*t.w, "TABLES")->currentIndex()), selected);
        QCOMPARE(controlOf<QComboBox>(*t.w, "TABLES")->currentText().toLower(), selected);
        QTest::keyClick(controlOf<QComboBox>(*t.w, "TABLES"), Qt::Key(key));
        QCOMPARE(t.w->state.currentTable, afterKey);
        QCOMPARE(controlOf<QComboBox>(*t.w, "TABLES")->currentText(), afterKey);
        QCOMPARE(t.w->currentView->value("mot").isEmpty(), false);
    }

    // Typed into the box and Enter, as the window delivers the key: to the
    // combo box, which holds the focus for its line edit.
    void typedFilterAndEnterThroughTheBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<int>("count");
        QTest::newRow("Return") << "mot like 'b*'" << int(Qt::Key_Return) << "mot like 'b*'" << 1;
        QTest::newRow("keypad Enter") << "len(mot) >= 5" << int(Qt::Key_Enter) << "len(mot) >= 5" << 2;
        QTest::newRow("empty box") << "" << int(Qt::Key_Return) << "mot like '*'" << 4;
    }
    void typedFilterAndEnterThroughTheBox()
    {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, applied);
        QFETCH(int, count);
        TestWindow t(twoTables());
        QVERIFY(t.load());
        // The box starts with a filter in it and typed keys are added to that text, so it has to
        // be emptied first.
        controlOf<QComboBox>(*t.w, "REQ")->clearEditText();
        QTest::keyClicks(controlOf<QComboBox>(*t.w, "REQ"), typed);
        // Checked before Enter, so that a key lost on its way from the box to its line edit is
        // told apart from a filter wrongly applied.
        QCOMPARE(controlOf<QComboBox>(*t.w, "REQ")->currentText(), typed);
        QTest::keyClick(controlOf<QComboBox>(*t.w, "REQ"), Qt::Key(key));
        QCOMPARE(controlOf<QComboBox>(*t.w, "REQ")->currentText(), applied);
        QCOMPARE(t.w->currentView->recordCount(), count);
        QCOMPARE(t.w->windowTitle(),
                 QString("Tavelin Version 3.2.5, Table : mot (%1),   Utilisateur=défaut").arg(count));
        QCOMPARE(controlOf<QLabel>(*t.w, "Data1Caption")->text(), QString::number(count));
    }

    void movingTheViewShowsThePositionLeft()
    {
        TestWindow t(twoTables());
        QVERIFY(t.load());
        t.w->currentView->moveFirst();
        t.w->currentView->moveNext();
        // Positions start at 0. After moveNext() the caption gives 0, the row just left, and not
        // 1, the row reached; after a load or a filter the same label gives the row count.
        QCOMPARE(controlOf<QLabel>(*t.w, "Data1Caption")->text(), QString("0"));
        QCOMPARE(t.w->currentWord->text(), QString("arbre"));
    }
};

QTEST_MAIN(TestWordTables)
#include "tst_wordtables.moc"
