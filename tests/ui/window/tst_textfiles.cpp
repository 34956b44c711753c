/*
 * Takes text files into the exercise text by two ways, the list of the text folder and the file
 * dialog, in replace and in append mode. Files are written into the TestWindow's own folders, and
 * the fake dialog answers from a queue, where nullopt or an empty queue means a cancel. The chosen
 * file is stored as "fichier1", which decides what the next dialog proposes. The last tests check
 * that a refused file leaves the text as it was.
 */
#include "ui/common/exercisetextbox.h"
#include "ui/window/textfiles.h"
#include "support/window.h"

#include <QAction>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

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
        // The carriage return and line feed together become one blank, not two.
        QTest::newRow("replace") << false << QByteArray("ABC\r\nDEF") << "ABC DEF";
        // One blank separates the text already there from the file's text.
        QTest::newRow("append") << true << QByteArray("ABC\r\nDEF") << "avant ABC DEF";
        QTest::newRow("empty file") << false << QByteArray() << "";
        // The byte 0xEB followed by "l" is not valid UTF-8, so the text can only come out as
        // "Noël" if the reading falls back to the one-byte code.
        QTest::newRow("windows-1252") << false << QByteArray("No\xebl") << "Noël";
    }
    void pickingInTheList()
    {
        QFETCH(bool, append);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        TestWindow t;
        QVERIFY(t.load());
        write(t.paths.textFolder() + "/essai.txt", bytes);
        t.w->EXO->setText("avant");
        t.w->ajout->setChecked(append);
        t.w->fileViewButton->click();
        // The file was written after load(), so finding it in the list shows that the button reads
        // the folder afresh.
        QCOMPARE(t.w->fileList->count(), 1);
        t.handlers.textFiles->openListedFile("essai.txt");
        QCOMPARE(t.w->EXO->text(), text);
        // A file from the list is stored by its bare name, while one chosen in the dialog is
        // stored with its full path, as the next test expects.
        QCOMPARE(t.store->get("défaut", "fichier1"), QString("essai.txt"));
        // Picking a file closes the list and brings the exercise text back; the dialog, in
        // contrast, leaves the list on view.
        QVERIFY(!MainPF::isShown(t.w->fileList));
        QVERIFY(MainPF::isShown(t.w->EXO));
    }

    void openingThroughTheDialog()
    {
        TestWindow t;
        QVERIFY(t.load());
        // The file lies outside the text folder, so its full path is needed to find it again.
        const QString path = write(t.dir.filePath("ailleurs.txt"), "un\ndeux");
        t.dialogs.files.enqueue(path);
        t.w->ouvrir->trigger();
        QCOMPARE(t.w->EXO->text(), QString("un deux"));
        QCOMPARE(t.store->get("défaut", "fichier1"), path);
        QCOMPARE(t.dialogs.messages.last(), t.paths.AppFolder);
        QVERIFY(MainPF::isShown(t.w->fileList));
        // With no file taken yet the proposal is the folder alone, and its final slash marks it as
        // a folder.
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
        // Sets the last file directly, without reading it, so the exercise text and the messages
        // are untouched before the cancel.
        t.handlers.textFiles->setProposedFile(lastFile);
        t.w->EXO->setText("mon texte");
        t.dialogs.messages.clear();
        t.dialogs.files.enqueue(std::nullopt);
        t.w->ouvrir->trigger();
        QCOMPARE(t.w->EXO->text(), QString("mon texte"));
        QCOMPARE(t.dialogs.messages, QStringList());
        // A bare name is completed with the text folder, and an empty one leaves just the folder
        // and its slash.
        QCOMPARE(t.dialogs.proposedFiles, QStringList{t.paths.textFolder() + '/' + lastFile});
        QVERIFY(MainPF::isShown(t.w->fileList));
    }

    void badFilesLoseNothing()
    {
        TestWindow t;
        QVERIFY(t.load());
        t.w->EXO->setText("garde");
        t.w->ajout->setChecked(true);
        // The length is given because the first byte is zero and would otherwise end the string at
        // once, leaving an empty file.
        const QString path = write(t.paths.textFolder() + "/binaire.txt", QByteArray("\0\1\2", 3));
        t.handlers.textFiles->openListedFile("binaire.txt");
        // The blank the append mode added is trimmed by the sound build.
        QCOMPARE(t.w->EXO->text(), QString("garde"));
        QVERIFY(t.dialogs.messages.last().contains(path));
    }

    // A FIFO blocks its opener until someone writes to it: refused before it
    // is opened, whichever way it is taken, and its stored name does not
    // hang the next dialog.
    void fifoIsRefusedBeforeOpening_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("chosen in the dialog") << "dialog";
        QTest::newRow("in the text folder's list") << "list";
        QTest::newRow("stored, dialog cancelled") << "stored";
    }
    void fifoIsRefusedBeforeOpening()
    {
        QFETCH(QString, how);
        TestWindow t;
        const QString fifo = t.paths.textFolder() + "/tube.txt";
        QDir().mkpath(t.paths.textFolder());
        // Nobody ever writes to this FIFO, so code that opened it for reading in the usual
        // blocking way would hang the test here instead of failing it.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Stored before load() so that the window finds the name as if left by an earlier session.
        if (how == "stored")
            t.store->save("défaut", "fichier1", fifo);
        QVERIFY(t.load());
        t.w->EXO->setText("garde");
        t.w->ajout->setChecked(true);
        t.dialogs.messages.clear();
        if (how == "dialog")
            t.dialogs.files.enqueue(fifo);
        if (how == "list")
            t.handlers.textFiles->openListedFile("tube.txt");
        else
            t.w->ouvrir->trigger(); // the fake dialog answers "cancel" when it has no file
        // Trimmed because append mode may have added its blank before the file was refused; only
        // the words matter here.
        QCOMPARE(t.w->EXO->text().trimmed(), QString("garde"));
        // Whatever the dialog shows on a cancel, only a French refusal names the tube.
        for (const QString& m : t.dialogs.messages)
            if (m.contains(fifo))
                QVERIFY2(m.contains("n'est pas un fichier ordinaire mais un tube"), qPrintable(m));
        // In the stored case the user cancels and takes no file, so no refusal is required, only
        // that a message naming the FIFO be worded as one.
        if (how != "stored")
            QVERIFY(t.dialogs.messages.join('\n').contains("n'est pas un fichier ordinaire"));
    }
};

QTEST_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
