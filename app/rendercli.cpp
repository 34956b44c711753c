#include "app/rendercli.h"

#include "engine/codetable.h"
#include "engine/encoding.h"
#include "engine/morsetiming.h"
#include "engine/numeric.h"
#include "engine/settings.h"
#include "engine/soundexport.h"
#include "engine/soundformat.h"
#include "engine/soundoptions.h"
#include "engine/soundrequest.h"
#include "engine/synthesis.h"
#include "shell/appfolder.h"
#include "shell/reasons.h"
#include "shell/textload.h"
#include "shell/appstate.h"
#include "worddb/reftable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

// The settings a render may override, named after their stored keys.
constexpr const char* kNumericKeys[] = {"vitesse", "frequence", "volume", "ct",
                                        "cs",      "cl",        "cm",     "sup"};
constexpr const char* kTextKeys[] = {"mot", "deb", "fin"};
// The sound options checked by their own readers, refused rather than clamped.
constexpr std::pair<const char*, OptionNumber (*)(const QString&)> kCheckedKeys[] = {
    {"flancs", readEdgeMs}, {"bruit", readSignalToNoise}};

void printErr(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputs("\n", stderr);
}

int usageError(const QString& message)
{
    printErr(QStringLiteral("tavelin : ") + message);
    printErr(QStringLiteral("Voir « tavelin --render --help »."));
    return 2;
}

bool isNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return number.match(text).hasMatch();
}

struct Options
{
    QString out;
    std::optional<QString> text;
    std::optional<QString> file;
    std::optional<QString> user;
    std::optional<QString> quality;
    QString appdir;
    std::map<QString, QString> values; // overrides, by settings key
    bool help = false;
};

// Parses "--name value" and "--name=value"; nullopt after printing the error.
std::optional<Options> parse(QStringList args, int* status)
{
    if (!args.isEmpty() && !args.first().startsWith(u'-'))
        args.removeFirst(); // the program's name
    Options o;
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        o.help = true;
        return o;
    }
    bool haveOut = false;
    QStringList known = {"render", "text", "file", "user", "appdir", "debfin", "qualite"};
    for (const char* k : kNumericKeys)
        known << QString::fromLatin1(k);
    for (const char* k : kTextKeys)
        known << QString::fromLatin1(k);
    for (const auto& [k, reader] : kCheckedKeys)
        known << QString::fromLatin1(k);

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString arg = args[i];
        if (!arg.startsWith(QStringLiteral("--"))) {
            *status = usageError(QStringLiteral("argument inattendu « %1 ».").arg(arg));
            return std::nullopt;
        }
        QString name = arg.mid(2);
        std::optional<QString> value;
        const qsizetype eq = name.indexOf(u'=');
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        }
        if (!known.contains(name)) {
            *status = usageError(QStringLiteral("option inconnue « --%1 ».").arg(name));
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                *status = usageError(QStringLiteral("l'option --%1 attend une valeur.").arg(name));
                return std::nullopt;
            }
            value = args[++i];
        }
        if (name == u"render") {
            o.out = *value;
            haveOut = true;
        } else if (name == u"text") {
            o.text = *value;
        } else if (name == u"file") {
            o.file = *value;
        } else if (name == u"user") {
            o.user = *value;
        } else if (name == u"qualite") {
            o.quality = *value;
        } else if (name == u"appdir") {
            o.appdir = *value;
        } else if (name == u"debfin") {
            if (*value != u"0" && *value != u"1") {
                *status =
                    usageError(QStringLiteral("--debfin vaut 0 ou 1, pas « %1 ».").arg(*value));
                return std::nullopt;
            }
            o.values[name] = *value;
        } else if (const auto checked = std::find_if(
                       std::begin(kCheckedKeys), std::end(kCheckedKeys),
                       [&](const auto& k) { return name == QLatin1String(k.first); });
                   checked != std::end(kCheckedKeys)) {
            const OptionNumber read = checked->second(*value);
            if (!read.error.isEmpty()) {
                *status = usageError(read.error);
                return std::nullopt;
            }
            o.values[name] = value->trimmed();
        } else {
            const bool numeric =
                std::find_if(std::begin(kNumericKeys), std::end(kNumericKeys),
                             [&](const char* k) { return name == k; }) != std::end(kNumericKeys);
            if (numeric && !isNumber(value->trimmed())) {
                *status = usageError(QStringLiteral("la valeur « %1 » de --%2 n'est pas un nombre.")
                                         .arg(*value, name));
                return std::nullopt;
            }
            if (name == u"sup" && readNumber(*value) < 0) {
                *status = usageError(
                    QStringLiteral("--sup ne peut pas être négatif (« %1 »).").arg(*value));
                return std::nullopt;
            }
            o.values[name] = numeric ? value->trimmed() : *value;
        }
    }
    if (!haveOut || o.out.isEmpty()) {
        *status = usageError(QStringLiteral("--render attend le nom du fichier son à écrire."));
        return std::nullopt;
    }
    if (o.text && o.file) {
        *status = usageError(QStringLiteral("--text et --file ne vont pas ensemble."));
        return std::nullopt;
    }
    return o;
}

QString resolveFolder(const QString& option, QString* error)
{
    AppFolderSources s;
    s.option = option;
    s.environment = qEnvironmentVariable("TAVELIN_HOME");
    s.executableDir = QCoreApplication::applicationDirPath();
    s.userDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/tavelin";
    s.installedDir = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/tavelin");
    return resolveAppFolder(s, error);
}

int run(const QStringList& arguments)
{
    int status = 0;
    const std::optional<Options> o = parse(arguments, &status);
    if (!o)
        return status;
    if (o->help) {
        std::fputs(renderUsage().toUtf8().constData(), stdout);
        return 0;
    }
    QString error;
    const std::optional<SoundFormat> format = soundFormatFor(o->out, o->quality, &error);
    if (!format)
        return usageError(error);

    const QString folder = resolveFolder(o->appdir, &error);
    if (folder.isEmpty()) {
        printErr(error);
        return 1;
    }
    const ProgramPaths paths = ProgramPaths::forFolder(folder);

    QString text;
    if (o->text) {
        text = *o->text;
    } else {
        const LoadedText loaded = o->file ? loadTextFile(*o->file) : loadTextStream(0);
        if (!loaded.error.isEmpty()) {
            printErr(loaded.error);
            return 1;
        }
        text = loaded.text;
    }

    SettingsStore store;
    Settings settings = Settings::load(store, o->user.value_or(store.lastUser()));
    // An override goes through its control's clamp, as a stored value does.
    for (const auto& [key, value] : o->values)
        settings.apply(key.toLatin1().constData(), value);

    const std::optional<QList<CodeRow>> rows = readRefRows(paths.DatabaseFile, &error);
    if (!rows) {
        printErr(error);
        return 1;
    }
    const CodeTable table(*rows);

    const TimingReport timing = calcConfig(timingInputs(settings), table);
    if (!timing.timing) {
        printErr(timing.error);
        return 2;
    }

    SoundRequest req = soundRequest(settings, *timing.timing, text);
    req.soundFile = o->out;
    // An empty text (and no start or end signal) is refused like any other
    // with nothing to sound, rather than written as silence over the file.
    if (!hasSoundableCharacter(sourceText(req.exerciseText, req.selStart, req.selLength,
                                          req.debfin, req.deb, req.fin)
                                   .source,
                               table)) {
        printErr(nothingToSoundText());
        return 1;
    }
    const SoundResult res = exportSound(req, table, *format).sound;
    if (!res.ok) {
        printErr(res.error);
        if (res.systemError != 0)
            printErr(QStringLiteral("(%1)").arg(systemReason(res.systemError)));
        return 1;
    }
    return 0;
}

} // namespace

int renderCommand(const QStringList& arguments)
{
    // QtSql loads its driver through the application object.
    static int argc = 1;
    static char name[] = "tavelin";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    return run(arguments);
}

QString renderUsage()
{
    return QStringLiteral(
        "Utilisation : tavelin --render SORTIE.wav [--text TEXTE | --file FICHIER] [options]\n"
        "\n"
        "Écrit le son Morse d'un texte dans le fichier SORTIE, exactement comme le\n"
        "programme prépare la musique d'un exercice. Ni écran ni serveur de son ne\n"
        "sont nécessaires. Le format suit l'extension du nom :\n"
        "  .wav    PCM mono, 8 bits à 8000 échantillons par seconde (le fichier du\n"
        "          programme), ou 16 bits à 48 000 avec --qualite 48k16\n"
        "  .flac   sans perte, 8 bits à 8000 ou 16 bits à 48 000 (--qualite)\n"
        "  .ogg    Ogg Vorbis    .opus   Ogg Opus    .mp3   MPEG Layer III\n"
        "  --qualite 8k8|48k16  la qualité d'un .wav ou d'un .flac (8k8 par défaut)\n"
        "Hors du .wav d'origine, le son porte un titre (le début du texte) et\n"
        "l'artiste « Tavelin ». Le fichier n'est remplacé qu'une fois le son complet ;\n"
        "un périphérique ou un tube (/dev/stdout) reçoit le son tel quel.\n"
        "\n"
        "Le texte :\n"
        "  --text TEXTE       le texte lui-même\n"
        "  --file FICHIER     un fichier texte (UTF-8 ou Windows-1252) ; chaque suite\n"
        "                     de fins de ligne devient un espace\n"
        "  (sans l'une ni l'autre, le texte est lu sur l'entrée standard, avec les\n"
        "  mêmes limites qu'un fichier : 1 Mo, pas d'octet nul)\n"
        "\n"
        "Les réglages sont ceux qu'a mémorisés l'utilisateur :\n"
        "  --user NOM         l'utilisateur (par défaut, le dernier utilisateur)\n"
        "  --appdir DOSSIER   le dossier du programme, qui contient db/tvmot.db\n"
        "\n"
        "Chaque réglage peut être remplacé, sous le nom de sa clé :\n"
        "  --vitesse N        vitesse en mots par minute (au moins 3)\n"
        "  --mot MOT          mot de référence de la vitesse (PARIS, CODEX...)\n"
        "  --frequence N      fréquence de la note en Hz (de 1 à 8000)\n"
        "  --volume N         volume de la note (de 1 à 127)\n"
        "  --ct N             nombre de points pour un trait\n"
        "  --cs N             nombre de points entre signes\n"
        "  --cl N             nombre de points entre lettres\n"
        "  --cm N             nombre de points entre mots\n"
        "  --sup N            multiplicateur du temps entre lettres et entre mots\n"
        "  --deb TEXTE        signe de début\n"
        "  --fin TEXTE        signe de fin\n"
        "  --debfin 0|1       joue (1) ou non (0) les signes de début et de fin\n"
        "  --flancs MS        montée et descente de chaque note (de 0 à 10 ms ; 0 par\n"
        "                     défaut, des notes franches)\n"
        "  --bruit DB         bruit de bande au rapport signal sur bruit donné (de -20\n"
        "                     à 60 dB ; vide par défaut, aucun bruit)\n"
        "Une valeur hors limites est ramenée à la limite, comme dans le panneau des\n"
        "réglages (une vitesse de 2 devient 3), sauf pour --flancs et --bruit, refusés\n"
        "hors limites. Les nombres s'écrivent avec un point.\n"
        "\n"
        "Code de sortie : 0 fichier écrit, 1 échec (base, texte, texte sans aucun\n"
        "caractère à jouer ou fichier son),\n"
        "2 option ou valeur incorrecte.\n");
}
