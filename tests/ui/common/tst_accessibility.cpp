/*
 * Checks that the program can be used by ear and from the keyboard: controls have spoken names,
 * menu entries have keys, Tab moves on from the exercise text, and the colour choices have menu
 * entries. Apart from the caption cases, each test loads a TestWindow of its own, so no settings
 * or focus carry over to the next. The tests of focusable controls and of menu entries gather
 * their findings in a list and check it at the end, so a single run names them all.
 */
#include "ui/common/accessibility.h"
#include "ui/common/exercisetextbox.h"
#include "support/window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

namespace {

// What a screen reader says for the widget: its accessible name.
QString spoken(QWidget* w)
{
    // Null when Qt has no accessible interface for the widget; the empty string then counts it as
    // unnamed.
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void spokenCaptionDropsTheMnemonic_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("mnemonic") << "&Fichier" << "Fichier";
        QTest::newRow("inner mnemonic") << "C&orrections" << "Corrections";
        // A doubled ampersand stands for a literal one, and one at the very end marks no letter,
        // so both rows leave an ampersand to be spoken.
        QTest::newRow("doubled ampersand") << "Q && R" << "Q & R";
        QTest::newRow("trailing ampersand") << "x&" << "x&";
        QTest::newRow("colon") << "Vitesse :" << "Vitesse";
        QTest::newRow("wrapped") << "Délai en Ms\nentre les mots" << "Délai en Ms entre les mots";
    }
    void spokenCaptionDropsTheMnemonic()
    {
        QFETCH(QString, caption);
        QFETCH(QString, spoken);
        QCOMPARE(ui::spokenCaption(caption), spoken);
    }

    // Both panels: the exercise panel and the settings panel.
    void everyFocusableControlOfTheMainWindowHasAName()
    {
        TestWindow t;
        QVERIFY(t.load());
        QStringList unnamed;
        // The search is recursive and takes hidden widgets too, so a panel that is not on display
        // is covered without switching to it.
        for (QWidget* w : t.w->findChildren<QWidget*>()) {
            if (w->focusPolicy() == Qt::NoFocus || qobject_cast<QScrollBar*>(w) ||
                qobject_cast<QMenu*>(w) || qobject_cast<QMenuBar*>(w))
                continue;
            if (spoken(w).trimmed().isEmpty())
                unnamed << QStringLiteral("%1 (%2, in %3)")
                               .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()),
                                    w->parentWidget() ? w->parentWidget()->objectName() : QString());
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    void theTopMenusHaveDistinctMnemonics()
    {
        TestWindow t;
        QVERIFY(t.load());
        QHash<QChar, QString> seen;
        for (QAction* a : t.w->menuBar()->actions()) {
            const QString text = a->text();
            const qsizetype at = text.indexOf(u'&');
            QVERIFY2(at >= 0 && at + 1 < text.size(), qPrintable(text + " has no mnemonic"));
            // Case is folded because Alt+F and Alt+f are the same key.
            const QChar key = text[at + 1].toLower();
            QVERIFY2(!seen.contains(key), qPrintable(text + " and " + seen.value(key) + " share Alt+" + key));
            seen.insert(key, text);
        }
    }

    // Inside each menu: every entry has a shortcut or a letter of its own.
    void everyMenuEntryHasAKeyboardPath()
    {
        TestWindow t;
        QVERIFY(t.load());
        QStringList faults;
        QList<QMenu*> menus;
        for (QAction* a : t.w->menuBar()->actions())
            if (a->menu())
                menus << a->menu();
        // The list serves as a queue: a menu is taken from the front and its submenus are added at
        // the back, so nested menus are reached at any depth. Letters start afresh for each menu,
        // since they need to differ only within it.
        while (!menus.isEmpty()) {
            QMenu* menu = menus.takeFirst();
            QHash<QChar, QString> letters;
            for (QAction* a : menu->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                if (a->menu())
                    menus << a->menu();
                const QString text = a->text();
                const qsizetype at = text.indexOf(u'&');
                if (at >= 0 && at + 1 < text.size()) {
                    const QChar key = text[at + 1].toLower();
                    if (letters.contains(key))
                        faults << QStringLiteral("%1 : « %2 » et « %3 » partagent %4")
                                      .arg(menu->title(), text, letters.value(key), key);
                    // Replaces an earlier entry with the same letter, so a third clash is reported
                    // against the second entry, not the first.
                    letters.insert(key, text);
                } else if (a->shortcut().isEmpty()) {
                    faults << QStringLiteral("%1 : « %2 » sans raccourci ni lettre").arg(menu->title(), text);
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral(" ; "))));
    }

    void tabLeavesTheExerciseTextAndCtrlTabTypesATab()
    {
        TestWindow t;
        QVERIFY(t.load());
        t.w->show();
        // Keyboard focus needs a window on screen, so the test waits for that here and for the
        // focus itself below.
        QVERIFY(QTest::qWaitForWindowExposed(t.w.get()));
        ExerciseTextBox* text = t.w->EXO;
        text->setText(QStringLiteral("abc"));
        text->moveCursor(QTextCursor::End);
        text->setFocus();
        QTRY_VERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(text->text(), QStringLiteral("abc\t"));
        QTest::keyClick(text, Qt::Key_Tab);
        // Plain Tab must leave the text as it was, with its single tab, and only move the focus
        // away.
        QCOMPARE(text->text(), QStringLiteral("abc\t"));
        QVERIFY(!text->hasFocus());
    }

    // The colours chosen by a double click can be chosen from the menu.
    void theColoursHaveMenuEntries()
    {
        TestWindow t;
        QVERIFY(t.load());
        for (const char* name : {"couleurfond", "couleurtexte", "couleurcar"}) {
            auto* entry = qobject_cast<QAction*>(t.w->control(name));
            QVERIFY2(entry, name);
            QVERIFY(t.w->displayMenu->actions().contains(entry));
            // One answer is queued for the colour dialog; an entry that asked for no colour would
            // leave it there and fail the check below.
            t.dialogs.colors.enqueue(QColor(Qt::yellow));
            entry->trigger();
            QVERIFY2(t.dialogs.colors.isEmpty(), name); // the colour was asked for
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
