/*
 * Marks one text file against another from the command line. The arguments are parsed, the files
 * read, the rule settled, and only then is the marking made and printed. Each failure goes to
 * `err` and returns 2 before anything is written to `out`, so the report is never partial.
 */
#include "correction/notercli.h"

#include "correction/marking.h"
#include "correction/markingtext.h"
#include "correction/passrule.h"
#include "shell/textload.h"

#include <optional>

namespace {

struct Request
{
    QString sent;
    QString copy;
    std::optional<int> limit;
    QString profile;
};

// Options may stand before, between or after the two file names, and the last value of a repeated
// option wins. The first bad argument ends the parsing with its reason in `error`.
std::optional<Request> parse(const QStringList& args, QString* error)
{
    Request r;
    QStringList files;
    for (qsizetype k = 0; k < args.size(); ++k) {
        const QString& arg = args[k];
        if (arg == QLatin1String("--limite") || arg.startsWith(QLatin1String("--limite="))) {
            // Both option names have 8 characters, so a longer argument has its "=" at index 8 and
            // its value from 9: "--limite=3" gives "3".
            const bool joined = arg.size() > 8;
            bool ok = false;
            // With `--limite` as the last argument the value is empty, toInt fails, and the
            // message is the same as for a bad number.
            const QString value = joined ? arg.mid(9) : k + 1 < args.size() ? args[k + 1] : QString();
            const int limit = value.toInt(&ok);
            // The exam window's range.
            if (!ok || limit < 0 || limit > highestErrorLimit()) {
                *error = QStringLiteral("--limite attend un nombre d'erreurs par partie, de 0 à %1.")
                             .arg(highestErrorLimit());
                return std::nullopt;
            }
            r.limit = limit;
            // The value was the next argument; unless it is skipped, it would be taken for a file
            // name.
            if (!joined)
                ++k;
        } else if (arg == QLatin1String("--profil") || arg.startsWith(QLatin1String("--profil="))) {
            const bool joined = arg.size() > 8;
            const QString value = joined ? arg.mid(9) : k + 1 < args.size() ? args[k + 1] : QString();
            if (value.trimmed().isEmpty()) {
                *error = QStringLiteral("--profil attend le nom d'un profil d'examen.");
                return std::nullopt;
            }
            r.profile = value;
            if (!joined)
                ++k;
        } else if (arg == QLatin1String("--")) {
            files.append(args.mid(k + 1)); // what follows is file names, even "--x"
            break;
        } else if (arg.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("option inconnue « %1 ».").arg(arg);
            return std::nullopt;
        } else {
            // An argument with a single dash, such as "-x", also lands here as a file name.
            files.append(arg);
        }
    }
    if (files.size() != 2) {
        *error = QStringLiteral("il faut le texte envoyé et la copie.");
        return std::nullopt;
    }
    r.sent = files[0];
    r.copy = files[1];
    return r;
}

} // namespace

int markingCommand(const QStringList& args, QTextStream& out, QTextStream& err,
                   const ProfileLookup& profiles, std::optional<int> storedLimit)
{
    QString error;
    const std::optional<Request> request = parse(args, &error);
    if (!request) {
        err << "tavelin --noter : " << error << '\n'
            << "Usage : tavelin --noter ENVOYE.txt COPIE.txt [--limite N] [--profil NOM]\n";
        return 2;
    }
    const LoadedText sent = readTextFile(request->sent);
    // The copy is read only once the sent text was, so the message concerns the first file that
    // failed.
    const LoadedText copy = sent.error.isEmpty() ? readTextFile(request->copy) : LoadedText{};
    if (const QString& why = sent.error.isEmpty() ? copy.error : sent.error; !why.isEmpty()) {
        err << why << '\n';
        return 2;
    }
    // As the window refuses it: with nothing sent, there is nothing to mark.
    if (markedCharacters(sent.text).isEmpty()) {
        // Blanks and line breaks alone count as empty. Without this refusal, an empty copy of an
        // empty text would show no error and be admitted.
        err << QStringLiteral("tavelin --noter : le texte envoyé « %1 » est vide : il n'y a rien "
                              "à noter.")
                   .arg(request->sent)
            << '\n';
        return 2;
    }
    // The profile's rule; --limite sets its number of errors.
    std::optional<NamedRule> profile;
    if (!request->profile.isEmpty()) {
        // This reason stands when no lookup was given; otherwise the lookup can replace it.
        QString why = QStringLiteral("aucun profil d'examen n'est connu.");
        if (profiles)
            profile = profiles(request->profile, &why);
        if (!profile) {
            err << "tavelin --noter : " << why << '\n';
            return 2;
        }
    }
    // The limit is settled from weakest to strongest: the rule's own number, the stored limit if
    // there is no profile, then `--limite`. With 3 stored, `--limite 7` gives 7; with a profile
    // that allows 5 and no option, the stored 3 is ignored and 5 holds.
    correction::PassRule rule = profile ? profile->rule : correction::PassRule{};
    if (!profile && storedLimit)
        rule.maxErrors = *storedLimit;
    if (request->limit)
        rule.maxErrors = *request->limit;
    // This judges each part by itself; a profile's rule then replaces the verdicts, as it may
    // count all the parts together.
    Marking marking = markCopy(sent.text, copy.text, rule.maxErrors);
    if (profile)
        correction::applyRule(marking, rule);
    if (!marking.error.isEmpty()) {
        err << marking.error << '\n';
        return 2;
    }
    if (profile)
        out << "Profil : " << profile->name << '\n';
    out << markingReport(marking);
    return marking.admitted ? 0 : 1;
}
