/*
 * Reads a club's history from PostgreSQL over a connection opened beforehand, and writes the club
 * summary as CSV. The summary takes three queries in turn: the members with their exam counts, the
 * errors of their recent attempts, then those attempts, from which each learner's figures are
 * worked out as the rows stream in. One learner's history takes two queries, whose rows are linked
 * by giving each attempt's uid a small number. Both readers build their results in local variables
 * and fill the caller's lists only after the last query has succeeded. The column order of the
 * attempt queries is a contract with appendRow, which reads by position.
 */
#include "correction/clubview.h"

#include "correction/clubschema.h"

#include <QHash>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace correction {

namespace {

// Each learner's last attempts, through the index on (club, learner, taken_at).
constexpr const char* kRecent =
    "SELECT m.learner, r.uid FROM tavelin.members m CROSS JOIN LATERAL (SELECT a.uid FROM "
    "tavelin.attempts a "
    "WHERE a.club = m.club AND a.learner = m.learner ORDER BY a.taken_at DESC LIMIT %1) r";

// Gives a bare SELECT without a final semicolon, so that it can stand inside a WITH clause. The
// limit applies to each member, not to the whole result.
QString recent(int count)
{
    return QString::fromLatin1(kRecent).arg(count);
}

// The row's attempt (columns 2 to 6) or part (columns 7 to 9) appended to
// `list`: a new attempt when the row's uid (column 1) is not the last one's.
void appendRow(const QSqlQuery& q, QList<Attempt>& list, QString* lastUid)
{
    // An attempt with three parts arrives as three rows with the same uid, so the query must keep
    // the rows of one attempt together. The empty-list test starts a new attempt even if the uid
    // has not changed.
    const QString uid = q.value(1).toString();
    if (uid != *lastUid || list.isEmpty()) {
        Attempt a;
        a.takenAt = q.value(2).toDateTime();
        a.kind = q.value(3).toString();
        a.speed = q.value(4).toDouble();
        a.tone = q.value(5).toInt();
        a.admitted = q.value(6).toBool();
        list.append(std::move(a));
        *lastUid = uid;
    }
    // The LEFT JOIN gives an attempt without parts a single row with nulls here: the attempt is
    // kept and its list of parts stays empty.
    if (!q.value(7).isNull())
        list.last().parts.append({q.value(7).toString(), q.value(8).toInt(), q.value(9).toBool()});
}

struct Rows
{
    QHash<QString, QList<Attempt>> attempts; // by learner, oldest first
    QHash<QString, QList<AttemptError>> errors;
};

// Attempts with their parts from `query`, whose columns are: learner, uid,
// taken_at, kind, speed, tone, admitted, part's sent, errors, admitted.
// `ids` maps each uid to its attempt's id in the lists (from 1).
ClubError readAttempts(QSqlQuery& q, Rows* rows, QHash<QString, qint64>* ids)
{
    if (!q.exec())
        return clubError(q.lastError());
    QString lastUid;
    while (q.next()) {
        const QString learner = q.value(0).toString();
        QList<Attempt>& list = rows->attempts[learner];
        // Comparing the sizes tells whether appendRow began an attempt or only added a part to the
        // last one.
        const qsizetype before = list.size();
        appendRow(q, list, &lastUid);
        if (list.size() != before) {
            // Ids are 1, 2, 3 in the order of the rows and hold for this reading only. The size is
            // taken before the insert, so the first attempt gets 0 + 1.
            list.last().id = ids->size() + 1;
            ids->insert(lastUid, list.last().id);
            list.last().user = learner;
        }
    }
    return {};
}

// Errors from `query`: learner, uid, part, sent, copied.
ClubError readErrors(QSqlQuery& q, const QHash<QString, qint64>& ids, Rows* rows)
{
    if (!q.exec())
        return clubError(q.lastError());
    // A uid that is not in `ids` gets the id 0, the default of QHash::value.
    while (q.next())
        rows->errors[q.value(0).toString()].append({ids.value(q.value(1).toString()),
                                                    q.value(2).toInt(), q.value(3).toString(),
                                                    q.value(4).toString()});
    return {};
}

// The order must follow the indexes used in appendRow; readClubSummary spells out the same order
// in its own query. The uid is read as text so that it matches the attempt::text of the errors
// query.
constexpr const char* kAttemptColumns = "a.learner, a.uid::text, a.taken_at, a.kind, a.speed, "
                                        "a.tone, a.admitted, p.sent, p.errors, p.admitted";

// Quotes a field only if it holds a separator, a quote or a line break: a;b becomes "a;b", and a"b
// becomes "a""b".
QString csvField(const QString& text)
{
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString inner = text;
    inner.replace(u'"', QLatin1String("\"\""));
    return u'"' + inner + u'"';
}

} // namespace

ClubError readClubSummary(const QString& connection, QList<LearnerSummary>* out, bool* instructor)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery q(db);
    // Must be set before the queries run: otherwise the driver keeps the whole result in memory
    // and the rows do not stream.
    q.setForwardOnly(true);
    if (instructor) {
        if (!q.exec(QStringLiteral("SELECT coalesce(pg_has_role(current_user, to_regrole('%1'), "
                                   "'MEMBER'), false)")
                        .arg(QString::fromLatin1(kInstructorGroup))) ||
            !q.next())
            return clubError(q.lastError());
        *instructor = q.value(0).toBool();
    }
    // The learners and their pass rate: exams only, so it looks further back
    // than the last attempts.
    if (!q.prepare(
            QStringLiteral(
                "SELECT m.learner, count(x.admitted), count(*) FILTER (WHERE x.admitted) FROM "
                "tavelin.members m LEFT JOIN LATERAL (SELECT a.admitted FROM tavelin.attempts a "
                "WHERE "
                "a.club = m.club AND a.learner = m.learner AND a.kind = ? ORDER BY a.taken_at DESC "
                "LIMIT %1) x ON true GROUP BY m.learner ORDER BY m.learner")
                .arg(kLastExams)))
        return clubError(q.lastError());
    // Bound rather than written into the text; it fills the single ? of the exam query.
    q.addBindValue(QString::fromLatin1(kExamKind));
    if (!q.exec())
        return clubError(q.lastError());
    QList<LearnerSummary> rows;
    // Maps a learner to a position in `rows`, so the later queries can fill in a row without
    // disturbing the order by name.
    QHash<QString, qsizetype> rowOf;
    while (q.next()) {
        LearnerSummary s;
        s.learner = q.value(0).toString();
        // A member without exams still has a row, with 0 and 0, because the join is a LEFT JOIN
        // and count() skips nulls. With 12 exams only the last ten count: 7 passes among them give
        // 10 and 7.
        s.passRate = {q.value(1).toInt(), q.value(2).toInt()};
        rowOf.insert(s.learner, rows.size());
        rows.append(std::move(s));
    }
    // Read in full before the attempts, since finish() needs all the errors of a learner as soon
    // as that learner's rows end.
    QHash<QString, QList<AttemptError>> errors;
    if (!q.prepare(QStringLiteral("WITH recent AS (%1) SELECT r.learner, e.part, e.sent, e.copied "
                                  "FROM recent r JOIN tavelin.errors e ON e.attempt = r.uid")
                       .arg(recent(kProgressAttempts))))
        return clubError(q.lastError());
    if (!q.exec())
        return clubError(q.lastError());
    while (q.next())
        errors[q.value(0).toString()].append(
            {0, q.value(1).toInt(), q.value(2).toString(), q.value(3).toString()});
    // Each learner's last attempts with their parts, learner by learner: the
    // rows arrive one at a time, and each learner's figures are made while
    // the server sends the next learner's.
    if (!q.prepare(
            QStringLiteral(
                "SELECT m.learner, a.uid::text, a.taken_at, a.kind, a.speed, a.tone, a.admitted, "
                "p.sent, p.errors, p.admitted FROM tavelin.members m CROSS JOIN LATERAL (SELECT * "
                "FROM "
                "tavelin.attempts x WHERE x.club = m.club AND x.learner = m.learner ORDER BY "
                "x.taken_at DESC LIMIT %1) a LEFT JOIN tavelin.attempt_parts p ON p.attempt = "
                "a.uid "
                "ORDER BY m.learner, a.taken_at, a.uid, p.part")
                .arg(kProgressAttempts)))
        return clubError(q.lastError());
    if (!q.exec())
        return clubError(q.lastError());
    QString learner;
    QString lastUid;
    QList<Attempt> attempts;
    // Turns the attempts gathered for `learner` into the figures of its row. At the first row of
    // the result nothing is gathered yet, so it returns at once.
    auto finish = [&] {
        const auto row = rowOf.constFind(learner);
        if (attempts.isEmpty() || row == rowOf.cend())
            return;
        LearnerSummary& s = rows[*row];
        // The query picks the newest attempts but sends them oldest first, so the last in the list
        // is the most recent.
        s.lastAttempt = attempts.last().takenAt;
        s.lastKind = attempts.last().kind;
        s.speed = attempts.last().speed;
        for (const CharacterStat& c : characterStats(attempts, errors.value(learner))) {
            // Relies on characterStats giving the worst characters first: error counts of 5, 2 and
            // 0 give two characters, and more than three are cut at kWeakest.
            if (c.errors == 0 || s.weakest.size() == kWeakest)
                break;
            s.weakest.append(c.character);
        }
        attempts.clear();
    };
    while (q.next()) {
        const QString rowLearner = q.value(0).toString();
        // The rows are ordered by learner, so a new name means that the previous learner is
        // complete.
        if (rowLearner != learner) {
            finish();
            learner = rowLearner;
        }
        appendRow(q, attempts, &lastUid);
    }
    // next() also returns false when the connection fails midway, so the end of the rows alone
    // does not prove that the result is whole.
    if (q.lastError().isValid())
        return clubError(q.lastError());
    // No further row follows the last learner to trigger this in the loop.
    finish();
    *out = std::move(rows);
    return {};
}

ClubError readLearnerHistory(const QString& connection, const QString& learner,
                             QList<Attempt>* attempts, QList<AttemptError>* lastErrors,
                             int lastCount)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    Rows rows;
    // Filled by the first query and used by the second, so the attempts must be read before the
    // errors.
    QHash<QString, qint64> ids;
    if (!q.prepare(
            QStringLiteral(
                "SELECT %1 FROM tavelin.attempts a LEFT JOIN tavelin.attempt_parts p "
                "ON p.attempt = a.uid WHERE a.learner = ? ORDER BY a.taken_at, a.uid, p.part")
                .arg(QString::fromLatin1(kAttemptColumns))))
        return clubError(q.lastError());
    q.addBindValue(learner);
    if (ClubError e = readAttempts(q, &rows, &ids))
        return e;
    if (!q.prepare(QStringLiteral(
            "SELECT e.learner, e.attempt::text, e.part, e.sent, e.copied FROM tavelin.errors e "
            "WHERE e.attempt IN (SELECT a.uid FROM tavelin.attempts a WHERE a.learner = ? "
            "ORDER BY a.taken_at DESC LIMIT ?)")))
        return clubError(q.lastError());
    q.addBindValue(learner);
    // PostgreSQL refuses a negative LIMIT; -1 becomes 0, which gives no errors at all.
    q.addBindValue(std::max(lastCount, 0));
    if (ClubError e = readErrors(q, ids, &rows))
        return e;
    *attempts = rows.attempts.value(learner);
    // The errors in the order of their attempts, as the local history gives them.
    QList<AttemptError> errors = rows.errors.value(learner);
    // Ids rise with the date, so sorting by id is sorting by date; the stable sort keeps the
    // errors of one attempt in the order received.
    std::stable_sort(
        errors.begin(), errors.end(),
        [](const AttemptError& x, const AttemptError& y) { return x.attempt < y.attempt; });
    *lastErrors = std::move(errors);
    return {};
}

QByteArray summaryCsv(const QList<LearnerSummary>& rows)
{
    // The French locale writes a decimal comma: 18.5 becomes 18,5, which needs no quoting as the
    // separator is a semicolon.
    const QLocale french(QLocale::French, QLocale::France);
    QStringList lines{
        QStringLiteral("Apprenant;Dernière copie;Exercice;Vitesse (mots/min);Examens;Admis;"
                       "Taux de réussite (%);Caractères les plus faibles")};
    for (const LearnerSummary& s : rows) {
        // Left blank without exams, which avoids dividing by zero and tells "none taken" from 0 %.
        // 7 out of 9 gives 78.
        const QString rate =
            s.passRate.exams > 0
                ? QString::number(qRound(100.0 * s.passRate.admitted / s.passRate.exams))
                : QString();
        // The order must match the eight headers above. Without an attempt, the date and the speed
        // are left blank rather than shown as zero.
        QStringList fields{
            csvField(s.learner),
            s.lastAttempt.isValid()
                ? s.lastAttempt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                : QString(),
            csvField(s.lastKind),
            s.lastAttempt.isValid() ? french.toString(s.speed, 'f', 1) : QString(),
            QString::number(s.passRate.exams),
            QString::number(s.passRate.admitted),
            rate,
            csvField(s.weakest.join(u' ')),
        };
        lines.append(fields.join(u';'));
    }
    // The last line is ended too, and an empty list still gives the header line.
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace correction
