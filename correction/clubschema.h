#pragma once

#include <QString>
#include <QStringList>

// The club's tables on the PostgreSQL server, in schema "tavelin": a version
// table, then one upgrade per version, each in one transaction. Who reads
// and writes what is the server's business: row-level security policies,
// forced on the owner too, give each learner's role their own rows only and
// an instructor's role the rows of their clubs.

class QSqlDatabase;

namespace correction {

// The version this program writes; a server with a newer one is refused.
inline constexpr int kClubSchemaVersion = 2;

// The group roles of learners and instructors.
inline constexpr const char* kLearnerGroup = "tavelin_eleves";
inline constexpr const char* kInstructorGroup = "tavelin_instructeurs";

// The version on the server: 0 when there is no schema yet, -1 when it cannot
// be read (`why` says why, in French).
int clubSchemaVersion(QSqlDatabase& db, QString* why);

// Empty when a program of this version can use a server at `version`;
// otherwise what to tell the learner, in French.
QString schemaProblem(int version);

// Creates the group roles, then the schema or the upgrades it lacks up to
// `target`, each upgrade in one transaction. Run by the club's administrator
// (a role that may create roles). Empty on success, else French.
QString upgradeClubSchema(QSqlDatabase& db, int target = kClubSchemaVersion);

// Adds learners and instructors to `club`: each a login role (created when
// missing, without a password: the administrator sets it with psql's
// \password) in its group. Names are quoted as identifiers; one that cannot
// be a role is refused. Empty on success, else French.
QString addClubMembers(QSqlDatabase& db, const QString& club, const QStringList& learners,
                       const QStringList& instructors);

} // namespace correction
