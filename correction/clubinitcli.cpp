/*
 * Carries out `--club-init`: brings the club's database schema up to date and, if asked, adds
 * learners and instructors to a club. clubInitMain() supplies the Qt application and the output
 * streams, then hands the arguments after the option to clubInitCommand(). That parses them into a
 * Request, opens the connection, upgrades the schema and adds the members, stopping at the first
 * failure. The exit status is 2 for bad arguments, 1 for a connection or database failure and 0 on
 * success.
 */
#include "correction/clubinitcli.h"

#include "correction/clubschema.h"
#include "correction/clubserver.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <optional>

namespace correction {

namespace {

// Options left out keep the defaults of ClubServer; parse() insists only on the database, and on
// the club when members are named.
struct Request
{
    ClubServer server;
    QString club;
    QStringList learners;
    QStringList instructors;
};

// Arguments are read in pairs, option then value. --eleve and --instructeur add up when repeated;
// for the others the last value wins.
bool parse(const QStringList& args, Request* r, QString* error)
{
    for (qsizetype k = 0; k < args.size(); ++k) {
        const QString& a = args[k];
        // A last argument without a partner is refused whatever its name, which also keeps the ++k
        // below inside the list.
        if (k + 1 >= args.size()) {
            *error = QStringLiteral("option inconnue ou sans valeur : « %1 ».").arg(a);
            return false;
        }
        const QString value = args[++k];
        if (a == QLatin1String("--hote")) {
            r->server.host = value;
        } else if (a == QLatin1String("--port")) {
            bool ok = false;
            r->server.port = value.toInt(&ok);
            if (!ok || r->server.port <= 0 || r->server.port > 65535) {
                *error = QStringLiteral("--port attend un numéro de port, de 1 à 65535.");
                return false;
            }
        } else if (a == QLatin1String("--base")) {
            r->server.database = value;
        } else if (a == QLatin1String("--utilisateur")) {
            r->server.learner = value;
        } else if (a == QLatin1String("--club")) {
            r->club = value;
        } else if (a == QLatin1String("--eleve")) {
            r->learners.append(value);
        } else if (a == QLatin1String("--instructeur")) {
            r->instructors.append(value);
        } else {
            *error = QStringLiteral("option inconnue : « %1 ».").arg(a);
            return false;
        }
    }
    if (r->server.database.isEmpty()) {
        *error = QStringLiteral("il faut la base du club (--base).");
        return false;
    }
    // A club name made only of spaces counts as missing here, though the name is passed on
    // untrimmed.
    if ((!r->learners.isEmpty() || !r->instructors.isEmpty()) && r->club.trimmed().isEmpty()) {
        *error =
            QStringLiteral("il faut le nom du club (--club) pour y ajouter des apprenants ou des "
                           "instructeurs.");
        return false;
    }
    return true;
}

} // namespace

int clubInitCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    Request r;
    QString error;
    if (!parse(args, &r, &error)) {
        err << "tavelin --club-init : " << error << Qt::endl;
        return 2;
    }
    const QString connection = QStringLiteral("club-init");
    int status = 0;
    {
        // This scope ends before removeDatabase(): db has to be destroyed first, or Qt warns that
        // the connection is still in use.
        ClubSession session;
        if (const ClubError e = openClub(r.server, connection, &session, 10, true)) {
            err << "tavelin --club-init : le serveur du club ne peut pas être utilisé : "
                << e.message << '.' << Qt::endl;
            status = 1;
        } else {
            QSqlDatabase db = QSqlDatabase::database(connection, false);
            QString why = upgradeClubSchema(db);
            // An empty string means success. Members are added only after the schema upgrade, and
            // without --club the upgrade is all that is done.
            if (why.isEmpty())
                why = r.club.isEmpty() ? QString()
                                       : addClubMembers(db, r.club, r.learners, r.instructors);
            if (!why.isEmpty()) {
                err << "tavelin --club-init : " << why << Qt::endl;
                status = 1;
            } else {
                out << QStringLiteral("Historique du club prêt (version %1) dans la base « %2 », "
                                      "connexion %3.")
                           .arg(kClubSchemaVersion)
                           .arg(r.server.database, encryptionText(session.encrypted))
                    << Qt::endl;
                for (const QString& name : r.learners)
                    out << QStringLiteral("Apprenant du club « %1 » : %2").arg(r.club, name)
                        << Qt::endl;
                for (const QString& name : r.instructors)
                    out << QStringLiteral("Instructeur du club « %1 » : %2").arg(r.club, name)
                        << Qt::endl;
                if (!r.learners.isEmpty() || !r.instructors.isEmpty())
                    out << QStringLiteral("Donnez un mot de passe à chaque nouveau rôle avec psql "
                                          "(\\password NOM).")
                        << Qt::endl;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return status;
}

int clubInitMain(const QStringList& commandLine)
{
    // The SQL drivers are plugins, found through the application.
    static int argc = 1;
    // QCoreApplication keeps references to argc and argv, which must stay valid as long as it
    // lives, hence the statics.
    static char name[] = "tavelin";
    static char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    // Qt allows one application object at a time, so an existing one is used as it is.
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Drops everything up to and including the option: `tavelin --club-init --base x` finds it at
    // 1 and passes on `--base x`.
    return clubInitCommand(commandLine.mid(commandLine.indexOf(QStringLiteral("--club-init")) + 1),
                           out, err);
}

} // namespace correction
