#include "correction/notercli.h"

#include "correction/marking.h"
#include "correction/markingtext.h"
#include "shell/textload.h"

#include <optional>

namespace {

struct Request
{
    QString sent;
    QString copy;
    int limit = defaultErrorLimit();
};

std::optional<Request> parse(const QStringList& args, QString* error)
{
    Request r;
    QStringList files;
    for (qsizetype k = 0; k < args.size(); ++k) {
        if (args[k] == QLatin1String("--limite")) {
            bool ok = false;
            const int limit = k + 1 < args.size() ? args[k + 1].toInt(&ok) : 0;
            // The exam window's range.
            if (!ok || limit < 0 || limit > highestErrorLimit()) {
                *error = QStringLiteral("--limite attend un nombre d'erreurs par partie, de 0 à %1.")
                             .arg(highestErrorLimit());
                return std::nullopt;
            }
            r.limit = limit;
            ++k;
        } else {
            files.append(args[k]);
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

int markingCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    QString error;
    const std::optional<Request> request = parse(args, &error);
    if (!request) {
        err << "tavelin --noter : " << error << '\n'
            << "Usage : tavelin --noter ENVOYE.txt COPIE.txt [--limite N]\n";
        return 2;
    }
    const LoadedText sent = readTextFile(request->sent);
    const LoadedText copy = sent.error.isEmpty() ? readTextFile(request->copy) : LoadedText{};
    if (const QString& why = sent.error.isEmpty() ? copy.error : sent.error; !why.isEmpty()) {
        err << why << '\n';
        return 2;
    }
    const Marking marking = markCopy(sent.text, copy.text, request->limit);
    if (!marking.error.isEmpty()) {
        err << marking.error << '\n';
        return 2;
    }
    out << markingReport(marking);
    return marking.admitted ? 0 : 1;
}
