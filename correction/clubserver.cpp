/*
 * Keeps a user's club server settings, opens the PostgreSQL connection through Qt's QPSQL driver,
 * and sorts driver errors into a few failure kinds with French messages. openClub joins these
 * parts: it checks the role name, configures the named connection, sets the session's timeouts,
 * then asks about encryption, instructor membership and the schema version. Driver errors met on
 * the way go through clubError, so a caller can act on the kind alone. The connection belongs to
 * Qt's registry under its name: it stays registered after a failure, and a later call with the
 * same name closes it and sets it up again.
 */
#include "correction/clubserver.h"

#include "correction/clubschema.h"
#include "engine/settingsstore.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>

namespace correction {

namespace {

// load() and save() share these keys; a changed key would leave the values already stored under
// the old one unread.
constexpr const char* kHostKey = "club_hote";
constexpr const char* kPortKey = "club_port";
constexpr const char* kDatabaseKey = "club_base";
constexpr const char* kLearnerKey = "club_apprenant";

bool contains(const QString& text, const char* part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

} // namespace

// The password is not among the stored values, so the caller must fill it in before openClub when
// the server needs one from here.
ClubServer ClubServer::load(const SettingsStore& store, const QString& user)
{
    ClubServer s;
    s.host = store.get(user, QString::fromLatin1(kHostKey), QString());
    bool ok = false;
    const int port =
        store.get(user, QString::fromLatin1(kPortKey), QStringLiteral("5432")).toInt(&ok);
    // Text that is no number, or a number outside 1 to 65535, falls back to the default: "abc" and
    // "70000" both give 5432.
    s.port = ok && port > 0 && port < 65536 ? port : 5432;
    s.database = store.get(user, QString::fromLatin1(kDatabaseKey), QString());
    s.learner = store.get(user, QString::fromLatin1(kLearnerKey), QString());
    return s;
}

void ClubServer::save(SettingsStore& store, const QString& user) const
{
    store.save(user, QString::fromLatin1(kHostKey), host);
    store.save(user, QString::fromLatin1(kPortKey), QString::number(port));
    store.save(user, QString::fromLatin1(kDatabaseKey), database);
    store.save(user, QString::fromLatin1(kLearnerKey), learner);
}

QString roleNameProblem(const QString& name)
{
    // Trimming serves this test only: a name with spaces around it is kept as typed, and those
    // spaces count in the length below.
    if (name.trimmed().isEmpty())
        return QStringLiteral("Le nom d'apprenant est vide.");
    if (name.contains(QChar(0)))
        return QStringLiteral(
            "Le nom d'apprenant contient un caractère nul, que PostgreSQL refuse.");
    // The limit counts UTF-8 bytes, not characters: 40 letters "é" make 80 bytes and are refused,
    // while 40 letters "e" pass.
    const qsizetype bytes = name.toUtf8().size();
    if (bytes > kMaxRoleBytes)
        return QStringLiteral(
                   "Le nom d'apprenant « %1… » est trop long (%2 octets) : PostgreSQL n'accepte "
                   "pas plus de %3 octets pour le nom d'un rôle.")
            .arg(name.left(20))
            .arg(bytes)
            .arg(kMaxRoleBytes);
    return {};
}

// A quote inside the name is doubled, which is how SQL writes it: a"b becomes "a""b".
QString quotedIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(u'"', QLatin1String("\"\""));
    return u'"' + inner + u'"';
}

// The first matching test wins, so the order matters. Failures while connecting often carry no
// SQLSTATE, which is why many tests also look for libpq's English wording. Specific causes come
// before the broad connection test, because libpq may put "connection to server" in front of a
// login refusal too.
ClubError clubError(const QSqlError& error)
{
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // The server's own (English) words go to standard error only.
    if (!text.isEmpty())
        std::fprintf(stderr, "tavelin: PostgreSQL: %s\n", qPrintable(text.simplified()));
    auto make = [](ClubFailure kind, const QString& message) { return ClubError{kind, message}; };
    // 23505 is PostgreSQL's unique violation. It has its own kind so that a copy sent twice can be
    // told from a real refusal.
    if (code == QLatin1String("23505"))
        return make(ClubFailure::Duplicate, QStringLiteral("cette copie est déjà sur le serveur"));
    if (code == QLatin1String("28P01") || contains(text, "password authentication failed"))
        return make(ClubFailure::Password, QStringLiteral("le mot de passe est refusé"));
    if (contains(text, "no password supplied"))
        return make(ClubFailure::Password, QStringLiteral("le serveur demande un mot de passe"));
    // A missing table (42P01) or schema (3F000) is classed with a missing privilege (42501).
    if (code == QLatin1String("42501") || code == QLatin1String("42P01") ||
        code == QLatin1String("3F000") || contains(text, "row-level security") ||
        contains(text, "permission denied"))
        return make(ClubFailure::Refused,
                    QStringLiteral("le serveur refuse cette opération à ce rôle"));
    // 57014 is a cancelled statement and 55P03 a lock not obtained: what the statement_timeout and
    // lock_timeout set in openClub lead to.
    if (code == QLatin1String("57014") || code == QLatin1String("55P03") ||
        contains(text, "timeout expired") ||
        contains(text, "canceling statement due to statement timeout"))
        return make(ClubFailure::Unreachable, QStringLiteral("le serveur ne répond pas à temps"));
    if (contains(text, "does not support SSL"))
        return make(ClubFailure::Refused, QStringLiteral("le serveur refuse le chiffrement TLS"));
    // Tested before the role, since a missing database whose name contains "role" would match both
    // tests.
    if (code == QLatin1String("3D000") ||
        (contains(text, "database") && contains(text, "does not exist")))
        return make(ClubFailure::Refused, QStringLiteral("cette base n'existe pas sur le serveur"));
    if (contains(text, "role") && contains(text, "does not exist"))
        return make(ClubFailure::Refused,
                    QStringLiteral("ce nom d'apprenant n'est pas un rôle du serveur"));
    // The server fills the club from the connected role, so a null refused there (23502) means
    // that the role has no club.
    if (code == QLatin1String("23502") && contains(text, "club"))
        return make(ClubFailure::Refused, QStringLiteral("ce rôle n'est membre d'aucun club"));
    // PostgreSQL gives 28000 for an unknown role as well, so the role test above has to come
    // first.
    if (contains(text, "no pg_hba.conf entry") || code == QLatin1String("28000"))
        return make(ClubFailure::Refused,
                    QStringLiteral("le serveur n'accepte pas ce rôle depuis cet ordinateur"));
    if (contains(text, "Connection refused") || contains(text, "No such file or directory") ||
        contains(text, "could not translate host name") || contains(text, "could not connect") ||
        contains(text, "connection to server") || contains(text, "server closed the connection") ||
        contains(text, "no connection to the server") || contains(text, "could not receive data") ||
        contains(text, "could not send data") || contains(text, "terminating connection") ||
        contains(text, "the database system is") || code.startsWith(QLatin1String("08")) ||
        code.startsWith(QLatin1String("57P")))
        return make(ClubFailure::Unreachable, QStringLiteral("le serveur ne peut pas être joint"));
    // Without an SQLSTATE the server itself gave no verdict, so the failure counts as one to try
    // again later.
    if (error.type() == QSqlError::ConnectionError || code.isEmpty())
        return make(ClubFailure::Unreachable,
                    QStringLiteral("la connexion au serveur a échoué (%1)").arg(text.simplified()));
    return make(ClubFailure::Refused,
                QStringLiteral("le serveur refuse : %1").arg(text.simplified()));
}

// Both %1 take the same number of seconds, while tcp_user_timeout is in milliseconds: 5 gives
// connect_timeout=5, keepalives_idle=5 and tcp_user_timeout=10000.
QString clubConnectOptions(int timeoutSeconds)
{
    // TLS when offered; the TCP options find a cut network while a reply is awaited.
    return QStringLiteral("connect_timeout=%1;sslmode=prefer;application_name=Tavelin;keepalives=1;"
                          "keepalives_idle=%1;keepalives_interval=1;keepalives_count=3;"
                          "tcp_user_timeout=%2")
        .arg(timeoutSeconds)
        .arg(timeoutSeconds * 2000);
}

ClubError openClub(const ClubServer& server, const QString& name, ClubSession* session,
                   int timeoutSeconds, bool anySchema)
{
    // Only the set-up (`anySchema`) may leave the learner empty; otherwise an empty name is
    // refused here, before any network use.
    const QString problem =
        server.learner.isEmpty() && anySchema ? QString() : roleNameProblem(server.learner);
    if (!problem.isEmpty())
        return {ClubFailure::Refused, problem};
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        return {ClubFailure::Refused,
                QStringLiteral("le pilote PostgreSQL de Qt manque (paquet libqt6sql6-psql)")};
    // The false keeps Qt from opening the connection with its previous settings; new settings take
    // effect at the next open, hence the close() before them.
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.close();
    // Every value reaches libpq quoted by the driver: a name with quotes stays one value.
    db.setHostName(server.host);
    db.setPort(server.port);
    db.setDatabaseName(server.database);
    db.setUserName(server.learner);
    db.setPassword(server.password);
    db.setConnectOptions(clubConnectOptions(timeoutSeconds));
    if (!db.open())
        return clubError(db.lastError());
    QSqlQuery q(db);
    ClubError error;
    // PostgreSQL reads a bare number here as milliseconds: 5 seconds become 5000.
    const QString timeouts =
        QStringLiteral("SET statement_timeout = %1").arg(timeoutSeconds * 1000);
    // The server's notices would go to standard error in English.
    if (!q.exec(timeouts) ||
        !q.exec(QStringLiteral("SET lock_timeout = %1").arg(timeoutSeconds * 1000)) ||
        !q.exec(QStringLiteral("SET client_min_messages = warning")))
        error = clubError(q.lastError());
    else if (!q.exec(
                 QStringLiteral(
                     "SELECT coalesce((SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()), "
                     "false), coalesce(pg_has_role(current_user, to_regrole('%1'), 'MEMBER'), "
                     "false)")
                     .arg(QString::fromLatin1(kInstructorGroup))) ||
             !q.next())
        error = clubError(q.lastError());
    if (error) {
        db.close();
        return error;
    }
    // `session` is written only from here on, so an earlier failure leaves it untouched; a refused
    // schema leaves it filled.
    session->encrypted = q.value(0).toBool();
    // Also false when the instructor group does not exist: to_regrole then gives null, which the
    // query's coalesce turns into false.
    session->instructor = q.value(1).toBool();
    QString why;
    session->schemaVersion = clubSchemaVersion(db, &why);
    // A negative version means that it could not be read, with the reason in `why`.
    if (session->schemaVersion < 0) {
        db.close();
        return {ClubFailure::Unreachable, why};
    }
    const QString schema = anySchema ? QString() : schemaProblem(session->schemaVersion);
    if (!schema.isEmpty()) {
        db.close();
        return {ClubFailure::Refused, schema};
    }
    return {};
}

QString encryptionText(bool encrypted)
{
    return encrypted ? QStringLiteral("chiffrée (TLS)") : QStringLiteral("non chiffrée");
}

} // namespace correction
