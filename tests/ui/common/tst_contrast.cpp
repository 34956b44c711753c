/*
 * Checks how high contrast is recognised in a palette and what it does to the program's colours.
 * The whole run uses a dark high-contrast application palette, set before the first test. One test
 * loads a window with a stored colour and expects the theme's instead; another switches the option
 * on and off and follows it through the application's style sheet, a new label and the settings
 * store.
 */
#include "support/window.h"
#include "ui/common/contrast.h"
#include "ui/common/exercisetextbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QStyleFactory>
#include <QtTest>

namespace {

// Window, base and button share one background and their texts one foreground, so two pairs
// describe a theme: text on window, and highlighted text on highlight.
QPalette themed(QColor window, QColor text, QColor highlight, QColor highlighted)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, window);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, highlighted);
    return p;
}

// A dark high-contrast theme, as the system gives it to this process.
const QPalette kDarkTheme = themed(Qt::black, Qt::white, Qt::cyan, Qt::black);

} // namespace

// High contrast: a system theme that has it wins over the stored colours;
// the "Contraste élevé" option gives black on white, large, to every window.
class TestContrast : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setPalette(kDarkTheme); }

    void recognisesHighContrastThemes_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::addColumn<bool>("high");
        QTest::newRow("Fusion") << QStyleFactory::create(QStringLiteral("Fusion"))->standardPalette() << false;
        QTest::newRow("noir sur blanc") << themed(Qt::white, Qt::black, Qt::black, Qt::white) << true;
        QTest::newRow("sombre") << kDarkTheme << true;
        // The highlight pair keeps full contrast here, so the answer has to come from the dark
        // grey on mid grey.
        QTest::newRow("gris sur gris") << themed(QColor(0x80, 0x80, 0x80), QColor(0x30, 0x30, 0x30), Qt::black, Qt::white)
                                       << false;
    }
    void recognisesHighContrastThemes()
    {
        QFETCH(QPalette, palette);
        QFETCH(bool, high);
        QCOMPARE(ui::isHighContrast(palette), high);
    }

    void theThemeWinsOverTheStoredColours()
    {
        TestWindow t;
        // Stored before load() so that the start-up finds it; 65535 is 255 + 255 * 256, full red
        // and green.
        t.store->save(QStringLiteral("défaut"), QStringLiteral("color2"), QStringLiteral("65535")); // yellow
        QVERIFY(t.load());
        QCOMPARE(t.w->EXO->palette().color(QPalette::Base), QColor(Qt::black));
        QCOMPARE(t.w->EXO->palette().color(QPalette::Text), QColor(Qt::white));
    }

    void optionReachesEveryWindow()
    {
        TestWindow t;
        QVERIFY(t.load());
        QVERIFY(!t.w->contrastCheck->isChecked());
        QVERIFY(qApp->styleSheet().isEmpty());
        t.w->contrastCheck->setChecked(true);
        QCOMPARE(t.store->get(t.w->state.currentUser, QStringLiteral("contrasteeleve")), QStringLiteral("1"));
        // A window opened afterwards follows.
        QLabel later(QStringLiteral("Progrès"));
        // A style sheet reaches a widget's font and palette when it is polished; this label is
        // never shown, so the call forces it.
        later.ensurePolished();
        QCOMPARE(later.font().pointSize(), 16);
        QCOMPARE(later.palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(later.palette().color(QPalette::Window), QColor(Qt::white));
        // Switching off must empty the application-wide style sheet; the store then holds 0 rather
        // than losing the entry.
        t.w->contrastCheck->setChecked(false);
        QVERIFY(qApp->styleSheet().isEmpty());
        QCOMPARE(t.store->get(t.w->state.currentUser, QStringLiteral("contrasteeleve")), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestContrast)
#include "tst_contrast.moc"
