#include "engine/codetable.h"
#include "engine/settingsstore.h"
#include "support/window.h"
#include "ui/common/exercisetextbox.h"
#include "ui/correction/copysheet.h"
#include "ui/correction/correction.h"
#include "ui/correction/exammode.h"
#include "ui/correction/examwindow.h"
#include "ui/correction/grading.h"
#include "ui/correction/markingwindow.h"
#include "correction/marking.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The spoken announcements through the real handlers, on a voice that
// writes down what it is told and whether a sound was playing then.
class TestAnnouncements : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWindow> t;
    MainPF& w() { return *t->w; }
    FakeDevice* player() { return static_cast<FakeDevice*>(w().playerDevice); }
    FakeDevice* replayer() { return static_cast<FakeDevice*>(w().correctionPlayer); }
    QString stored(const char* key) { return t->store->get(w().state.currentUser, QString::fromLatin1(key)); }

    // The exercise player reaches its end, as the real device reports it.
    void exerciseEnds()
    {
        player()->stop();
        player()->setLength(900);
        player()->setPosition(900);
        player()->raiseStatus();
    }

private Q_SLOTS:
    void init()
    {
        t = std::make_unique<TestWindow>();
        t->speech.sounding = [this] {
            return player()->isPlaying() || replayer()->isPlaying();
        };
        QVERIFY(t->load());
        for (const CodeRow& row : w().codeTable->rows()) {
            QFile f(t->paths.CharSoundFolder + row.wav);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        controlOf<QComboBox>(w(), "cdelai")->setEditText(QStringLiteral("1"));
        controlOf<QCheckBox>(w(), "Activecom")->setChecked(false);
        w().motenboucle->setChecked(false);
    }
    void cleanup() { t.reset(); }

    // Turning the option on asks the voice; a refusal is shown on the
    // panel's message line, the box goes back off and nothing is stored.
    void optionAsksTheVoice_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("message");
        QTest::newRow("voix présente") << QString() << true << QString();
        QTest::newRow("sans voix") << QStringLiteral("aucun moteur de synthèse vocale n'est installé.") << false
                                   << QStringLiteral("Les annonces vocales ne peuvent pas être activées : "
                                                     "aucun moteur de synthèse vocale n'est installé.");
    }
    void optionAsksTheVoice()
    {
        QFETCH(QString, reason);
        QFETCH(bool, on);
        QFETCH(QString, message);
        QVERIFY(!w().announceCheck->isChecked()); // off by default
        t->speech.reason = reason;
        controlOf<QLineEdit>(w(), "MS")->clear();
        w().announceCheck->setChecked(true);
        QCOMPARE(w().announceCheck->isChecked(), on);
        QCOMPARE(controlOf<QLineEdit>(w(), "MS")->text(), message);
        QCOMPARE(stored("annoncesvocales") == QLatin1String("1"), on);
    }

    // A stored "on" is taken back at start; on a machine without a voice it
    // is refused, the reason shown after the timing's sentence, and stays
    // stored for the day a voice is installed.
    void storedOptionAtStart()
    {
        t.reset();
        t = std::make_unique<TestWindow>();
        t->store->save(QStringLiteral("défaut"), QStringLiteral("annoncesvocales"), QStringLiteral("1"));
        t->speech.reason = QStringLiteral("pas de voix.");
        QVERIFY(t->load());
        QVERIFY(!w().announceCheck->isChecked());
        QTRY_VERIFY(controlOf<QLineEdit>(w(), "MS")->text().endsWith(QStringLiteral("pas de voix.")));
        QCOMPARE(stored("annoncesvocales"), QStringLiteral("1"));
    }

    // Off, nothing is ever said, whatever happens.
    void offSaysNothing()
    {
        w().EXO->setText(QStringLiteral("AB"));
        w().sound().play();
        exerciseEnds();
        w().cjouer->trigger();
        t->handlers.correction->replay().step();
        replayer()->stop();
        replayer()->raiseCompleted();
        QCOMPARE(t->speech.said(), QStringList());
    }

    // The end of the exercise is said once the sound is over; a word of the
    // loop is no exercise.
    void endOfTheExercise_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("exercice") << false << QStringList{"say Fin de l'exercice"};
        QTest::newRow("mots en boucle") << true << QStringList{};
    }
    void endOfTheExercise()
    {
        QFETCH(bool, loop);
        QFETCH(QStringList, said);
        w().announceCheck->setChecked(true);
        w().EXO->setText(QStringLiteral("PARIS"));
        w().sound().play();
        w().motenboucle->setChecked(loop);
        QVERIFY(player()->isPlaying());
        exerciseEnds();
        w().nextWordTimer->stop();
        QCOMPARE(t->speech.said(), said);
    }

    // The replay says each character's name after its sound, never over it.
    void replayNamesEachCharacter()
    {
        w().announceCheck->setChecked(true);
        w().EXO->setText(QStringLiteral("A?"));
        w().EXO->setSelection(0, 0);
        w().cjouer->trigger();
        ReplayController& replay = t->handlers.correction->replay();
        replay.step();
        QVERIFY(replayer()->isPlaying());
        QCOMPARE(t->speech.said(), QStringList());
        replayer()->stop();
        replayer()->raiseCompleted();
        QCOMPARE(t->speech.said(), QStringList{"say A"});
        replay.step();
        QCOMPARE(t->speech.log.last(), QStringLiteral("stop")); // the sound cuts the speech
        replayer()->stop();
        replayer()->raiseCompleted();
        QCOMPARE(t->speech.said(), (QStringList{"say A", "say point d'interrogation"}));
    }

    // Each countdown beeps, the option on or off; on, the part and its
    // countdown are said, and the verdict with the errors of each part.
    void examCountdownAndVerdict_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("annonces") << true;
        QTest::newRow("sans annonces") << false;
    }
    void examCountdownAndVerdict()
    {
        QFETCH(bool, on);
        w().announceCheck->setChecked(on);
        w().EXO->setText(QStringLiteral("texte de l'utilisateur"));
        ExamMode& exam = *t->handlers.exam;
        exam.examEntry->trigger();
        exam.examWindow()->trialCheck->setChecked(false);
        auto* beep = t->device(QStringLiteral("decompte"));
        QVERIFY(beep);
        exam.examWindow()->startButton->click();
        QVERIFY(exam.running());
        QCOMPARE(beep->commands.count(QStringLiteral("play")), 1);
        QVERIFY(QFile::exists(beep->fileName()));
        const QString title = exam.examWindow()->stepLabel->text();
        QStringList expected;
        if (on)
            expected << QStringLiteral("say %1 : début dans 5 secondes").arg(title);
        QCOMPARE(t->speech.said(), expected);

        const QList<TextPart> parts = splitParts(w().EXO->text());
        while (exam.running() && exam.currentStep() < 2) {
            for (int s = 0; s < ExamMode::kCountdownSeconds; ++s)
                exam.countdownTick();
            QVERIFY(player()->isPlaying());
            player()->raiseCompleted();
            exerciseEnds();
        }
        // Four beeps more before the first part, five before the second.
        QCOMPARE(beep->commands.count(QStringLiteral("play")), 2 * ExamMode::kCountdownSeconds);
        QList<QPlainTextEdit*> boxes = exam.examWindow()->sheet->boxes();
        boxes[0]->setPlainText(parts[0].text);
        QString copy = parts[1].text;
        copy[0] = copy[0] == u'E' ? u'T' : u'E';
        boxes[1]->setPlainText(copy);
        exam.examWindow()->sheet->handInButton->click();
        QVERIFY(!exam.running());
        const QStringList said = t->speech.said();
        QVERIFY(!said.join('\n').contains(QStringLiteral("said over the sound")));
        if (on) {
            QVERIFY(said.contains(QStringLiteral("say Fin de l'exercice. Complétez votre copie, puis remettez-la.")));
            QCOMPARE(said.last(), QStringLiteral("say Admis. Partie 1 : 0 erreur, Admis. Partie 2 : 1 erreur, Admis"));
        }
        else
            QCOMPARE(said, QStringList());
    }

    // A keyboard word copied right is said once the next word is out.
    void keyboardWordResult()
    {
        w().announceCheck->setChecked(true);
        w().motclavier->trigger();
        const QString first = w().EXO->text();
        QVERIFY(player()->isPlaying());
        exerciseEnds();
        t->speech.log.clear();
        QTest::keyClicks(w().keyboardAnswer, first);
        QVERIFY(w().EXO->text() != first || player()->isPlaying());
        QCOMPARE(t->speech.said(), QStringList());
        exerciseEnds();
        QCOMPARE(t->speech.said(), (QStringList{QStringLiteral("say Juste : %1").arg(first)}));
    }
};

QTEST_MAIN(TestAnnouncements)
#include "tst_announcements.moc"
