/*
 * Turns a text into a Morse sound file from the terminal. parse() checks the options and gathers
 * the settings to override. run() then works through output format, program folder, text, user
 * settings with their overrides, code table and timing, each step returning its own status on
 * failure, before exportSound is called. Timing must follow the overrides and the code table
 * because it is computed from both. renderCommand wraps this in an application object, and
 * renderUsage builds its help partly from the settings table that parse() also consults, so both
 * follow the same list of options.
 */
#include "app/rendercli.h"

#include "engine/codetable.h"
#include "engine/encoding.h"
#include "engine/morsetiming.h"
#include "engine/numeric.h"
#include "engine/settings.h"
#include "engine/settingsstore.h"
#include "engine/soundexport.h"
#include "engine/soundformat.h"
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

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

void printErr(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputs("\n", stderr);
}

// Gives back the status for a wrong option, 2, so that a caller can report and return, or report
// and set *status, in one expression.
int usageError(const QString& message)
{
    printErr(QStringLiteral("tavelin : ") + message);
    printErr(QStringLiteral("Voir « tavelin --render --help »."));
    return 2;
}

// Accepts "12", "12.", ".5" and "-3", but not an empty text, a lone ".", "1,5" or "1e3". The
// anchors make the whole text count, so surrounding spaces fail unless the caller trims them
// first.
bool isNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    return number.match(text).hasMatch();
}

// Why the command line refuses a setting's value, or nullopt. Out of its
// range, a number is clamped later as its control would, except where the
// table says it is refused.
std::optional<QString> optionRefusal(const settings::Field& f, const QString& value)
{
    const QString name = QString::fromLatin1(f.key);
    // The value is compared untrimmed, so only the exact texts 0 and 1 pass.
    if (f.kind == settings::Kind::Boolean) {
        if (value != u"0" && value != u"1")
            return QStringLiteral("--%1 vaut 0 ou 1, pas « %2 ».").arg(name, value);
        return std::nullopt;
    }
    // For these fields settings::refusal has the last word, an empty reason meaning accepted; the
    // number test below is not reached.
    if (f.bound == settings::Bound::Refuse) {
        const QString why = settings::refusal(f, value);
        return why.isEmpty() ? std::nullopt : std::optional<QString>(why);
    }
    // Kinds that are neither Boolean nor numeric, and not bound by refusal, accept whatever text
    // is given.
    if (f.kind != settings::Kind::Integer && f.kind != settings::Kind::Decimal)
        return std::nullopt;
    if (!isNumber(value.trimmed()))
        return QStringLiteral("la valeur « %1 » de --%2 n'est pas un nombre.").arg(value, name);
    // A free number (SUP) has no clamp of its own: below its limit it is refused.
    if (f.bound == settings::Bound::Free && readNumber(value) < f.low) {
        if (f.low == 0)
            return QStringLiteral("--%1 ne peut pas être négatif (« %2 »).").arg(name, value);
        return QStringLiteral("--%1 ne peut pas être inférieur à %2 (« %3 »).")
            .arg(name, numberText(f.low), value);
    }
    return std::nullopt;
}

// What the command line asked for. The optional members tell an option left out from one given
// empty: --text "" is a text, so standard input is not read in its place.
struct Options
{
    QString out;
    std::optional<QString> text;
    std::optional<QString> file;
    std::optional<QString> user;
    std::optional<QString> quality;
    QString appdir;
    // Holds one value per key, so the last of a repeated option wins. run() applies them in key
    // order, not in the order typed.
    std::map<QString, QString> values; // overrides, by settings key
    bool help = false;
};

// Parses "--name value" and "--name=value"; nullopt after printing the error.
std::optional<Options> parse(QStringList args, int* status)
{
    // Only one leading word is tolerated, which lets the caller pass the list with or without the
    // program's name. Another undashed word in option position is refused by the loop.
    if (!args.isEmpty() && !args.first().startsWith(u'-'))
        args.removeFirst(); // the program's name
    Options o;
    // Help is looked for before anything is checked, so it is given even beside wrong options or
    // without an output file.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        o.help = true;
        return o;
    }
    bool haveOut = false;
    // These names are handled here and never looked up in the settings table, so they take
    // precedence over a setting with the same key.
    const QStringList own = {"render", "text", "file", "user", "appdir", "qualite"};
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString arg = args[i];
        if (!arg.startsWith(QStringLiteral("--"))) {
            *status = usageError(QStringLiteral("argument inattendu « %1 ».").arg(arg));
            return std::nullopt;
        }
        QString name = arg.mid(2);
        std::optional<QString> value;
        // Only the first equals sign separates name from value: "--text=a=b" gives the name "text"
        // and the value "a=b".
        const qsizetype eq = name.indexOf(u'=');
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        }
        // Every setting with an option in the settings table may be overridden.
        const settings::Field* setting = own.contains(name) ? nullptr : settings::find(name);
        // A setting that the table gives no option text is treated as unknown, just as
        // settingOptionsHelp leaves it out of the help.
        if (setting && !setting->option)
            setting = nullptr;
        if (!setting && !own.contains(name)) {
            *status = usageError(QStringLiteral("option inconnue « --%1 ».").arg(name));
            return std::nullopt;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                *status = usageError(QStringLiteral("l'option --%1 attend une valeur.").arg(name));
                return std::nullopt;
            }
            // The next argument is taken whatever it looks like, so "--text --file" makes "--file"
            // the text. Advancing i keeps it from being read again as an option.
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
        } else {
            // setting cannot be null here: the command's own names were handled by the branches
            // above, and a name that is neither own nor a setting has already returned.
            const std::optional<QString> refused = optionRefusal(*setting, *value);
            if (refused) {
                *status = usageError(*refused);
                return std::nullopt;
            }
            // Numbers are stored without the surrounding spaces that optionRefusal ignored when it
            // checked them; other values keep their spaces as typed.
            const bool numeric = setting->kind == settings::Kind::Integer ||
                                 setting->kind == settings::Kind::Decimal;
            o.values[name] = numeric ? value->trimmed() : *value;
        }
    }
    // Covers both a missing --render and one with an empty name, such as "--render=".
    if (!haveOut || o.out.isEmpty()) {
        *status = usageError(QStringLiteral("--render attend le nom du fichier son à écrire."));
        return std::nullopt;
    }
    // Presence counts, not content: --text "" beside --file is refused too.
    if (o.text && o.file) {
        *status = usageError(QStringLiteral("--text et --file ne vont pas ensemble."));
        return std::nullopt;
    }
    return o;
}

// Returns 2 when an option, a value or the resulting timing is refused, and 1 when the folder, the
// text, the code table or the export fails. The error text is filled by the step that fails and
// printed at once.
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
    // The output name and quality are judged before any text is read, so a wrong extension does
    // not leave the command waiting on standard input.
    const std::optional<SoundFormat> format = soundFormatFor(o->out, o->quality, &error);
    if (!format)
        return usageError(error);

    const QString folder = programFolder(o->appdir, &error);
    if (folder.isEmpty()) {
        printErr(error);
        return 1;
    }
    const ProgramPaths paths = ProgramPaths::forFolders(folder, programDataFolder(o->appdir, folder));

    QString text;
    if (o->text) {
        text = *o->text;
    } else {
        // Descriptor 0 is standard input, used only when neither --text nor --file was given.
        const LoadedText loaded = o->file ? loadTextFile(*o->file) : loadTextStream(0);
        if (!loaded.error.isEmpty()) {
            printErr(loaded.error);
            return 1;
        }
        text = loaded.text;
    }

    SettingsStore store;
    // --user selects whose settings are loaded; without it the last user's are. The overrides must
    // come after this load to prevail over the stored values.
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

    // Needs the settings with their overrides applied. A failure counts as a wrong value, hence
    // status 2 rather than 1.
    const TimingReport timing = calcConfig(timingInputs(settings), table);
    if (!timing.timing) {
        printErr(timing.error);
        return 2;
    }

    // The output name is set on the request once it is built, so the sound goes to the --render
    // file whatever soundRequest put there.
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
    // A failed export prints its own message, then the system's reason in parentheses on a second
    // line when there is an error number.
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
    // QCoreApplication keeps references to argc and argv, which must therefore outlive it; static
    // storage ensures this. Qt sees only this fixed name, while the user's arguments go straight
    // to run().
    static char name[] = "tavelin";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    // An application that already exists is reused. One made here is destroyed on return, after
    // run() has finished and its local store is gone.
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    return run(arguments);
}

namespace {

// The help of the settings' options, from the settings table: each line
// "  --key VALUE" then its text from the 22nd column, at most 78 columns.
QString settingOptionsHelp()
{
    constexpr qsizetype kTextColumn = 21;
    constexpr qsizetype kWidth = 78;
    QString out = QStringLiteral("Chaque réglage peut être remplacé, sous le nom de sa clé :\n");
    QStringList refused;
    for (const settings::Field& f : settings::fields()) {
        if (!f.option)
            continue;
        const QString name = QStringLiteral("--") + QString::fromLatin1(f.key);
        if (f.bound == settings::Bound::Refuse)
            refused << name;
        // %2 is tested first because a text with both limits contains %1 as well. A text with
        // neither is left as it is.
        QString text = QString::fromUtf8(f.help);
        if (text.contains(QLatin1String("%2")))
            text = text.arg(numberText(f.low), numberText(f.high));
        else if (text.contains(QLatin1String("%1")))
            text = text.arg(numberText(f.low));
        QString line = QStringLiteral("  ") + name + u' ' + QString::fromLatin1(f.option);
        // Padding to 20 characters plus one space starts the text in the 22nd column. A longer
        // name is not cut: its text begins one space after it.
        line = line.leftJustified(kTextColumn - 1) + u' ';
        bool first = true;
        for (const QString& word : text.split(u' ')) {
            // The 1 counts the space before the word: after 70 characters a word of 7 still fits,
            // 70 + 1 + 7 = 78, while one of 8 moves to the next line. A word too long for any line
            // is still placed, since the first word of a line is not tested.
            if (!first && line.size() + 1 + word.size() > kWidth) {
                out += line + u'\n';
                line = QString(kTextColumn, u' ');
                first = true;
            }
            line += (first ? QString() : QStringLiteral(" ")) + word;
            first = false;
        }
        out += line + u'\n';
    }
    const settings::Field& speed = settings::field(Setting::Speed);
    // Joins the names as a French list: three give "--a, --b et --c", one stands alone and none
    // gives an empty text.
    const QString last = refused.isEmpty() ? QString() : refused.takeLast();
    const QString named =
        refused.isEmpty() ? last : refused.join(QStringLiteral(", ")) + QStringLiteral(" et ") + last;
    // The example of a value brought back to its limit is computed from the speed's lower limit in
    // the table, so it follows any change there.
    out += QStringLiteral("Une valeur hors limites est ramenée à la limite, comme dans le panneau des\n"
                          "réglages (une vitesse de %1 devient %2), sauf pour\n"
                          "%3, refusés hors limites.\n"
                          "Les nombres s'écrivent avec un point.\n")
               .arg(numberText(speed.low - 1), numberText(speed.low), named);
    return out;
}

} // namespace

QString renderUsage()
{
    // The three texts are substituted in a single pass, so a percent sign inside one of them is
    // not expanded again. The numbers, not the order of appearance, tie each place to its
    // argument: %2 comes first in the text but takes the sound formats.
    return QStringLiteral(
        "Utilisation : tavelin --render SORTIE.wav [--text TEXTE | --file FICHIER] [options]\n"
        "\n"
        "Écrit le son Morse d'un texte dans le fichier SORTIE, exactement comme le\n"
        "programme prépare la musique d'un exercice. Ni écran ni serveur de son ne\n"
        "sont nécessaires. Le format suit l'extension du nom :\n"
        "%2"
        "  --qualite 8k8|48k16  la qualité d'un %3 (8k8 par défaut)\n"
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
        "%1"
        "\n"
        "Code de sortie : 0 fichier écrit, 1 échec (base, texte, texte sans aucun\n"
        "caractère à jouer ou fichier son),\n"
        "2 option ou valeur incorrecte.\n")
        .arg(settingOptionsHelp(), soundFormatsHelp(),
             twoQualityExtensions().join(QStringLiteral(" ou d'un ")));
}
