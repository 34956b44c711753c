/*
 * Checks which views of the main window are on show after its buttons and menu entries, what they
 * hold, and how their colours are chosen, stored and loaded. Each test builds its own TestWindow,
 * so stored settings do not pass from one to the next. Values that must be read at loading are
 * saved before load(); files and folders that must go missing are removed after it. Scripted
 * colours, the store and a counting random source let the results be compared exactly.
 */
#include "ui/common/colors.h"
#include "ui/common/exercisetextbox.h"
#include "ui/window/views.h"
#include "support/window.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <QTimer>
#include <QTextBrowser>

class TestViews : public QObject
{
    Q_OBJECT

    static QString shown(const MainPF& w)
    {
        QStringList out;
        const std::pair<const char*, const QWidget*> views[] = {
            {"EXO", w.EXO}, {"Text1", w.groupNumbers}, {"Text14", w.currentWord},
            {"List1", w.playedWords}, {"File1", w.fileList}, {"Web", w.Web}};
        for (const auto& [name, widget] : views)
            if (MainPF::isShown(widget))
                out << QString::fromLatin1(name);
        return out.join(' ');
    }

private Q_SLOTS:
    // The cache handler runs only when the value changes, so a view's
    // result depends on the view before it.
    void viewSequences_data()
    {
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QString>("cache");
        QTest::newRow("exercise") << QStringList{"Command14"} << "EXO Text1 Text14" << "0";
        QTest::newRow("cache") << QStringList{"Command15"} << "Web" << "1";
        // Leaving the cache view changes the stored value from 1 to 0, so its handler runs and
        // brings back EXO and Text1 before the file list is added.
        QTest::newRow("cache then file") << QStringList{"Command15", "Command16"}
                                         << "EXO Text1 Text14 File1" << "0";
        // Here the value is 0 already and the handler does not run. EXO and Text1, hidden by the
        // list view, therefore stay hidden, unlike in the row above.
        QTest::newRow("list then file") << QStringList{"Command11", "Command16"}
                                        << "Text14 File1" << "0";
        // The handler brings EXO and Text1 back on leaving the cache, and the list view then hides
        // them again, so the result is the list's usual one.
        QTest::newRow("cache then list") << QStringList{"Command15", "Command11"}
                                         << "Text14 List1" << "0";
        QTest::newRow("cache then exercise") << QStringList{"Command15", "Command14"}
                                             << "EXO Text1 Text14" << "0";
    }
    void viewSequences()
    {
        QFETCH(QStringList, buttons);
        QFETCH(QString, visible);
        QFETCH(QString, cache);
        TestWindow t;
        QVERIFY(t.load());
        for (const QString& b : buttons)
            t.w->findChild<QPushButton*>(b)->click();
        QCOMPARE(shown(*t.w), visible);
        QCOMPARE(t.store->get("défaut", "cache"), cache);
    }

    void helpTogglesTheCacheView()
    {
        TestWindow t;
        QVERIFY(t.load());
        t.w->Aide->trigger();
        QCOMPARE(shown(*t.w), QString("Web"));
        QCOMPARE(t.w->Web->source().toLocalFile(), t.paths.HelpPage);
        // The second trigger of the same entry goes back to the exercise and stores the cache
        // value as 0.
        t.w->Aide->trigger();
        QCOMPARE(shown(*t.w), QString("EXO Text1 Text14"));
        QCOMPARE(t.store->get("défaut", "cache"), QString("0"));
    }

    // The help's table of shortcuts writes each as the French menus show it
    // ("Maj+F4", "Ctrl+Maj+E"), and each is a menu entry's.
    void helpWritesTheMenusShortcuts()
    {
        QTranslator french;
        // These are Qt's own translations, which turn Shift into "Maj" in the native text of a
        // shortcut. They must be installed before the shortcuts are written out below.
        QVERIFY(french.load(QLocale(QLocale::French), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&french);
        TestWindow t;
        QVERIFY(t.load());
        QStringList shown;
        for (const QAction* a : t.w->findChildren<QAction*>())
            if (!a->shortcut().isEmpty())
                shown << a->shortcut().toString(QKeySequence::NativeText);
        // The strings collected are already in French, so the translator can go before the page is
        // compared.
        QCoreApplication::removeTranslator(&french);
        QFile help(QStringLiteral(TAVELIN_SOURCE_DIR "/data/doc/tvmenu.htm"));
        QVERIFY(help.open(QIODevice::ReadOnly));
        const QString page = QString::fromUtf8(help.readAll());
        // Takes table cells that hold either a modifier with what follows it, such as
        // "Ctrl+Maj+E", or a function key alone, such as "F4". Other cells are not looked at.
        const QRegularExpression cell(QStringLiteral("<td>((?:Ctrl|Maj|Alt)\\+[^<]+|F\\d+)</td>"));
        int found = 0;
        for (auto it = cell.globalMatch(page); it.hasNext(); ++found) {
            const QString written = it.next().captured(1);
            QVERIFY2(shown.contains(written), qPrintable(written + " : " + shown.join(' ')));
        }
        // Guards the loop above, which would pass without comparing anything if the page's cells
        // no longer fitted the pattern.
        QVERIFY(found > 20);
        QVERIFY(!page.contains(QStringLiteral("Shift+")));
    }

    void missingHelpPageIsSaid()
    {
        TestWindow t;
        QVERIFY(t.load());
        QFile::remove(t.paths.HelpPage);
        t.w->cacheViewButton->click();
        QVERIFY(t.w->Web->toPlainText().contains("introuvable"));
    }

    void fileViewOfAMissingFolderIsEmpty()
    {
        TestWindow t;
        QVERIFY(t.load());
        // The folder goes after load(), so the view has to cope with its absence when the button
        // is clicked.
        QDir(t.paths.textFolder()).removeRecursively();
        t.w->fileViewButton->click();
        QCOMPARE(t.w->fileList->count(), 0);
        QVERIFY(MainPF::isShown(t.w->fileList));
    }

    // A cancelled colour dialog keeps the colour chosen last, for any target.
    void cancelledColourDialogReusesTheLastColour()
    {
        TestWindow t;
        QVERIFY(t.load());
        t.dialogs.colors.enqueue(QColor(255, 0, 0));
        t.handlers.views->EXO_DblClick();
        QCOMPARE(t.w->EXO->palette().color(QPalette::Base), QColor(255, 0, 0));
        QCOMPARE(t.w->groupNumbers->palette().color(QPalette::Base), QColor(255, 0, 0));
        // Red is stored as 255 because the lowest byte of the number holds the red part, the
        // reverse of Qt's usual RGB order.
        QCOMPARE(t.store->get("défaut", "color2"), QString("255"));
        t.dialogs.colors.enqueue(std::nullopt);
        // The dialog is cancelled on another target, which had not been red before. It takes the
        // last colour chosen, and stores it under its own name, instead of keeping its former one.
        t.handlers.views->exercisePanelDoubleClicked();
        QCOMPARE(t.w->exercisePanel->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(controlOf<QLabel>(*t.w, "Label31")->palette().color(QPalette::Window), QColor(255, 0, 0));
        QCOMPARE(t.store->get("défaut", "color1"), QString("255"));
    }

    void storedColoursAreAppliedAtLoad()
    {
        TestWindow t;
        // 65280 is 255 * 256, so only the middle byte is set and the panel turns green.
        t.store->save("défaut", "color1", "65280");
        t.store->save("défaut", "color2", "pas un nombre");
        t.store->save("défaut", "color3", "0");
        QVERIFY(t.load());
        QCOMPARE(t.w->exercisePanel->palette().color(QPalette::Window), QColor(0, 255, 0));
        // A stored text that is not a number gives the white background, and the last check shows
        // that the stored text itself is not overwritten.
        QCOMPARE(t.w->EXO->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(t.w->playedWords->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(t.store->get("défaut", "color2"), QString("pas un nombre"));
    }

    void clsEmptiesTheText()
    {
        TestWindow t;
        QVERIFY(t.load());
        t.w->cls->click();
        QCOMPARE(t.w->EXO->text(), QString());
    }

    void timerAndMouseMovesChurnTheRandomSource()
    {
        TestWindow t;
        QVERIFY(t.load());
        quint64 before = t.random.drawn();
        Q_EMIT t.w->backgroundMouseMoved();
        QCOMPARE(t.random.drawn(), before + 1);
        // The count is taken again so that the draw caused by the mouse move is not credited to
        // the timer.
        before = t.random.drawn();
        QTest::qWait(350);
        // Only a lower bound is checked, since the number of timer shots in 350 ms depends on how
        // promptly the event loop runs.
        QVERIFY(t.random.drawn() >= before + 2);
    }
};

QTEST_MAIN(TestViews)
#include "tst_views.moc"
