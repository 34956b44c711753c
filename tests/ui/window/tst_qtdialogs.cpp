/*
 * Opens the real QtDialogs boxes and looks at them from the inside. Each call blocks in its own
 * event loop until the box closes, so a zero-delay timer must be set before the call: it fires
 * inside that loop, reads the box and closes it. The results travel back through variables of the
 * test, which are compared once the call has returned.
 */
#include "ui/window/qtdialogs.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// The desktop's boxes with a long text: the text wraps and the box fits a
// 1024 × 768 screen.
class TestQtDialogs : public QObject
{
    Q_OBJECT

    static QString firstUseQuestion()
    {
        return "c'est votre première utilisation de ce programme, Entrez votre prénom on un pseudo "
               "qui vous permetra si vous etes plusieurs utilisateurs de ce programme de "
               "retrouver propres vos paramètres ";
    }

    // Measures the next modal box, then closes it.
    static void measureNextBox(QSize* size, bool* wrapped)
    {
        QTimer::singleShot(0, [=] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            *size = box->size();
            *wrapped = true;
            // Only labels of more than 80 characters must wrap, so short captions and icon labels
            // do not count.
            for (const QLabel* l : box->findChildren<QLabel*>())
                if (l->text().size() > 80 && !l->wordWrap())
                    *wrapped = false;
            // Rejecting the box ends the event loop that the caller is blocked in; for an input
            // box this is the cancel that comes back as nullopt.
            qobject_cast<QDialog*>(box)->reject();
        });
    }

private Q_SLOTS:
    void longTextsWrap_data()
    {
        QTest::addColumn<bool>("input");
        QTest::newRow("the first-use question") << true;
        QTest::newRow("a message") << false;
    }
    void longTextsWrap()
    {
        QFETCH(bool, input);
        QtDialogs dialogs;
        QSize size;
        bool wrapped = false;
        measureNextBox(&size, &wrapped);
        if (input)
            QCOMPARE(dialogs.input(firstUseQuestion(), QString(), QString()), std::nullopt);
        else
            dialogs.message(firstUseQuestion().repeated(3), QString());
        QVERIFY(wrapped);
        QVERIFY2(size.width() <= 1024 && size.height() <= 768,
                 qPrintable(QString("%1 × %2").arg(size.width()).arg(size.height())));
    }

    // A question about what cannot be undone has "Non" as its default and
    // Escape button; the other questions keep the toolkit's defaults.
    void confirmDefaultsToNon()
    {
        QtDialogs dialogs;
        QString defaultButton;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            // The default button is read before the key press, which closes the box. Return then
            // presses that button, so a false answer confirms that "Non" really was the default.
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QVERIFY(!dialogs.confirm("Tout effacer ?", QString()));
        QCOMPARE(defaultButton, QString("Non"));
    }
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
