#pragma once

#include "correction/clubserver.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// The throwaway PostgreSQL cluster that scripts/test.sh starts on a private
// socket (TAVELIN_PG_SOCKET); tests that need it skip without it.
namespace pgcluster {

inline bool available()
{
    return !qEnvironmentVariableIsEmpty("TAVELIN_PG_SOCKET");
}

// The server as `role` (the administrator when empty) sees it, on `database`.
inline correction::ClubServer server(const QString& database, const QString& role = {},
                                     const QString& password = {})
{
    correction::ClubServer s;
    s.host = qEnvironmentVariable("TAVELIN_PG_SOCKET");
    s.port = qEnvironmentVariableIntValue("TAVELIN_PG_PORT");
    s.database = database;
    s.learner = role.isEmpty() ? qEnvironmentVariable("TAVELIN_PG_ADMIN") : role;
    s.password = password;
    return s;
}

// An administrator's connection `name` to `database`, opened (no schema check).
inline QSqlDatabase admin(const QString& database, const QString& name)
{
    correction::ClubSession session;
    const correction::ClubError e =
        correction::openClub(server(database), name, &session, 10, true);
    if (e)
        qWarning("admin connection: %s", qPrintable(e.message));
    return QSqlDatabase::database(name, false);
}

inline void close(const QString& name)
{
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
}

// Runs statements as the administrator; false (with a warning) on the first failure.
inline bool exec(QSqlDatabase db, const QStringList& statements)
{
    QSqlQuery q(db);
    for (const QString& s : statements) {
        if (!q.exec(s)) {
            qWarning("%s: %s", qPrintable(s), qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

// A new, empty database of that name (an older one is dropped).
inline bool freshDatabase(const QString& database)
{
    bool ok;
    {
        QSqlDatabase db = admin(QStringLiteral("postgres"), QStringLiteral("pg-fresh"));
        ok = exec(db, {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database),
                       QStringLiteral("CREATE DATABASE %1").arg(database)});
    }
    close(QStringLiteral("pg-fresh"));
    return ok;
}

// Stops or starts the whole server (the tests that cut it).
inline bool control(const QString& action)
{
    const QString ctl = qEnvironmentVariable("TAVELIN_PG_CTL");
    QStringList args{action};
    if (action == QLatin1String("stop"))
        args << QStringLiteral("-m") << QStringLiteral("fast");
    return QProcess::execute(ctl, args) == 0;
}

} // namespace pgcluster
