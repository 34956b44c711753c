/*
 * Sets the learner's speed, tone and edge through the window's controls, steps the correction
 * replay once on a fake player, and looks at the file that player was given. With the settings box
 * ticked, the file is decoded back from its samples and its letter, tone and dot length are
 * measured. With the box left alone, only the file's name is compared with the one in the code
 * table.
 */
#include "ui/correction/correction.h"
#include "engine/codetable.h"
#include "engine/morsetiming.h"
#include "ui/common/exercisetextbox.h"
#include "support/window.h"

#include "e2e/morsedecoder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTest>

// The correction replay at the learner's settings: each character heard is
// sounded with the tone, speed and keying edge of the settings panel.
class TestReplaySound : public QObject
{
    Q_OBJECT

    // The file the replay plays for the first character of text.
    static QString replayed(TestWindow& t, const QString& text)
    {
        // The text is set before the caret goes to its start, so that a single step sounds the
        // first character. A null string means that no play command reached the device, which
        // makes the callers' checks fail.
        FakeDevice* player = t.device(QStringLiteral("playerc"));
        t.w->EXO->setText(text);
        t.w->EXO->setSelection(0, 0);
        t.handlers.correction->replay().step();
        return player->commands.contains("play") ? player->fileName() : QString();
    }

private Q_SLOTS:
    void heardAtTheLearnersSettings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("speed");
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<QString>("edge");
        QTest::newRow("k at 25 wpm, 1000 Hz") << "k" << "25" << "1000" << "0";
        QTest::newRow("q at 8 wpm, 500 Hz, 4 ms edges") << "Q" << "8" << "500" << "4";
    }
    void heardAtTheLearnersSettings()
    {
        QFETCH(QString, text);
        QFETCH(QString, speed);
        QFETCH(QString, frequency);
        QFETCH(QString, edge);
        TestWindow t;
        QVERIFY(t.load());
        controlOf<QCheckBox>(*t.w, "CORREGLAGES")->setChecked(true);
        controlOf<QComboBox>(*t.w, "VITESSE")->setEditText(speed);
        controlOf<QComboBox>(*t.w, "FRE")->setEditText(frequency);
        controlOf<QLineEdit>(*t.w, "FLANCS")->setText(edge);

        const QString file = replayed(t, text);
        // A file under tmp was made for these settings, which tells it apart from the one in the
        // character sound folder.
        QVERIFY2(file.startsWith(t.paths.AppFolder + "/tmp/"), qPrintable(file));
        std::string error;
        const auto pcm = morse::readWav(file.toStdString(), &error);
        QVERIFY2(pcm, error.c_str());
        const morse::Result heard = morse::decode(*pcm, morse::internationalCodes());
        // The decoder answers in capitals, so the row typed as "k" is compared as "K".
        QCOMPARE(QString::fromStdString(heard.text), text.toUpper());
        // The tone may be off by 2 %: 20 Hz at 1000 Hz, 10 Hz at 500 Hz.
        QVERIFY2(qAbs(heard.toneHz - frequency.toDouble()) < frequency.toDouble() * 0.02,
                 qPrintable(QString::number(heard.toneHz)));
        TimingInputs in;
        in.vitesse = speed;
        const double dotMs = calcConfig(in, *t.w->codeTable).timing->dot;
        // A sloped edge blurs where a dot begins and ends, so its length is added to the 1 ms
        // allowed: 1 ms for the first row, 5 ms for the second.
        QVERIFY2(qAbs(heard.dotMs - dotMs) < 1 + edge.toDouble(),
                 qPrintable(QString::number(heard.dotMs)));
    }

    void unticked_playsTheShippedFile()
    {
        TestWindow t;
        QVERIFY(t.load());
        const CodeRow* row = t.w->codeTable->row(u'k');
        QVERIFY(row);
        // An empty file is enough here, because the replay's choice is judged by name and the
        // content is never decoded.
        QFile shipped(t.paths.CharSoundFolder + row->wav);
        QVERIFY(shipped.open(QIODevice::WriteOnly));
        shipped.close();
        QCOMPARE(replayed(t, "k"), shipped.fileName());
    }
};

QTEST_MAIN(TestReplaySound)
#include "tst_replaysound.moc"
