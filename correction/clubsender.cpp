/*
 * Stores one attempt on the club's server in a single transaction: the attempts row first, then
 * its parts, errors and reaction times, each list as one INSERT with a row per item. A failure on
 * the way rolls all of it back and is returned as a ClubError. The learner and club are not sent;
 * the server's column defaults fill them in from the connected role.
 */
#include "correction/clubsender.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace correction {

namespace {

// "(?::uuid, ?, ?), (?::uuid, ?, ?)": one row of `columns` values per item.
QString rows(qsizetype count, int columns)
{
    // Needs a count of at least 1, since VALUES with nothing after it is no SQL; send skips empty
    // lists. Values are then bound row by row: 2 items of 4 columns take 8.
    QString row = QStringLiteral("(?::uuid");
    for (int k = 1; k < columns; ++k)
        row += QStringLiteral(", ?");
    row += u')';
    QStringList all(count, row);
    return all.join(QStringLiteral(", "));
}

QVariant textOrNull(const QString& text)
{
    // The two text columns of tavelin.errors accept NULL, and empty text is stored that way.
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

} // namespace

ClubError ServerLink::send(const ClubAttempt& c)
{
    // With false, a closed connection is not opened here but reported as Unreachable.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return {ClubFailure::Unreachable, QStringLiteral("le serveur ne peut pas être joint")};
    if (!db.transaction())
        return clubError(db.lastError());
    QSqlQuery q(db);
    auto fail = [&](const QSqlError& error) {
        const ClubError e = clubError(error);
        db.rollback();
        return e;
    };
    const Attempt& a = c.attempt;
    // First, because the other rows refer to it by foreign key. An attempt stored before already
    // fails here, on the primary key.
    if (!q.prepare(QStringLiteral(
            "INSERT INTO tavelin.attempts (uid, taken_at, kind, speed, tone, admitted) "
            "VALUES (?::uuid, ?::timestamptz, ?, ?, ?, ?)")))
        return fail(q.lastError());
    q.addBindValue(c.uid);
    q.addBindValue(a.takenAt.toUTC().toString(Qt::ISODateWithMs));
    q.addBindValue(a.kind);
    q.addBindValue(a.speed);
    q.addBindValue(a.tone);
    q.addBindValue(a.admitted);
    if (!q.exec())
        return fail(q.lastError());
    if (!a.parts.isEmpty()) {
        if (!q.prepare(QStringLiteral("INSERT INTO tavelin.attempt_parts (attempt, part, sent, "
                                      "errors, admitted) VALUES ") +
                       rows(a.parts.size(), 5)))
            return fail(q.lastError());
        for (qsizetype k = 0; k < a.parts.size(); ++k) {
            q.addBindValue(c.uid);
            // Parts are numbered from 0 in list order.
            q.addBindValue(int(k));
            q.addBindValue(a.parts[k].sent);
            q.addBindValue(a.parts[k].errors);
            q.addBindValue(a.parts[k].admitted);
        }
        if (!q.exec())
            return fail(q.lastError());
    }
    if (!a.errors.isEmpty()) {
        if (!q.prepare(
                QStringLiteral("INSERT INTO tavelin.errors (attempt, part, sent, copied) VALUES ") +
                rows(a.errors.size(), 4)))
            return fail(q.lastError());
        for (const AttemptError& e : a.errors) {
            q.addBindValue(c.uid);
            q.addBindValue(e.part);
            q.addBindValue(textOrNull(e.sent));
            q.addBindValue(textOrNull(e.copied));
        }
        if (!q.exec())
            return fail(q.lastError());
    }
    // This table comes with schema version 2. The position keeps the order and lets a character
    // appear twice.
    if (!c.reactions.isEmpty()) {
        if (!q.prepare(QStringLiteral("INSERT INTO tavelin.reaction_times (attempt, position, "
                                      "character, millis) VALUES ") +
                       rows(c.reactions.size(), 4)))
            return fail(q.lastError());
        for (qsizetype k = 0; k < c.reactions.size(); ++k) {
            q.addBindValue(c.uid);
            q.addBindValue(int(k));
            q.addBindValue(c.reactions[k].character);
            q.addBindValue(c.reactions[k].millis);
        }
        if (!q.exec())
            return fail(q.lastError());
    }
    if (!db.commit())
        return fail(db.lastError());
    return {};
}

} // namespace correction
