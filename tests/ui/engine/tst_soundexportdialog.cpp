/*
 * Drives the sound export through its menu action in a test window, then checks what is on disk
 * and what the user was told. init() builds a fresh window with a known exercise text and empties
 * the output folder, which is shared by the tests. exportTo() answers the file question with a
 * fixed name, so the extension in that name picks the format. The tests then read back the folder
 * listing, the samples, and the messages and questions recorded by the fake dialogs.
 */
#include "engine/synthesis.h"
#include "ui/engine/soundexportdialog.h"
#include "engine/wavfile.h"
#include "ui/common/exercisetextbox.h"
#include "support/window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

// "Fichier → Exporter le son…" in the window.
class TestSoundExportDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWindow> t;
    SoundExportDialog* exporter = nullptr;
    QTemporaryDir out;

    // The chooser's own argument is ignored and the name is captured by value, because the lambda
    // stays in exporter after this call has returned. The callers check the result straight after,
    // so they count on the export being finished when trigger() returns.
    void exportTo(const QString& name)
    {
        exporter->chooseTarget = [this, name](const QString&) { return out.filePath(name); };
        exporter->action->trigger();
    }

    // An unreadable file gives an empty array, not a failure. A caller must check for that first,
    // or two failed reads would compare equal.
    static QByteArray samplesOf(const QString& file)
    {
        const std::optional<WavData> w = readWav(file);
        return w ? w->pcm : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        t = std::make_unique<TestWindow>();
        QVERIFY(t->load());
        exporter = t->handlers.soundExport;
        QVERIFY(exporter);
        QVERIFY(t->w->fichier->actions().contains(exporter->action));
        t->w->EXO->setText(QStringLiteral("cq cq de f5abc"));
        // removeRecursively() deletes the folder itself too, so it has to be made again before an
        // export can write there.
        QDir(out.path()).removeRecursively();
        QDir().mkpath(out.path());
    }
    void cleanup() { t.reset(); }

    void cancelledLeavesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wave") << "exercice.wav";
        QTest::newRow("ogg vorbis") << "exercice.ogg";
    }
    void cancelledLeavesNothing()
    {
        QFETCH(QString, name);
        // "Annuler" clicked as soon as the dialog exists.
        exporter->progressShown = [](QProgressDialog& progress) {
            progress.findChild<QPushButton*>()->click();
        };
        exportTo(name);
        // Hidden entries are listed as well, so a temporary dot file left behind would fail the
        // test just like a half-written sound.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(t->dialogs.messages, QStringList());
    }

    void soundAndAnswerSheet()
    {
        exportTo(QStringLiteral("exam.flac"));
        // Where both files went.
        QCOMPARE(t->dialogs.messages.size(), 1);
        QVERIFY2(t->dialogs.messages[0].startsWith("Le son est exporté dans") &&
                     t->dialogs.messages[0].contains(out.filePath("exam.flac")) &&
                     t->dialogs.messages[0].contains(out.filePath("exam.txt")),
                 qPrintable(t->dialogs.messages[0]));
        // entryList() sorts by name, so the expected names must stand in alphabetical order.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"exam.flac", "exam.txt"}));
        QFile sheet(out.filePath("exam.txt"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        QCOMPARE(sheet.readAll(), textCopyBytes(QStringLiteral("cq cq de f5abc")));
    }

    // An existing sound or answer sheet is replaced only after one question
    // naming both files; "Non" leaves both as they were.
    void replacingAsksOnce_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<bool>("answer");
        // The answer false does not matter here: with no file to replace, no question may be asked
        // and both files are written.
        QTest::newRow("nothing there") << QStringList() << false;
        QTest::newRow("sheet, Non") << QStringList{"qso.txt"} << false;
        QTest::newRow("sheet, Oui") << QStringList{"qso.txt"} << true;
        QTest::newRow("sound, Non") << QStringList{"qso.ogg"} << false;
        QTest::newRow("both, Non") << QStringList{"qso.ogg", "qso.txt"} << false;
        QTest::newRow("both, Oui") << QStringList{"qso.ogg", "qso.txt"} << true;
    }
    void replacingAsksOnce()
    {
        QFETCH(QStringList, existing);
        QFETCH(bool, answer);
        for (const QString& name : existing) {
            QFile f(out.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("avant");
        }
        t->dialogs.answers.enqueue(answer);
        exportTo(QStringLiteral("qso.ogg"));
        if (existing.isEmpty()) {
            QCOMPARE(t->dialogs.questions, QStringList());
        } else {
            QCOMPARE(t->dialogs.questions.size(), 1);
            const QString asked = t->dialogs.questions[0];
            QVERIFY2(asked.contains(out.filePath("qso.ogg")) && asked.contains(out.filePath("qso.txt")),
                     qPrintable(asked));
        }
        // For "sound, Non" this is false: qso.ogg must still read "avant" and qso.txt must not
        // appear. For "sheet, Oui" it is true, and both files must hold something new.
        const bool written = existing.isEmpty() || answer;
        for (const QString& name : {QStringLiteral("qso.ogg"), QStringLiteral("qso.txt")}) {
            QFile f(out.filePath(name));
            if (!written && !existing.contains(name)) {
                QVERIFY(!f.exists());
                continue;
            }
            QVERIFY(f.open(QIODevice::ReadOnly));
            // A written file passes with any content other than "avant"; soundAndAnswerSheet()
            // checks what a sheet holds.
            QCOMPARE(f.readAll() == "avant", !written);
        }
    }

    // Ticked interference is in the file, at its level; a missing one is named.
    void interferenceMixedWhenTicked()
    {
        controlOf<QComboBox>(*t->w, "VOL")->setEditText(QStringLiteral("100"));
        exportTo(QStringLiteral("plain.wav"));
        const QByteArray plain = samplesOf(out.filePath("plain.wav"));
        QVERIFY(!plain.isEmpty());

        QFile qrm(t->paths.QrmFile2);
        QVERIFY(qrm.open(QIODevice::WriteOnly));
        // Each sample sits 40 above 128, the silent value of 8-bit sound, so at level 50 it adds
        // 40 × 50 / 100 = 20 to the exercise.
        qrm.write(wavHeader(8000) + QByteArray(8000, char(128 + 40)));
        // Closing flushes the samples to disk before the export reads the file.
        qrm.close();
        controlOf<QCheckBox>(*t->w, "Q2")->setChecked(true);
        controlOf<QLineEdit>(*t->w, "NIVEAU2")->setText(QStringLiteral("50"));
        exportTo(QStringLiteral("mixed.wav"));
        const QByteArray mixed = samplesOf(out.filePath("mixed.wav"));
        // The interference is shorter than the exercise and must not change its length.
        QCOMPARE(mixed.size(), plain.size());
        // The first second carries the interference at half volume (the
        // quiet exercise leaves room for it), the rest is the exercise alone.
        QCOMPARE(quint8(mixed[10]), quint8(quint8(plain[10]) + 20));
        QCOMPARE(mixed.mid(8000), plain.mid(8000));

        // Q2 is still ticked, so the next export needs the file removed here.
        QFile::remove(t->paths.QrmFile2);
        t->dialogs.messages.clear(); // the two exports' reports
        exportTo(QStringLiteral("missing.wav"));
        QVERIFY(!QFile::exists(out.filePath("missing.wav")));
        QCOMPARE(t->dialogs.messages.size(), 1);
        QVERIFY2(t->dialogs.messages[0].startsWith("Le son de parasites " + t->paths.QrmFile2 +
                                                   " ne peut pas être lu : "),
                 qPrintable(t->dialogs.messages[0]));
    }

    void unknownExtensionIsNamed()
    {
        exportTo(QStringLiteral("exam.mp4"));
        QCOMPARE(t->dialogs.messages.size(), 1);
        QVERIFY2(t->dialogs.messages[0].contains(".flac"), qPrintable(t->dialogs.messages[0]));
        QVERIFY2(t->dialogs.messages[0].startsWith("Le format"), qPrintable(t->dialogs.messages[0]));
        // Neither a sound nor an answer sheet may be left for a refused format.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_MAIN(TestSoundExportDialog)
#include "tst_soundexportdialog.moc"
