/*
 * Decides from the arguments alone whether a run ends in the terminal or goes on to the window.
 * runCommandLine first searches the whole list for an option of kCommands and hands that list to
 * its function. Failing that, it reads the arguments from left to right, answers those of kAnswers
 * at once and otherwise accepts only --appdir. A status in the result ends the process, with 2 for
 * a refused argument; nullopt lets the caller open the window. The list must come without the
 * program's name, which commandArguments drops, since the loop would refuse it as an unknown
 * option.
 */
#include "app/commandline.h"

#include "app/rendercli.h"
#include "correction/clubinitcli.h"
#include "correction/notercli.h"
#include "engine/settings.h"
#include "engine/settingsstore.h"
#include "engine/settingtable.h"
#include "exercises/profilestore.h"
#include "ui/correction/profilerule.h"

#include <QTextStream>

#include <cstdio>

namespace {

QString usage()
{
    // arg() applies to this literal alone, before renderUsage() is appended, so it cannot touch a
    // percent sign in the render help.
    return QStringLiteral(
               "Tavelin %1 — entraînement à la lecture au son de la télégraphie (CW).\n"
               "\n"
               "Utilisation :\n"
               "  tavelin [--appdir DOSSIER]     lance le programme\n"
               "  tavelin --render FICHIER.wav [options]\n"
               "                                 écrit un exercice en Morse dans un fichier son\n"
               "  tavelin --noter ENVOYE.txt COPIE.txt [--limite N] [--profil NOM]\n"
               "                                 note une copie tapée dans un fichier : erreurs par\n"
               "                                 partie, texte marqué, verdict (code de sortie 0 si\n"
               "                                 admis, 1 si ajourné, 2 si les fichiers sont illisibles,\n"
               "                                 si le texte envoyé est vide ou si un texte dépasse\n"
               "                                 12 000 caractères)\n"
               "  tavelin --club-init --base BASE [--hote H] [--club NOM] [--eleve NOM]...\n"
               "                                 crée ou met à jour l'historique partagé d'un club sur\n"
               "                                 son serveur PostgreSQL (par l'administrateur du club)\n"
               "  tavelin --help                 affiche cette aide\n"
               "  tavelin --version              affiche la version\n"
               "\n"
               "Dossier du programme (db, doc, import, qrm, tmp, wav, textes) : l'option\n"
               "--appdir, sinon la variable TAVELIN_HOME, sinon le dossier de l'exécutable\n"
               "s'il contient db/, sinon ~/.local/share/tavelin, rempli au premier lancement.\n"
               "\n")
               .arg(QStringLiteral(TAVELIN_VERSION)) +
           renderUsage();
}

// Writes in the encoding of the locale, the one commandArguments reads the arguments in, and
// flushes so that the text is out before the caller goes on.
void print(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// `--noter` takes the arguments that follow it.
int noter(const QStringList& args)
{
    // Both streams buffer their text; what is still in them when markingCommand returns is written
    // as they are destroyed at the end of this function.
    QTextStream out(stdout);
    QTextStream err(stderr);
    // --profil: the built-in profiles and the user's own.
    const ProfileLookup profiles = profileLookup(
        exercises::allProfiles(exercises::builtInProfiles(), exercises::readUserProfiles()));
    // The error limit stored for the last user, as --render reads its settings.
    SettingsStore store;
    // Only the error limit is filled in here, so no other setting of this object reflects what the
    // user stored.
    Settings stored;
    stored.apply(Setting::ErrorLimit,
                 store.get(store.lastUser(), QString::fromLatin1(settings::field(Setting::ErrorLimit).key)));
    // Whatever precedes --noter is dropped: "x --noter a.txt b.txt" passes on "a.txt" and "b.txt".
    // indexOf finds the option because runCommandLine calls this function only when the list
    // contains it.
    return markingCommand(args.mid(args.indexOf(QStringLiteral("--noter")) + 1), out, err, profiles,
                          stored.errorLimit());
}

int help(const QStringList&)
{
    print(stdout, usage());
    return 0;
}

int version(const QStringList&)
{
    // The GNU form: name and version, then the copyright and the licence.
    print(stdout,
          QStringLiteral("tavelin (Tavelin) %1\n"
                         "Copyright (C) 2026 les auteurs de Tavelin.\n"
                         "Licence GPLv3+ : GNU GPL version 3 ou ultérieure "
                         "<https://gnu.org/licenses/gpl.html>.\n"
                         "Ceci est un logiciel libre : vous êtes libre de le modifier et de le "
                         "redistribuer.\n"
                         "Il n'y a AUCUNE GARANTIE, dans la mesure de ce que permet la loi.\n")
              .arg(QStringLiteral(TAVELIN_VERSION)));
    return 0;
}

// Ties an option to the function that answers it. The function gets the complete argument list,
// not just what follows the option, and its result becomes the exit status.
struct Command
{
    const char* option;
    int (*run)(const QStringList& args);
};

// Commands that take the whole command line, wherever their option stands.
constexpr Command kCommands[] = {
    {"--render", renderCommand},
    {"--noter", noter},
    {"--club-init", correction::clubInitMain},
};

// Options answered as soon as they are read.
constexpr Command kAnswers[] = {
    {"--help", help},
    {"-h", help},
    {"--version", version},
};

} // namespace

QStringList commandArguments(int argc, char* argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Writes *appdir only when the option is given, so the caller's value otherwise stays. If --appdir
// is repeated, the last one counts.
std::optional<int> runCommandLine(const QStringList& args, QString* appdir)
{
    // This search comes before the loop below, so "--render a.wav --help" reaches the render
    // command, which prints its own help. When two commands are present, the order of the table
    // decides: --render wins over --noter.
    for (const Command& c : kCommands)
        if (args.contains(QLatin1String(c.option)))
            return c.run(args);
    // The first argument that settles the matter ends the reading: "--version --foo" prints the
    // version and returns 0, while "--foo --version" returns 2.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        for (const Command& c : kAnswers)
            if (a == QLatin1String(c.option))
                return c.run(args);
        // A bare "--appdir=" is caught here, so the branch that cuts the first 9 characters is
        // left with a folder of at least one character: "--appdir=/x" gives "/x".
        if (a == QLatin1String("--appdir") || a == QLatin1String("--appdir=")) {
            // Both ways of leaving out the folder end here. The bound must be tested before ++i
            // reads the next argument.
            if (a.endsWith(QLatin1Char('=')) || i + 1 >= args.size()) {
                print(stderr, QStringLiteral("tavelin : l'option --appdir demande un dossier "
                                             "(par exemple --appdir ~/tavelin)\n"));
                return 2;
            }
            *appdir = args[++i];
        } else if (a.startsWith(QLatin1String("--appdir="))) {
            *appdir = a.mid(9);
        } else {
            print(stderr, QStringLiteral("tavelin : option inconnue « %1 » (voir tavelin --help)\n")
                              .arg(a));
            return 2;
        }
    }
    return std::nullopt;
}
