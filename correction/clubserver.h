#pragma once

#include <QMetaType>
#include <QString>

class QSqlError;
class SettingsStore;

namespace correction {

// Where a club keeps its shared history, stored per user. The password is
// never stored: libpq finds it in ~/.pgpass or a service file, or the window
// asks for it once per start and keeps it in memory only (`password`).
struct ClubServer
{
    QString host; // a name, an address, or a Unix socket folder (starting with "/")
    int port = 5432;
    QString database;
    QString learner;  // the PostgreSQL role the learner logs in as
    QString password; // never written anywhere

    // No club server: the local history only (the default).
    bool isSet() const { return !host.isEmpty() && !database.isEmpty() && !learner.isEmpty(); }

    static ClubServer load(const SettingsStore& store, const QString& user);
    void save(SettingsStore& store, const QString& user) const;
};

// PostgreSQL's longest name (NAMEDATALEN - 1), in bytes.
inline constexpr int kMaxRoleBytes = 63;

// Empty when `name` can be a PostgreSQL role; otherwise why not, in French.
QString roleNameProblem(const QString& name);

// `name` quoted as an SQL identifier: no name can break out of the quotes.
QString quotedIdentifier(const QString& name);

// How a failure is handled.
enum class ClubFailure
{
    None,
    Unreachable, // server away, network cut, timeout: try again later
    Password,    // wrong or missing password: ask the learner
    Refused,     // the server refuses this (privileges, unknown role or base, newer schema)
    Duplicate,   // the unique id is already on the server
};

struct ClubError
{
    ClubFailure kind = ClubFailure::None;
    QString message; // French
    explicit operator bool() const { return kind != ClubFailure::None; }
};

// A failure of the QPSQL driver, classified, with its reason in French.
ClubError clubError(const QSqlError& error);

// What is known of an open connection.
struct ClubSession
{
    bool encrypted = false;
    bool instructor = false;
    int schemaVersion = 0;
};

// Opens connection `name` (in the calling thread) with short timeouts, TLS
// when the server offers it, then asks the server whether this connection is
// encrypted and which schema it holds; a schema other than this program's
// is refused unless `anySchema` (the administrator's set-up). Nothing waits
// longer than `timeoutSeconds` for the server. An empty learner name is
// libpq's default user (the administrator's own account).
ClubError openClub(const ClubServer& server, const QString& name, ClubSession* session,
                   int timeoutSeconds = 5, bool anySchema = false);

// The libpq options used by openClub.
QString clubConnectOptions(int timeoutSeconds);

// "chiffrée (TLS)" / "non chiffrée".
QString encryptionText(bool encrypted);

} // namespace correction

Q_DECLARE_METATYPE(correction::ClubFailure)
