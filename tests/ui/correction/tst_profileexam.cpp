// The exam by profile in the real window: the choice, the speed set and
// given back, the rule that marks, the profile recorded, the correction
// time, the instructor's own profile, and the shipped file's faults.

#include "correction/history.h"
#include "engine/timingowner.h"
#include "exercises/examprofile.h"
#include "exercises/profilestore.h"
#include "ui/common/exercisetextbox.h"
#include "ui/correction/copysheet.h"
#include "ui/correction/exammode.h"
#include "ui/correction/examwindow.h"
#include "ui/correction/grading.h"
#include "ui/correction/markingwindow.h"
#include "ui/correction/profileform.h"
#include "support/window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace exercises;

namespace {

// The copy with its first `errors` letters or digits copied wrong.
QString withErrors(const QString& sent, int errors)
{
    // Only letters and digits are replaced, one for one, so length and spacing stay those of the
    // sent text and each change is a wrong character, never a missing or extra one.
    // withErrors("HB9 DE", 4) gives "EEE EE": H, B, 9 and D are replaced and the last E is left. A
    // text with fewer letters and digits than `errors` gets fewer errors.
    QString copy = sent;
    for (int i = 0; i < copy.size() && errors > 0; ++i) {
        if (!copy[i].isLetterOrNumber())
            continue;
        // E becomes T and anything else becomes E, so the new character differs from the old one
        // even when case is ignored.
        copy[i] = copy[i].toUpper() == u'E' ? u'T' : u'E';
        --errors;
    }
    return copy;
}

} // namespace

// Drives whole exams through the window's own controls, with no sound and no real waiting:
// choose() picks a profile and a speed, the countdown is ticked by hand, the fake player is told
// that a part has ended, and a copy with a known number of errors is handed in. The verdict is
// then read from the marking window and the profile from the history database. Each test has its
// own TestWindow, whose speed and text are set to known values in init() so that a test can check
// they come back after the exam.
class TestProfileExam : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestWindow> t;
    ExamMode* exam() { return t->handlers.exam; }
    ExamWindow* examWindow() { return exam()->examWindow(); }
    // The cast is unchecked: it relies on TestWindow having put a FakeDevice in playerDevice.
    FakeDevice* player() { return static_cast<FakeDevice*>(t->w->playerDevice); }

    // Called before the exam window is opened by the tests that need the shipped profiles; the
    // others run on the built-in ones or on profiles they store themselves.
    void shipProfiles()
    {
        QVERIFY(QFile::copy(QStringLiteral(TAVELIN_APPDIR "/db/profils.json"),
                            t->paths.AppFolder + QStringLiteral("/db/profils.json")));
    }
    // The id must be known to exam()->profiles(), since the result of findProfile() is
    // dereferenced at once. The profile is chosen before the speed because the speeds on offer
    // depend on it.
    void choose(const QString& id, const QString& speed)
    {
        exam()->examEntry->trigger();
        QVERIFY(examWindow());
        const int k = examWindow()->profileBox->findText(findProfile(exam()->profiles(), id)->name);
        QVERIFY(k >= 0);
        examWindow()->profileBox->setCurrentIndex(k);
        const int s = examWindow()->speedBox->findText(speed);
        QVERIFY2(s >= 0, qPrintable(speed));
        examWindow()->speedBox->setCurrentIndex(s);
    }
    // Every part sent to its end.
    void sendAll()
    {
        // One turn of the loop sends one part: the countdown is run down, playing must have begun,
        // and the end of the sound is signalled. The hand-in button is enabled after the last
        // part, which ends the loop, so a profile of two parts takes two turns.
        while (exam()->running() && !examWindow()->sheet->handInButton->isEnabled()) {
            for (int s = 0; s < ExamMode::kCountdownSeconds; ++s)
                exam()->countdownTick();
            QVERIFY(player()->isPlaying());
            player()->raiseCompleted();
        }
    }
    QString recordedProfile()
    {
        // A connection name of its own keeps this reading apart from the other connections of the
        // process.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lecture"));
        db.setDatabaseName(HistoryStore::historyPath(t->paths.AppFolder));
        QString profile;
        if (db.open()) {
            QSqlQuery q(db);
            // The highest id is the latest attempt. If the database cannot be opened or holds no
            // attempt, the profile stays empty and the caller's comparison fails.
            if (q.exec(QStringLiteral("SELECT profile FROM attempts ORDER BY id DESC LIMIT 1")) && q.next())
                profile = q.value(0).toString();
        }
        // The query has already gone out of scope; dropping this last handle too lets
        // removeDatabase() run without Qt warning that the connection is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("lecture"));
        return profile;
    }

private Q_SLOTS:
    void init()
    {
        t = std::make_unique<TestWindow>();
        QVERIFY(t->load());
        // Profiles stored by a test go into its own directory, so they cannot show up in the list
        // of another test.
        exam()->profileFolder = t->dir.filePath(QStringLiteral("profils"));
        t->w->EXO->setText(QStringLiteral("texte de l'utilisateur"));
        controlOf<QComboBox>(*t->w, "VITESSE")->setEditText(QStringLiteral("14"));
    }
    // Destroys the old window before init() builds the next; the assignment in init() alone would
    // have both alive for a moment.
    void cleanup() { t.reset(); }

    // Without the shipped file the window says so and offers the built-in profiles, the mock exam first.
    void missingProfileFile()
    {
        exam()->examEntry->trigger();
        // isVisibleTo() asks whether the label itself is hidden within the window, whether or not
        // the window is on screen.
        QVERIFY(examWindow()->noticeLabel->isVisibleTo(examWindow()));
        QVERIFY2(examWindow()->noticeLabel->text().contains(QStringLiteral("introuvable")),
                 qPrintable(examWindow()->noticeLabel->text()));
        QCOMPARE(examWindow()->profileBox->count(), int(builtInProfiles().size()));
        QCOMPARE(examWindow()->profileBox->currentText(), builtInProfiles().first().name);
        // The mock exam keeps the learner's own speed.
        QCOMPARE(examWindow()->speedBox->currentText(), QStringLiteral("Vitesse des réglages (14 mots par minute)"));
        QVERIFY(examWindow()->errorLimitBox->isEnabled());
    }

    void damagedProfileFile()
    {
        QFile f(t->paths.AppFolder + QStringLiteral("/db/profils.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Well-formed JSON with an unknown field, so it is the check of the fields that refuses
        // the file, not the JSON parser. The list then falls back to the built-in profiles.
        f.write("{\"profils\": [{\"nom\": \"x\", \"couleur\": 1}]}");
        f.close();
        exam()->examEntry->trigger();
        QVERIFY2(examWindow()->noticeLabel->text().contains(QStringLiteral("le champ « couleur » est inconnu")),
                 qPrintable(examWindow()->noticeLabel->text()));
        QCOMPARE(examWindow()->profileBox->count(), int(builtInProfiles().size()));
    }

    // The Swiss test at 20 words per minute: one simulated contact, marked at
    // most 4 errors, the profile recorded; the speed given back after.
    void swissExam_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("verdict");
        // The two rows sit on either side of the limit of 4: the fourth error still passes, the
        // fifth fails.
        QTest::newRow("4 erreurs") << 4 << QStringLiteral("Admis");
        QTest::newRow("5 erreurs") << 5 << QStringLiteral("Ajourné");
    }
    void swissExam()
    {
        QFETCH(int, errors);
        QFETCH(QString, verdict);
        shipProfiles();
        choose(QStringLiteral("suisse-hb9aw"), QStringLiteral("20 mots par minute"));
        QVERIFY(!examWindow()->noticeLabel->isVisibleTo(examWindow()));
        // This profile fixes its rule, so neither the trial box nor the error limit can be
        // changed, unlike the limit of the mock exam.
        QVERIFY(!examWindow()->trialCheck->isEnabled());
        QVERIFY(!examWindow()->errorLimitBox->isEnabled());
        QVERIFY(examWindow()->ruleLabel->text().contains(QStringLiteral("au plus 4 erreurs dans chaque partie")));
        examWindow()->startButton->click();
        QVERIFY(exam()->running());
        QCOMPARE(controlOf<QComboBox>(*t->w, "VITESSE")->currentText(), QStringLiteral("20"));
        QCOMPARE(controlOf<QComboBox>(*t->w, "SUP")->currentText(), QStringLiteral("1"));
        QCOMPARE(examWindow()->sheet->boxes().size(), 1);
        for (int s = 0; s < ExamMode::kCountdownSeconds; ++s)
            exam()->countdownTick();
        QVERIFY(player()->isPlaying());
        // Read while the part is playing, because handing in puts the user's own text back. The
        // length expected below is 3 × 20 × 6 = 360 characters, give or take 18.
        const QString sent = t->w->EXO->selText();
        QVERIFY2(sent.endsWith(QStringLiteral("73 <")), qPrintable(sent));
        // Three minutes at 20 words per minute, 6 characters a word, 5 % either side.
        QVERIFY2(sent.size() >= 342 && sent.size() <= 378, qPrintable(sent));
        player()->raiseCompleted();
        examWindow()->sheet->boxes()[0]->setPlainText(withErrors(sent, errors));
        examWindow()->sheet->handInButton->click();
        QVERIFY(!exam()->running());
        QCOMPARE(t->handlers.grading->markingWindow()->verdictLabel->text(), verdict);
        QCOMPARE(recordedProfile(), QStringLiteral("suisse-hb9aw"));
        QCOMPARE(controlOf<QComboBox>(*t->w, "VITESSE")->currentText(), QStringLiteral("14"));
        QCOMPARE(t->w->EXO->text(), QStringLiteral("texte de l'utilisateur"));
    }

    // The total rule counts the parts together.
    void totalRuleOverParts()
    {
        // A built-in profile whose rule is the total serves as the base; the new id and name let
        // choose() and recordedProfile() tell it from the original.
        ExamProfile p = builtInProfiles()[2];
        p.id = QStringLiteral("deux-parties");
        p.name = QStringLiteral("Deux parties");
        p.parts = {{PartKind::PlainText, 60, 0}, {PartKind::PlainText, 60, 0}};
        p.correctionMinutes = 0;
        // Stored before choose() opens the window, so that the profile is in the list. An empty
        // optional means that it was written without error.
        QCOMPARE(storeUserProfile(p, exam()->profileFolder), std::nullopt);
        choose(p.id, QStringLiteral("12 mots par minute"));
        QCOMPARE(examWindow()->errorLimitLabel->text(), QStringLiteral("&Erreurs admises en tout"));
        examWindow()->startButton->click();
        sendAll();
        const QList<QPlainTextEdit*> boxes = examWindow()->sheet->boxes();
        QCOMPARE(boxes.size(), 2);
        // The sent text is split before the hand-in, while EXO still holds it, so that each box
        // gets the copy of its own part.
        const QList<TextPart> parts = splitParts(t->w->EXO->text());
        boxes[0]->setPlainText(withErrors(parts[0].text, 3));
        // 3 errors in the first part and 2 in the second make 5, the figure that the total rule
        // judges.
        boxes[1]->setPlainText(withErrors(parts[1].text, 2));
        examWindow()->sheet->handInButton->click();
        QCOMPARE(t->handlers.grading->markingWindow()->verdictLabel->text(), QStringLiteral("Ajourné"));
        QCOMPARE(recordedProfile(), p.id);
    }

    // Farnsworth: the characters at 12, the gaps lengthened so that 5 is heard.
    void farnsworthSpeed()
    {
        shipProfiles();
        choose(QStringLiteral("allemagne-bnetza"), QStringLiteral("5 mots par minute (caractères à 12)"));
        QVERIFY(examWindow()->errorLimitBox->isEnabled()); // set by the instructor
        examWindow()->startButton->click();
        QCOMPARE(controlOf<QComboBox>(*t->w, "VITESSE")->currentText(), QStringLiteral("12"));
        // VITESSE shows only the speed of the characters, 12; the speed heard, gaps included,
        // comes from the timing and is compared within 0.1 because it is a computed fraction.
        const std::optional<double> heard = t->w->timing->effectiveSpeed();
        QVERIFY(heard);
        QVERIFY2(std::abs(*heard - 5) < 0.1, qPrintable(QString::number(*heard)));
        // Abandoning must give the settings back just as handing in does.
        examWindow()->abandonButton->click();
        QCOMPARE(controlOf<QComboBox>(*t->w, "VITESSE")->currentText(), QStringLiteral("14"));
        QCOMPARE(controlOf<QComboBox>(*t->w, "SUP")->currentText(), QStringLiteral("1"));
    }

    // The Canadian certificate's 2 minutes to correct: the copy is handed in when they are up.
    void correctionAllowance()
    {
        shipProfiles();
        choose(QStringLiteral("canada-rac"), QStringLiteral("12 mots par minute"));
        examWindow()->startButton->click();
        sendAll();
        QVERIFY(examWindow()->countdownLabel->text().contains(QStringLiteral("2:00")));
        // Two minutes are 120 ticks: 119 leave 0:01 with the exam still running, and the next one
        // hands the copy in. The ticks are called directly, so the test does not wait.
        for (int s = 0; s < 119; ++s)
            exam()->allowanceTick();
        QVERIFY(exam()->running());
        QVERIFY(examWindow()->countdownLabel->text().contains(QStringLiteral("0:01")));
        exam()->allowanceTick();
        QVERIFY(!exam()->running());
        // Nothing was typed, so the empty copy fails, yet the attempt is still recorded with its
        // profile.
        QCOMPARE(t->handlers.grading->markingWindow()->verdictLabel->text(), QStringLiteral("Ajourné"));
        QCOMPARE(recordedProfile(), QStringLiteral("canada-rac"));
    }

    // "Nouveau profil…": a refused field keeps the form with a message naming
    // it; a good profile is stored and chosen.
    void newProfile()
    {
        exam()->examEntry->trigger();
        int rounds = 0;
        // The click on "Nouveau profil…" returns only once the modal form is done with, so the
        // form has to be filled from a timer started beforehand. Until the form is the active
        // modal widget, the function tries again every 10 ms without counting a round. It captures
        // the test's locals by reference, so no timer may be left pending when the test ends.
        std::function<void()> fill = [&] {
            auto* form = qobject_cast<ProfileForm*>(QApplication::activeModalWidget());
            if (!form) {
                QTimer::singleShot(10, fill);
                return;
            }
            ++rounds;
            form->nameEdit()->setText(QStringLiteral("Club d'Arlon"));
            form->speedsEdit()->setText(rounds == 1 ? QStringLiteral("0 12") : QStringLiteral("8 12"));
            form->partKindBox(0)->setCurrentIndex(3); // QSO simulé
            form->partLengthBox(0)->setValue(2);
            form->ruleBox()->setCurrentIndex(1);
            form->errorsBox()->setValue(6);
            QVERIFY(form->ruleWords()->text().contains(QStringLiteral("au plus 6 erreurs en tout")));
            form->accept();
            // The first round enters the speed 0, which is refused, so a second filling is
            // scheduled; the second round enters 8 and 12 and schedules nothing more.
            if (rounds == 1)
                QTimer::singleShot(10, fill);
        };
        QTimer::singleShot(10, fill);
        examWindow()->newProfileButton->click();
        QCOMPARE(rounds, 2);
        QCOMPARE(t->dialogs.messages.size(), 1);
        QVERIFY2(t->dialogs.messages[0].contains(QStringLiteral("champ « vitesses » : 0 n'est pas une vitesse")),
                 qPrintable(t->dialogs.messages[0]));
        QCOMPARE(examWindow()->profileBox->currentText(), QStringLiteral("Club d'Arlon"));
        QCOMPARE(examWindow()->speedBox->itemText(0), QStringLiteral("8 mots par minute"));
        // The file name comes from the profile's name: lower case, with the space and the
        // apostrophe turned into hyphens.
        QVERIFY(QFile::exists(exam()->profileFolder + QStringLiteral("/club-d-arlon.json")));
    }

    // Exported to a file, imported back elsewhere; a damaged file is refused and changes nothing.
    void exportAndImport()
    {
        shipProfiles();
        choose(QStringLiteral("belgique"), QStringLiteral("5 mots par minute"));
        const QString shared = t->dir.filePath(QStringLiteral("partage.json"));
        // The answer to the file question is queued before the click, since the dialog is answered
        // during it.
        t->dialogs.inputs.enqueue(shared);
        examWindow()->exportButton->click();
        QVERIFY(QFile::exists(shared));
        QVERIFY(t->dialogs.messages.last().contains(QStringLiteral("est écrit dans")));

        const QString damaged = t->dir.filePath(QStringLiteral("abime.json"));
        QFile f(damaged);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The byte 0xFF never occurs in UTF-8, so the file is refused as text before any field is
        // looked at.
        f.write(QByteArray(64, '\xff'));
        f.close();
        t->dialogs.files.enqueue(damaged);
        examWindow()->importButton->click();
        QVERIFY(t->dialogs.messages.last().contains(QStringLiteral("n'est pas un texte UTF-8")));
        QCOMPARE(examWindow()->profileBox->count(), int(builtInProfiles().size()));

        // The club's copy under its own name.
        QByteArray bytes;
        QFile in(shared);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // Both the id and the name are changed, so the import is a profile beside the shipped
        // "belgique" one. The quotes in the pattern limit the first replacement to the id's exact
        // value.
        bytes = in.readAll().replace("\"belgique\"", "\"belgique-club\"")
                    .replace("Belgique, épreuve des associations reconnues", "Belgique, notre club");
        in.close();
        QFile out(shared);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        t->dialogs.files.enqueue(shared);
        examWindow()->importButton->click();
        QCOMPARE(examWindow()->profileBox->currentText(), QStringLiteral("Belgique, notre club"));
    }

    // "QSO simulé": one contact as the exercise, outside the exam.
    void simulatedQsoEntry()
    {
        QVERIFY(t->w->Exercices->actions().contains(exam()->qsoEntry));
        exam()->qsoEntry->trigger();
        const QString text = t->w->EXO->text();
        QVERIFY2(text.contains(QStringLiteral(" DE ")) && text.endsWith(QStringLiteral("73 <")), qPrintable(text));
        // The contact replaces the text set in init(); it is not added to it.
        QVERIFY(!text.contains(QStringLiteral("texte de l'utilisateur")));
    }
};

// The tests need widgets, so this main() creates a QApplication; the .moc is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestProfileExam)
#include "tst_profileexam.moc"
