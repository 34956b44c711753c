/*
 * Checks when spoken announcements reach the speech engine and how characters are named aloud. A
 * fake engine logs each call in order, so a test can see both what was said and when speech was
 * cut. Announcements made while a sound plays wait for its end; when idle they go straight
 * through.
 */
#include "shell/announcer.h"

#include <QtTest>

using namespace shell;

namespace {
// Records what it is told, in order.
struct FakeSpeech : SpeechEngine
{
    // Left empty, the engine counts as available; any text makes the announcer refuse to be
    // enabled.
    QString reason;
    QStringList log;
    QString unavailableReason() const override { return reason; }
    void say(const QString& text) override { log << "say " + text; }
    void stop() override { log << "stop"; }
};
} // namespace

class TestAnnouncer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void neverDuringTheSound()
    {
        FakeSpeech speech;
        Announcer a(speech);
        QVERIFY(a.setEnabled(true));
        a.setSoundActive(true);
        a.announce(QStringLiteral("fin de l'exercice"));
        a.announce(QStringLiteral("Partie 1 : 3 erreurs"));
        QCOMPARE(speech.log, QStringList{"stop"}); // the sound's start cut nothing yet
        // The end of the sound releases what waited as one sentence group, joined by a full stop
        // and a space, not as two calls.
        a.setSoundActive(false);
        QCOMPARE(speech.log,
                 (QStringList{"stop", "say fin de l'exercice. Partie 1 : 3 erreurs"}));
        // Idle: said at once; a new sound cuts the speech.
        a.announce(QStringLiteral("B"));
        a.setSoundActive(true);
        QCOMPARE(speech.log.mid(2), (QStringList{"say B", "stop"}));
    }
    void offSaysNothing()
    {
        FakeSpeech speech;
        Announcer a(speech);
        // An announcer starts switched off, so this is dropped and not kept for when it is
        // enabled.
        a.announce(QStringLiteral("fin de l'exercice"));
        QVERIFY(speech.log.isEmpty());
        QVERIFY(a.setEnabled(true));
        a.setSoundActive(true);
        a.announce(QStringLiteral("trois"));
        QVERIFY(a.setEnabled(false)); // what waited is dropped
        a.setSoundActive(false);
        // The first stop comes from the start of the sound, the second from switching off. Nothing
        // is said when the sound ends.
        QCOMPARE(speech.log, (QStringList{"stop", "stop"}));
    }
    void refusedWithoutAnEngine()
    {
        FakeSpeech speech;
        speech.reason = QStringLiteral("aucun moteur de synthèse vocale n'est installé");
        Announcer a(speech);
        QString why;
        // The reason given back is the announcer's own sentence with the engine's reason after it.
        QVERIFY(!a.setEnabled(true, &why));
        QVERIFY(!a.isEnabled());
        QCOMPARE(why, QStringLiteral("Les annonces vocales ne peuvent pas être activées : "
                                     "aucun moteur de synthèse vocale n'est installé"));
        a.announce(QStringLiteral("fin de l'exercice"));
        QVERIFY(speech.log.isEmpty());
    }
    void characterNames_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("name");
        QTest::newRow("letter") << "b" << "B";
        QTest::newRow("accented") << "é" << "É";
        QTest::newRow("figure") << "7" << "sept";
        QTest::newRow("question") << "?" << "point d'interrogation";
        QTest::newRow("slash") << "/" << "barre oblique";
    }
    void characterNames()
    {
        QFETCH(QString, character);
        QFETCH(QString, name);
        // Letters are named by their capital, accent kept; figures and signs by their French
        // words.
        QCOMPARE(spokenName(character[0]), name);
    }
};

QTEST_GUILESS_MAIN(TestAnnouncer)
#include "tst_announcer.moc"
