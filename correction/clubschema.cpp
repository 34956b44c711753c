/*
 * Builds and upgrades the club's PostgreSQL tables and enrols people in them. Each version has its
 * own list of SQL statements; upgradeClubSchema creates the two group roles, then loops, one
 * transaction per version, until clubSchemaVersion reports the target. Access rests on the
 * database: grants open a table to a group, row policies then pick the rows by current_user, and
 * column defaults on the server supply a row's learner and club. addClubMembers needs the upgraded
 * schema, as it fills the members and instructors tables which those policies read.
 */
#include "correction/clubschema.h"

#include "correction/clubserver.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace correction {

namespace {

// Serialises upgrades by two administrators at once.
constexpr const char* kUpgradeLock = "SELECT pg_advisory_xact_lock(727365)";

// Each learner row carries its learner and club, set by the server; a part,
// an error or a reaction time belongs to an attempt of the same learner and
// club (so no learner can hang rows on another's attempt).
constexpr const char* kVersion1[] = {
    "CREATE SCHEMA tavelin",
    "CREATE TABLE tavelin.versions (version integer PRIMARY KEY, applied_at timestamptz NOT NULL "
    "DEFAULT now())",
    "CREATE TABLE tavelin.members (learner text PRIMARY KEY, club text NOT NULL)",
    "CREATE TABLE tavelin.instructors (instructor text NOT NULL, club text NOT NULL, "
    "PRIMARY KEY (instructor, club))",
    // The club of the role connected, read through its own members row.
    "CREATE FUNCTION tavelin.my_club() RETURNS text LANGUAGE sql STABLE AS "
    "$$ SELECT club FROM tavelin.members WHERE learner = current_user::text $$",
    "CREATE TABLE tavelin.attempts (uid uuid PRIMARY KEY, "
    "learner text NOT NULL DEFAULT current_user::text, club text NOT NULL DEFAULT "
    "tavelin.my_club(), "
    "taken_at timestamptz NOT NULL, kind text NOT NULL, speed double precision NOT NULL, "
    "tone integer NOT NULL, admitted boolean NOT NULL, received_at timestamptz NOT NULL DEFAULT "
    "now(), "
    "UNIQUE (uid, learner, club))",
    "CREATE INDEX attempts_by_learner ON tavelin.attempts (club, learner, taken_at DESC)",
    "CREATE TABLE tavelin.attempt_parts (attempt uuid NOT NULL, part integer NOT NULL, "
    "learner text NOT NULL DEFAULT current_user::text, club text NOT NULL DEFAULT "
    "tavelin.my_club(), "
    "sent text NOT NULL, errors integer NOT NULL, admitted boolean NOT NULL, "
    "PRIMARY KEY (attempt, part), FOREIGN KEY (attempt, learner, club) "
    "REFERENCES tavelin.attempts (uid, learner, club))",
    "CREATE TABLE tavelin.errors (attempt uuid NOT NULL, part integer NOT NULL, "
    "learner text NOT NULL DEFAULT current_user::text, club text NOT NULL DEFAULT "
    "tavelin.my_club(), "
    "sent text, copied text, FOREIGN KEY (attempt, learner, club) "
    "REFERENCES tavelin.attempts (uid, learner, club))",
    "CREATE INDEX errors_by_attempt ON tavelin.errors (attempt)",
    "GRANT USAGE ON SCHEMA tavelin TO tavelin_eleves, tavelin_instructeurs",
    "GRANT SELECT ON tavelin.versions, tavelin.members TO tavelin_eleves, tavelin_instructeurs",
    "GRANT SELECT ON tavelin.instructors TO tavelin_instructeurs",
    "GRANT SELECT, INSERT ON tavelin.attempts, tavelin.attempt_parts, tavelin.errors TO "
    "tavelin_eleves",
    "GRANT SELECT ON tavelin.attempts, tavelin.attempt_parts, tavelin.errors TO "
    "tavelin_instructeurs",
    "ALTER TABLE tavelin.members ENABLE ROW LEVEL SECURITY",
    "ALTER TABLE tavelin.members FORCE ROW LEVEL SECURITY",
    "ALTER TABLE tavelin.instructors ENABLE ROW LEVEL SECURITY",
    "ALTER TABLE tavelin.instructors FORCE ROW LEVEL SECURITY",
    "CREATE POLICY own_row ON tavelin.members FOR SELECT USING (learner = current_user::text)",
    "CREATE POLICY instructor_reads ON tavelin.members FOR SELECT TO tavelin_instructeurs USING "
    "(club IN (SELECT i.club FROM tavelin.instructors i WHERE i.instructor = current_user::text))",
    "CREATE POLICY own_row ON tavelin.instructors FOR SELECT USING (instructor = "
    "current_user::text)",
};

// The three policies of a learner's table.
QStringList learnerTable(const QString& table)
{
    // To be run once per table, as CREATE POLICY fails when the table already has a policy of that
    // name. The policies use tavelin.my_club() and tavelin.instructors, so both must exist before.
    // A role with no members row gets NULL from my_club(), and its inserts are refused.
    return {
        QStringLiteral("ALTER TABLE tavelin.%1 ENABLE ROW LEVEL SECURITY").arg(table),
        QStringLiteral("ALTER TABLE tavelin.%1 FORCE ROW LEVEL SECURITY").arg(table),
        QStringLiteral("CREATE POLICY learner_reads ON tavelin.%1 FOR SELECT TO tavelin_eleves "
                       "USING (learner = current_user::text)")
            .arg(table),
        QStringLiteral("CREATE POLICY learner_writes ON tavelin.%1 FOR INSERT TO tavelin_eleves "
                       "WITH CHECK (learner = current_user::text AND club = tavelin.my_club())")
            .arg(table),
        QStringLiteral(
            "CREATE POLICY instructor_reads ON tavelin.%1 FOR SELECT TO tavelin_instructeurs "
            "USING (club IN (SELECT i.club FROM tavelin.instructors i "
            "WHERE i.instructor = current_user::text))")
            .arg(table),
    };
}

// Reaction times of the recognition drills, one row per character shown.
constexpr const char* kVersion2[] = {
    "CREATE TABLE tavelin.reaction_times (attempt uuid NOT NULL, position integer NOT NULL, "
    "learner text NOT NULL DEFAULT current_user::text, club text NOT NULL DEFAULT "
    "tavelin.my_club(), "
    "character text NOT NULL, millis integer NOT NULL, PRIMARY KEY (attempt, position), "
    "FOREIGN KEY (attempt, learner, club) REFERENCES tavelin.attempts (uid, learner, club))",
    "GRANT SELECT, INSERT ON tavelin.reaction_times TO tavelin_eleves",
    "GRANT SELECT ON tavelin.reaction_times TO tavelin_instructeurs",
};

// The statements that lead from version - 1 to `version`; for another number the list is empty. A
// server already at a version does not run its list again, so a table change goes into a new
// version with its own branch and a raised kClubSchemaVersion.
QStringList upgradeTo(int version)
{
    QStringList out;
    if (version == 1) {
        for (const char* s : kVersion1)
            out.append(QString::fromLatin1(s));
        // Appended after kVersion1, which creates these tables and the function their policies
        // use.
        for (const char* table : {"attempts", "attempt_parts", "errors"})
            out += learnerTable(QString::fromLatin1(table));
    } else if (version == 2) {
        for (const char* s : kVersion2)
            out.append(QString::fromLatin1(s));
        out += learnerTable(QStringLiteral("reaction_times"));
    }
    return out;
}

QString failed(const QSqlError& error)
{
    return clubError(error).message;
}

} // namespace

int clubSchemaVersion(QSqlDatabase& db, QString* why)
{
    QSqlQuery q(db);
    // to_regclass gives NULL for a missing table where a plain SELECT would fail, and in
    // PostgreSQL a failed statement would spoil the transaction upgradeClubSchema has open around
    // this call.
    if (!q.exec(QStringLiteral("SELECT to_regclass('tavelin.versions') IS NOT NULL")) ||
        !q.next()) {
        *why = failed(q.lastError());
        return -1;
    }
    if (!q.value(0).toBool())
        return 0;
    if (!q.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM tavelin.versions")) ||
        !q.next()) {
        *why = failed(q.lastError());
        return -1;
    }
    return q.value(0).toInt();
}

// Versions 0 and 1 get the second message, 2 gets none, 3 gets the first. A -1 from
// clubSchemaVersion has to be dealt with before, as it would be reported as an old version.
QString schemaProblem(int version)
{
    if (version > kClubSchemaVersion)
        return QStringLiteral(
                   "Le serveur du club tient un historique de version %1, plus récente que "
                   "celle de ce programme (%2) : mettez Tavelin à jour. Les copies notées "
                   "restent gardées sur cet ordinateur.")
            .arg(version)
            .arg(kClubSchemaVersion);
    if (version < kClubSchemaVersion)
        return QStringLiteral(
                   "Le serveur du club n'est pas prêt (historique de version %1, il faut la "
                   "version %2) : l'administrateur du club doit lancer « tavelin "
                   "--club-init ». Les copies notées restent gardées sur cet ordinateur.")
            .arg(version)
            .arg(kClubSchemaVersion);
    return {};
}

QString upgradeClubSchema(QSqlDatabase& db, int target)
{
    QSqlQuery q(db);
    // The roles come first because the GRANT and CREATE POLICY statements name them. This runs
    // before transaction(), so they stay even when an upgrade fails, and the NOT EXISTS test lets
    // the command be run again.
    for (const char* group : {kLearnerGroup, kInstructorGroup}) {
        const QString statement =
            QStringLiteral(
                "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') THEN "
                "CREATE ROLE %1 NOLOGIN; END IF; END $$")
                .arg(QString::fromLatin1(group));
        if (!q.exec(statement))
            return QStringLiteral("Les rôles du club ne peuvent pas être créés : %1")
                .arg(failed(q.lastError()));
    }
    // One turn per version. A new server aimed at 2 reads 0 and commits version 1, reads 1 and
    // commits version 2, then reads 2 and leaves; if the second upgrade fails, the server stays at
    // version 1.
    for (;;) {
        if (!db.transaction())
            return failed(db.lastError());
        auto abandon = [&](const QSqlError& error, int version) {
            const QString why = failed(error);
            db.rollback();
            return QStringLiteral(
                       "La mise à jour de l'historique du club vers la version %1 a échoué, "
                       "rien n'est changé : %2")
                .arg(version)
                .arg(why);
        };
        QString why;
        if (!q.exec(QString::fromLatin1(kUpgradeLock)))
            return abandon(q.lastError(), 0);
        // Read after the lock, not before: a second administrator waits at the lock until the
        // first one's transaction ends, then sees the version it left and does not build it twice.
        const int version = clubSchemaVersion(db, &why);
        if (version < 0) {
            db.rollback();
            return why;
        }
        if (version > kClubSchemaVersion) {
            db.rollback();
            return schemaProblem(version);
        }
        // Nothing left to do, also when the target is below the server's version: there is no way
        // down. The rollback ends the transaction and so frees the advisory lock.
        if (version >= target) {
            db.rollback();
            return {};
        }
        for (const QString& statement : upgradeTo(version + 1)) {
            if (!q.exec(statement))
                return abandon(q.lastError(), version + 1);
        }
        // Recorded in the same transaction as the tables, so the number in tavelin.versions and
        // the tables change together or not at all.
        if (!q.prepare(QStringLiteral("INSERT INTO tavelin.versions (version) VALUES (?)")))
            return abandon(q.lastError(), version + 1);
        q.addBindValue(version + 1);
        if (!q.exec())
            return abandon(q.lastError(), version + 1);
        if (!db.commit())
            return abandon(db.lastError(), version + 1);
    }
}

QString addClubMembers(QSqlDatabase& db, const QString& club, const QStringList& learners,
                       const QStringList& instructors)
{
    if (club.trimmed().isEmpty())
        return QStringLiteral("Il faut le nom du club.");
    for (const QStringList* names : {&learners, &instructors}) {
        for (const QString& name : *names) {
            const QString problem = roleNameProblem(name);
            if (!problem.isEmpty())
                return problem;
        }
    }
    // PostgreSQL undoes CREATE ROLE and GRANT with the rest of a transaction, so a failure at the
    // last name also takes back the roles made for the first.
    if (!db.transaction())
        return failed(db.lastError());
    QSqlQuery q(db);
    // Reads the error from q, so it must be called before q runs anything else. Both texts go into
    // one arg() call, which keeps a %2 within a name from being taken as a placeholder.
    auto abandon = [&](const QString& name) {
        const QString why = failed(q.lastError());
        db.rollback();
        return QStringLiteral("« %1 » ne peut pas être ajouté au club, rien n'est changé : %2")
            .arg(name, why);
    };
    // Returns false with the error left in q for abandon. An existing role is only put in the
    // group; granting a membership it already has is no error.
    auto addRole = [&](const QString& name, const char* group) {
        if (!q.prepare(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?")))
            return false;
        q.addBindValue(name);
        if (!q.exec())
            return false;
        // A role name cannot be a bound value in CREATE ROLE or GRANT, so it is put in the text as
        // a quoted identifier, while the lookup above binds it as a plain value.
        if (!q.next() &&
            !q.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(quotedIdentifier(name))))
            return false;
        return q.exec(QStringLiteral("GRANT %1 TO %2")
                          .arg(QString::fromLatin1(group), quotedIdentifier(name)));
    };
    for (const QString& name : learners) {
        if (!addRole(name, kLearnerGroup))
            return abandon(name);
        // A learner has one club, `learner` being the primary key: adding one from club A to club
        // B moves the row. Attempts already stored keep A in their club column, so A's instructors
        // go on reading those.
        if (!q.prepare(QStringLiteral("INSERT INTO tavelin.members (learner, club) VALUES (?, ?) "
                                      "ON CONFLICT (learner) DO UPDATE SET club = EXCLUDED.club")))
            return abandon(name);
        q.addBindValue(name);
        q.addBindValue(club);
        if (!q.exec())
            return abandon(name);
    }
    for (const QString& name : instructors) {
        if (!addRole(name, kInstructorGroup))
            return abandon(name);
        // The key is the pair, so an instructor may have several clubs; giving the same pair again
        // changes nothing.
        if (!q.prepare(QStringLiteral("INSERT INTO tavelin.instructors (instructor, club) VALUES "
                                      "(?, ?) ON CONFLICT DO NOTHING")))
            return abandon(name);
        q.addBindValue(name);
        q.addBindValue(club);
        if (!q.exec())
            return abandon(name);
    }
    if (!db.commit())
        return failed(db.lastError());
    return {};
}

} // namespace correction
