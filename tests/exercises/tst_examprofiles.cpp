#include "engine/codetable.h"
#include "engine/encoding.h"
#include "exercises/exam.h"
#include "exercises/examprofile.h"
#include "exercises/profilestore.h"
#include "exercises/randomsource.h"
#include "support/shippedtable.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace exercises;

Q_DECLARE_METATYPE(exercises::RuleKind)

namespace {

QString codable()
{
    QString out;
    for (const CodeRow& r : shippedCodeTable().rows())
        out += r.car;
    return out;
}

QString shippedPath()
{
    return QStringLiteral(TAVELIN_APPDIR "/db/profils.json");
}

QByteArray shippedBytes()
{
    QFile f(QStringLiteral(TAVELIN_SOURCE_DIR "/data/profils.json"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The shipped file with one change made to its first profile (`value`
// undefined removes the field).
QByteArray withFirstProfile(const QString& field, const QJsonValue& value)
{
    QJsonObject top = QJsonDocument::fromJson(shippedBytes()).object();
    QJsonArray list = top.value("profils").toArray();
    QJsonObject first = list[0].toObject();
    if (value.isUndefined())
        first.remove(field);
    else
        first.insert(field, value);
    list[0] = first;
    top.insert("profils", list);
    return QJsonDocument(top).toJson();
}

QStringList ids(const QList<ExamProfile>& profiles)
{
    QStringList out;
    for (const ExamProfile& p : profiles)
        out << p.id;
    return out;
}

} // namespace

class TestExamProfiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInProfiles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("speeds");
        QTest::addColumn<QString>("parts");
        QTest::addColumn<RuleKind>("rule");
        QTest::addColumn<int>("maxErrors");
        QTest::addColumn<double>("correction");
        QTest::addColumn<QString>("mustAllow");
        QTest::newRow("France") << "france-2012" << "12" << "groupes 36 groupes|mots 180 caractères"
                                << RuleKind::EachPart << 4 << 0.0 << "AZ09.,?/+'<*";
        QTest::newRow("Canada ISED") << "canada-ised" << "5" << "texte 3 minutes" << RuleKind::IsedScore
                                     << 4 << 0.0 << "AZ09.,?-/";
        QTest::newRow("Canada RAC") << "canada-rac" << "12 15 20 25 30 35 40" << "texte 3 minutes"
                                    << RuleKind::Total << 4 << 2.0 << "AZ09.,-?/";
        QTest::newRow("Suisse") << "suisse-hb9aw" << "10 12 16 20" << "qso 3 minutes" << RuleKind::EachPart
                                << 4 << 0.0 << "AZ09[+<=?/.,";
        QTest::newRow("Allemagne") << "allemagne-bnetza" << "12/5 5 12" << "qso 3 minutes"
                                   << RuleKind::Instructor << 4 << 0.0 << "AZ09";
        QTest::newRow("Belgique") << "belgique" << "5 12" << "texte 3 minutes" << RuleKind::Instructor << 4
                                  << 0.0 << "AZ09";
    }

    void builtInProfiles()
    {
        QFETCH(QString, id);
        QFETCH(QString, speeds);
        QFETCH(QString, parts);
        QFETCH(RuleKind, rule);
        QFETCH(int, maxErrors);
        QFETCH(double, correction);
        QFETCH(QString, mustAllow);
        const ExamProfile* p = findProfile(exercises::builtInProfiles(), id);
        QVERIFY(p);
        QStringList s;
        for (const ProfileSpeed& v : p->speeds)
            s << (v.effective > 0 ? QStringLiteral("%1/%2").arg(v.wpm).arg(v.effective) : QString::number(v.wpm));
        QCOMPARE(s.join(' '), speeds);
        QStringList k;
        const char* kinds[] = {"groupes", "mots", "texte", "qso"};
        for (const ProfilePart& part : p->parts)
            k << QStringLiteral("%1 %2").arg(kinds[int(part.kind)], partLengthText(part));
        QCOMPARE(k.join('|'), parts);
        QCOMPARE(p->rule.kind, rule);
        QCOMPARE(p->rule.maxErrors, maxErrors);
        QCOMPARE(p->correctionMinutes, correction);
        for (QChar c : mustAllow)
            QVERIFY2(p->allows(c), qPrintable(QString(c)));
        QVERIFY(!p->allows(u'é'));
        // Every character it may send has a code, and its description sends the learner to the body.
        for (QChar c : p->characters)
            QVERIFY2(!shippedCodeTable().lookup(c).isEmpty(), qPrintable(id + ": " + QString(c)));
        QVERIFY2(p->description.contains(QStringLiteral("érifiez")), qPrintable(p->description));
    }

    void defaultIsTheMockExam()
    {
        const ExamProfile& first = exercises::builtInProfiles().first();
        QCOMPARE(first.id, QString(kDefaultProfileId));
        QVERIFY(sendsMockExam(first));
        QCOMPARE(first.trialMinutes, 2.0);
        for (const ExamProfile& p : exercises::builtInProfiles().mid(1))
            QVERIFY2(!sendsMockExam(p), qPrintable(p.id));
    }

    void shippedFileIsTheBuiltIn()
    {
        const ProfilesResult r = loadProfileFile(shippedPath(), codable());
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QCOMPARE(ids(r.profiles), ids(exercises::builtInProfiles()));
    }

    // Each fault refuses the whole file with a French message naming it; the
    // built-in profiles are used.
    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged") << shippedBytes().left(300) << "est endommagé (ligne";
        QTest::newRow("unknown field") << withFirstProfile("couleur", "rouge") << "le champ « couleur » est inconnu";
        QTest::newRow("field missing") << withFirstProfile("regle", QJsonValue::Undefined)
                                       << "champ « regle » : ce champ manque";
        QTest::newRow("speed 0") << withFirstProfile("vitesses", QJsonArray{12, 0})
                                 << "champ « vitesses » : 0 n'est pas une vitesse entre 3 et 99";
        QTest::newRow("speed 500") << withFirstProfile("vitesses", QJsonArray{500})
                                   << "champ « vitesses » : 500 n'est pas une vitesse";
        QTest::newRow("speed text") << withFirstProfile("vitesses", QJsonArray{"vite"})
                                    << "une vitesse est un nombre";
        QTest::newRow("Farnsworth above the speed")
            << withFirstProfile("vitesses", QJsonArray{QJsonObject{{"vitesse", 5}, {"effective", 12}}})
            << "la vitesse effective 12 doit être entre 1 et la vitesse des caractères (5)";
        QTest::newRow("part of length 0")
            << withFirstProfile("parties", QJsonArray{QJsonObject{{"genre", "texte"}, {"caracteres", 0}}})
            << "champ « parties, partie 1 » : une partie de longueur 0";
        QTest::newRow("part of 0 minutes")
            << withFirstProfile("parties", QJsonArray{QJsonObject{{"genre", "qso"}, {"minutes", 0}}})
            << "une partie de longueur 0";
        QTest::newRow("part with two lengths")
            << withFirstProfile("parties",
                                QJsonArray{QJsonObject{{"genre", "qso"}, {"minutes", 3}, {"caracteres", 90}}})
            << "soit en caractères, soit en minutes";
        QTest::newRow("unknown part kind")
            << withFirstProfile("parties", QJsonArray{QJsonObject{{"genre", "poème"}, {"minutes", 3}}})
            << "« poème » n'est pas un genre de partie";
        QTest::newRow("no part") << withFirstProfile("parties", QJsonArray{}) << "il faut de 1 à 10 parties";
        QTest::newRow("error limit -1")
            << withFirstProfile("regle", QJsonObject{{"genre", "par-partie"}, {"erreurs", -1}})
            << "champ « regle.erreurs » : -1 : le nombre d'erreurs va de 0 à 999";
        QTest::newRow("unknown rule")
            << withFirstProfile("regle", QJsonObject{{"genre", "au-hasard"}, {"erreurs", 4}})
            << "« au-hasard » n'est pas une règle connue";
        QTest::newRow("set without any code") << withFirstProfile("jeu", "€£¤") << "champ « jeu » : aucun de ces caractères";
        QTest::newRow("empty set") << withFirstProfile("jeu", "") << "champ « jeu »";
        QTest::newRow("bad id") << withFirstProfile("identifiant", "../../etc") << "champ « identifiant »";
        QTest::newRow("trial of 0 minutes is allowed, of 11 not") << withFirstProfile("essai", 11)
                                                                  << "champ « essai »";
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe profils", 14) << "n'est pas un texte UTF-8";
        QTest::newRow("10 MB") << QByteArray(10 * 1024 * 1024, ' ') << "dépasse 256 Ko";
        QTest::newRow("not a list") << QByteArray("{\"profils\": 3}") << "n'a pas de liste « profils »";
        QByteArray twice = shippedBytes();
        twice.replace("\"identifiant\": \"canada-ised\"", "\"identifiant\": \"france-2012\"");
        QTest::newRow("id given twice") << twice << "l'identifiant « france-2012 » est donné à deux profils";
    }

    void badFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("profils.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        const ProfilesResult r = loadProfileFile(path, codable());
        QVERIFY2(r.error.contains(message), qPrintable(r.error));
        QVERIFY2(r.error.contains("profils.json"), qPrintable(r.error));
        QVERIFY2(r.error.contains("Les profils intégrés au programme sont utilisés."), qPrintable(r.error));
        QCOMPARE(ids(r.profiles), ids(exercises::builtInProfiles()));
    }

    void missingFile()
    {
        const ProfilesResult r = loadProfileFile("/nulle/part/profils.json");
        QVERIFY2(r.error.startsWith("Le fichier de profils « profils.json » est introuvable."), qPrintable(r.error));
        QCOMPARE(ids(r.profiles), ids(exercises::builtInProfiles()));
    }

    void instructorProfileRoundTrip()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("profils");
        ExamProfile p;
        p.id = profileIdFor(QStringLiteral("Club de Liège — épreuve 2025"));
        QCOMPARE(p.id, QString("club-de-liege-epreuve-2025"));
        p.name = QStringLiteral("Club de Liège — épreuve 2025");
        p.description = QStringLiteral("Épreuve du club, à vérifier auprès du club.");
        p.speeds = {{8, 0}, {12, 6}};
        p.parts = {{PartKind::Qso, 0, 2.5}, {PartKind::PlainText, 150, 0}};
        p.trialMinutes = 1;
        p.correctionMinutes = 1.5;
        p.rule = {RuleKind::Total, 6};
        p.characters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789éèà.,?");
        QCOMPARE(storeUserProfile(p, folder, codable()), std::nullopt);
        const UserProfiles user = readUserProfiles(folder, codable());
        QVERIFY2(user.errors.isEmpty(), qPrintable(user.errors.join('\n')));
        QCOMPARE(user.profiles.size(), 1);
        const ExamProfile& back = user.profiles.first();
        QCOMPARE(back.name, p.name);
        QCOMPARE(back.speeds, p.speeds);
        QCOMPARE(back.parts.size(), 2);
        QCOMPARE(back.parts[0].minutes, 2.5);
        QCOMPARE(back.parts[1].characters, 150);
        QCOMPARE(back.rule, p.rule);
        QCOMPARE(back.correctionMinutes, 1.5);
        QCOMPARE(back.characters, p.characters);
        QVERIFY(!back.builtIn);
        QCOMPARE(ids(allProfiles(exercises::builtInProfiles(), user)).last(), p.id);

        // Exported, imported elsewhere: the same profile.
        const QString shared = dir.filePath("partage.json");
        QCOMPARE(saveProfileFile(p, shared), std::nullopt);
        const QString other = dir.filePath("autre");
        const ImportedProfile imported = importProfile(shared, other, codable());
        QVERIFY2(imported.error.isEmpty(), qPrintable(imported.error));
        QCOMPARE(imported.profile->rule, p.rule);
        QVERIFY(QFile::exists(other + "/club-de-liege-epreuve-2025.json"));
    }

    // A bad profile or a built-in name is refused and nothing is written.
    void refusedProfilesChangeNothing()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("profils");
        ExamProfile p = exercises::builtInProfiles()[3];
        p.builtIn = false;
        const std::optional<QString> builtIn = storeUserProfile(p, folder);
        QVERIFY(builtIn && builtIn->contains("est fourni avec le programme"));
        p.id = "mon-profil";
        p.name = "Mon profil";
        p.speeds = {{0, 0}};
        const std::optional<QString> speed = storeUserProfile(p, folder);
        QVERIFY(speed && speed->contains("champ « vitesses »"));
        QVERIFY(!QDir(folder).exists() || QDir(folder).isEmpty());

        // An import of a damaged file leaves the folder as it was.
        const QString bad = dir.filePath("abime.json");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"profils\": [{\"nom\": ");
        f.close();
        const ImportedProfile imported = importProfile(bad, folder);
        QVERIFY(!imported.profile);
        QVERIFY2(imported.error.contains("est endommagé"), qPrintable(imported.error));
        QVERIFY(!QDir(folder).exists() || QDir(folder).isEmpty());
    }

    // The prosigns are one sign each: no letter gap inside them.
    void prosignsAreOneSign_data()
    {
        QTest::addColumn<QString>("sign");
        QTest::addColumn<QString>("code");
        QTest::newRow("KA") << QString(QChar(kProsignKA)) << "-.-.-";
        QTest::newRow("AR") << QString(QChar(kProsignAR)) << ".-.-.";
        QTest::newRow("SK") << QString(QChar(kProsignSK)) << "...-.-";
    }

    void prosignsAreOneSign()
    {
        QFETCH(QString, sign);
        QFETCH(QString, code);
        QString heard;
        for (MorseElement e : encodeToList(sign, shippedCodeTable())) {
            QVERIFY(e != MorseElement::LetterGap && e != MorseElement::WordGap);
            if (e == MorseElement::Dot)
                heard += '.';
            else if (e == MorseElement::Dash)
                heard += '-';
        }
        QCOMPARE(heard, code);
    }

    // The trial text keeps its French accents ("écoute", "régularité"), which
    // the profile's set of marked characters lacks.
    void trialTextKeepsItsAccents()
    {
        const ExamProfile& france = exercises::builtInProfiles().first();
        QVERIFY(!france.characters.contains(QChar(0xE9)));
        RandomSource random;
        QString trials;
        for (int i = 0; i < 20; ++i)
            trials += profileTrialText(france, 12, random) + u' ';
        QVERIFY2(trials.contains(QChar(0xE9)), qPrintable(trials));
        for (const char* folded : {" ecoute", " regularite", " repond", " operateur"})
            QVERIFY2(!trials.contains(QLatin1String(folded)), qPrintable(trials));
    }

    // Every part kind fills its part; the mock exam's profile gives the
    // text of "Examen Blanc" from the same draws.
    void partsOfEachProfile()
    {
        for (const ExamProfile& p : exercises::builtInProfiles()) {
            RandomSource random;
            ListWordSource words({"alpha", "bravo", "charlie", "delta"});
            for (const ProfilePart& part : p.parts) {
                const PartText t = composePart(part, p, p.speeds.first().wpm, {},
                                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", random, &words);
                QVERIFY2(t.error.isEmpty(), qPrintable(t.error));
                QVERIFY2(!t.text.trimmed().isEmpty(), qPrintable(p.id));
            }
        }
        const ExamProfile& mock = exercises::builtInProfiles().first();
        RandomSource a;
        RandomSource b;
        ListWordSource wordsA({"alpha", "bravo", "charlie", "delta"});
        ListWordSource wordsB({"alpha", "bravo", "charlie", "delta"});
        const QString exam = composeExam({}, {}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", a, wordsA).text;
        const QString groups = composePart(mock.parts[0], mock, 12, {}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", b,
                                           &wordsB).text;
        const QString plain = composePart(mock.parts[1], mock, 12, {}, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", b,
                                          &wordsB).text;
        QCOMPARE(groups + "\r\n\r\n" + plain, exam);
        ListWordSource none({});
        QCOMPARE(composePart(mock.parts[1], mock, 12, {}, {}, b, &none).error, QString::fromUtf8(kNoWordsMessage));
    }
};

QTEST_GUILESS_MAIN(TestExamProfiles)
#include "tst_examprofiles.moc"
