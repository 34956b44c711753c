/*
 * Loads text files into the exercise box of a whole window, either picked in the list or chosen
 * through the open-file dialog. The dialog is a fake that answers from a queue, so an answer is
 * queued before the action is triggered, and an empty queue counts as a cancel. The tests then
 * look at the box's text, the name stored under "fichier1", the messages, and whether the list or
 * the box is on show.
 */
#include "shell/ui/exercisetextbox.h"
#include "shell/ui/textfiles.h"
#include "support/window.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

class TestTextFiles : public QObject
{
    Q_OBJECT

    static QString write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private Q_SLOTS:
    void pickingInTheList_data()
    {
        QTest::addColumn<bool>("append");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("replace") << false << QByteArray("ABC\r\nDEF") << "ABC DEF";
        // In append mode a blank separates the old text from the new, and the file's own line
        // break becomes a blank too.
        QTest::newRow("append") << true << QByteArray("ABC\r\nDEF") << "avant ABC DEF";
        QTest::newRow("empty file") << false << QByteArray() << "";
        // A lone byte EB followed by "l" is not valid UTF-8, so the file is read as windows-1252,
        // where it is "ë".
        QTest::newRow("windows-1252") << false << QByteArray("No\xebl") << "Noël";
    }
    void pickingInTheList()
    {
        QFETCH(bool, append);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        TestWindow t;
        QVERIFY(t.load());
        // Written after load(), so the list has to take in a file that appeared since.
        write(t.paths.textFolder() + "/essai.txt", bytes);
        t.w->EXO->setText("avant");
        t.w->ajout->setChecked(append);
        t.w->fileViewButton->click();
        QCOMPARE(t.w->fileList->count(), 1);
        t.w->textFiles->openListedFile("essai.txt");
        QCOMPARE(t.w->EXO->text(), text);
        // A file from the list is stored by its bare name; one from the dialog is stored with its
        // full path.
        QCOMPARE(t.store->get("défaut", "fichier1"), QString("essai.txt"));
        QVERIFY(!MainPF::isShown(t.w->fileList));
        QVERIFY(MainPF::isShown(t.w->EXO));
    }

    void openingThroughTheDialog()
    {
        TestWindow t;
        QVERIFY(t.load());
        const QString path = write(t.dir.filePath("ailleurs.txt"), "un\ndeux");
        t.dialogs.files.enqueue(path);
        t.w->ouvrir->trigger();
        QCOMPARE(t.w->EXO->text(), QString("un deux"));
        QCOMPARE(t.store->get("défaut", "fichier1"), path);
        QCOMPARE(t.dialogs.messages.last(), t.paths.AppFolder);
        // The list stays on show after the dialog, whereas picking in the list hides it and brings
        // back the box.
        QVERIFY(MainPF::isShown(t.w->fileList));
        // With no file chosen yet the proposal is the text folder and an empty name, hence the
        // closing slash.
        QCOMPARE(t.dialogs.proposedFiles.last(), t.paths.textFolder() + '/');
        // The next opening proposes the file chosen.
        t.dialogs.files.enqueue(std::nullopt);
        t.w->ouvrir->trigger();
        QCOMPARE(t.dialogs.proposedFiles.last(), path);
    }

    // A cancelled dialog changes nothing and says nothing, whatever file was
    // taken before; it opens in the text folder.
    void cancellingTheDialog_data()
    {
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("lastFile");
        QTest::newRow("replace, a file from the list") << false << "essai.txt";
        QTest::newRow("append, a file from the list") << true << "essai.txt";
        QTest::newRow("no file yet") << false << "";
    }
    void cancellingTheDialog()
    {
        QFETCH(bool, append);
        QFETCH(QString, lastFile);
        TestWindow t;
        QVERIFY(t.load());
        write(t.paths.textFolder() + "/essai.txt", "contenu");
        t.w->ajout->setChecked(append);
        t.w->textFiles->setProposedFile(lastFile);
        t.w->EXO->setText("mon texte");
        // Drops what was said while the window loaded, so that the comparison below sees only the
        // cancel.
        t.dialogs.messages.clear();
        t.dialogs.files.enqueue(std::nullopt);
        t.w->ouvrir->trigger();
        QCOMPARE(t.w->EXO->text(), QString("mon texte"));
        QCOMPARE(t.dialogs.messages, QStringList());
        // Comparing the whole list also proves that the dialog opened just once.
        QCOMPARE(t.dialogs.proposedFiles, QStringList{t.paths.textFolder() + '/' + lastFile});
        QVERIFY(MainPF::isShown(t.w->fileList));
    }

    void badFilesLoseNothing()
    {
        TestWindow t;
        QVERIFY(t.load());
        t.w->EXO->setText("garde");
        t.w->ajout->setChecked(true);
        // The length is given because a QByteArray built from a plain C string stops at the first
        // zero byte, which here would leave an empty file.
        const QString path = write(t.paths.textFolder() + "/binaire.txt", QByteArray("\0\1\2", 3));
        t.w->textFiles->openListedFile("binaire.txt");
        // The blank the append mode added is trimmed by the sound build.
        QCOMPARE(t.w->EXO->text(), QString("garde"));
        // Only the bare name was passed in, yet the message has to give the full path.
        QVERIFY(t.dialogs.messages.last().contains(path));
    }
};

QTEST_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
