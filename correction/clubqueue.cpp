/*
 * Keeps the attempts waiting for the club's server in one JSON file and mirrors them in memory.
 * Adding and removing both go through sync, which takes the lock file, reads the file again,
 * applies the change, merges what is still unsaved and writes the result. flush takes a user's
 * attempts from memory, hands them to a ClubLink without the lock, then removes the accepted ones
 * through that same sync. The JSON half accepts a file whole or not at all, and readQueue moves a
 * refused one aside before anything is written in its place.
 */
#include "correction/clubqueue.h"

#include "engine/safefile.h"
#include "shell/reasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QUuid>

#include <algorithm>

namespace correction {

namespace {

constexpr const char* kFormat = "tavelin-club-attente";
// queueFromJson accepts this number only, so raising it makes readQueue set existing queue files
// aside as damaged unless the old form is read too.
constexpr int kFormatVersion = 1;

// Written in UTC with milliseconds, so fromJson gets the same instant back whatever the time zone:
// 14:05:00.250 two hours east of UTC becomes 12:05:00.250Z.
QString dateText(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

// The key names and value types here must match what fromJson checks. The first field of an
// AttemptError is not written; reading sets it to 0.
QJsonObject toJson(const ClubAttempt& c)
{
    const Attempt& a = c.attempt;
    QJsonArray parts;
    for (const AttemptPart& p : a.parts)
        parts.append(QJsonObject{{"sent", p.sent}, {"errors", p.errors}, {"admitted", p.admitted}});
    QJsonArray errors;
    for (const AttemptError& e : a.errors)
        errors.append(QJsonObject{{"part", e.part}, {"sent", e.sent}, {"copied", e.copied}});
    QJsonArray reactions;
    for (const ReactionTime& r : c.reactions)
        reactions.append(QJsonObject{{"character", r.character}, {"millis", r.millis}});
    return {{"uid", c.uid},           {"user", a.user},   {"takenAt", dateText(a.takenAt)},
            {"kind", a.kind},         {"speed", a.speed}, {"tone", a.tone},
            {"admitted", a.admitted}, {"parts", parts},   {"errors", errors},
            {"reactions", reactions}};
}

// A missing key gives an undefined value, so this check and the two below refuse an absent field
// as well as one of the wrong type.
bool isText(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).isString();
}

bool isNumber(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).isDouble();
}

bool isBool(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).isBool();
}

bool fromJson(const QJsonValue& value, ClubAttempt* out)
{
    if (!value.isObject())
        return false;
    const QJsonObject o = value.toObject();
    if (!isText(o, "uid") || !isText(o, "user") || !isText(o, "takenAt") || !isText(o, "kind") ||
        !isNumber(o, "speed") || !isNumber(o, "tone") || !isBool(o, "admitted") ||
        !o.value("parts").isArray() || !o.value("errors").isArray() ||
        !o.value("reactions").isArray())
        return false;
    ClubAttempt c;
    c.uid = o.value("uid").toString();
    // Text that is no UUID, or the null UUID, is refused here. The server casts it to uuid, so a
    // malformed one would fail at each flush and hold up the attempts behind it.
    if (QUuid::fromString(c.uid).isNull())
        return false;
    Attempt& a = c.attempt;
    a.user = o.value("user").toString();
    a.takenAt = QDateTime::fromString(o.value("takenAt").toString(), Qt::ISODateWithMs);
    if (!a.takenAt.isValid())
        return false;
    a.kind = o.value("kind").toString();
    a.speed = o.value("speed").toDouble();
    a.tone = o.value("tone").toInt();
    a.admitted = o.value("admitted").toBool();
    // The order of the parts matters: ServerLink::send numbers them by their place in this list.
    // An element that is not an object becomes an empty one and fails the field checks.
    for (const QJsonValue& v : o.value("parts").toArray()) {
        const QJsonObject p = v.toObject();
        if (!isText(p, "sent") || !isNumber(p, "errors") || !isBool(p, "admitted"))
            return false;
        a.parts.append(
            {p.value("sent").toString(), p.value("errors").toInt(), p.value("admitted").toBool()});
    }
    for (const QJsonValue& v : o.value("errors").toArray()) {
        const QJsonObject e = v.toObject();
        if (!isNumber(e, "part") || !isText(e, "sent") || !isText(e, "copied"))
            return false;
        a.errors.append(
            {0, e.value("part").toInt(), e.value("sent").toString(), e.value("copied").toString()});
    }
    for (const QJsonValue& v : o.value("reactions").toArray()) {
        const QJsonObject r = v.toObject();
        if (!isText(r, "character") || !isNumber(r, "millis"))
            return false;
        c.reactions.append({r.value("character").toString(), r.value("millis").toInt()});
    }
    *out = std::move(c);
    return true;
}

} // namespace

QString newAttemptUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QByteArray queueToJson(const QList<ClubAttempt>& items)
{
    QJsonArray list;
    for (const ClubAttempt& c : items)
        list.append(toJson(c));
    const QJsonObject root{{"format", kFormat}, {"version", kFormatVersion}, {"attempts", list}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool queueFromJson(const QByteArray& bytes, QList<ClubAttempt>* items)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != QLatin1String(kFormat) ||
        root.value("version").toInt() != kFormatVersion || !root.value("attempts").isArray())
        return false;
    // Filled apart and moved at the end: one bad attempt refuses the whole file and leaves *items
    // as it was.
    QList<ClubAttempt> out;
    for (const QJsonValue& v : root.value("attempts").toArray()) {
        ClubAttempt c;
        if (!fromJson(v, &c))
            return false;
        out.append(std::move(c));
    }
    *items = std::move(out);
    return true;
}

ClubQueue::ClubQueue(const QString& path) : m_path(path)
{
}

QString ClubQueue::queuePath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("db/historique.club-attente.json"));
}

namespace {

// Tells sync whether it may write: after Ok the contents are in hand, after Damaged the path is
// free, after Unreadable the file must stay as it is.
enum class FileRead
{
    Ok,
    Damaged,
    Unreadable
};

// The queue in the file; a missing file is an empty queue. A damaged one is
// set aside; `why` then says so, in French, as it does for an unreadable one.
FileRead readQueue(const QString& path, QList<ClubAttempt>* items, QString* why)
{
    items->clear();
    QFile file(path);
    if (!file.exists())
        return FileRead::Ok;
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral(
                   "Les copies en attente d'envoi au serveur du club (« %1 ») ne peuvent pas être "
                   "lues : %2. Elles restent dans ce fichier.")
                   .arg(path, fileReason(file));
        return FileRead::Unreadable;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (queueFromJson(bytes, items))
        return FileRead::Ok;
    items->clear();
    const QString stem = path + QStringLiteral(".endommage-") +
                         QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString aside = stem;
    // Two damaged files within the same second must not collide: if the stem is taken, the names
    // tried are stem-2, stem-3 and so on.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QStringLiteral("-%1").arg(n);
    // A damaged file that cannot be moved counts as Unreadable, which keeps sync from overwriting
    // it.
    if (!file.rename(aside)) {
        *why =
            QStringLiteral("La liste des copies en attente d'envoi au serveur du club (« %1 ») est "
                           "endommagée et ne peut pas être mise de côté : %2. Les copies restent "
                           "dans l'historique de cet ordinateur.")
                .arg(path, fileReason(file));
        return FileRead::Unreadable;
    }
    *why = QStringLiteral(
               "La liste des copies en attente d'envoi au serveur du club (« %1 ») était "
               "endommagée : elle est mise de côté sous le nom « %2 » et une nouvelle liste "
               "est commencée. Les copies restent dans l'historique de cet ordinateur.")
               .arg(path, aside);
    return FileRead::Damaged;
}

QString writeQueue(const QString& path, const QList<ClubAttempt>& items)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // An empty queue is stored as no file at all, which readQueue takes for an empty list.
    if (items.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            return QStringLiteral("La liste des copies en attente (« %1 ») ne peut pas être vidée.")
                .arg(path);
        return {};
    }
    const QByteArray bytes = queueToJson(items);
    SafeFile file(path);
    if (!file.open() || !file.write(bytes.constData(), bytes.size()) || !file.commit())
        return QStringLiteral(
                   "La liste des copies en attente d'envoi au serveur du club ne peut pas être "
                   "écrite : %1")
            .arg(file.error());
    return {};
}

// `items`, then those of `more` not among them.
QList<ClubAttempt> merged(QList<ClubAttempt> items, const QList<ClubAttempt>& more)
{
    // Ids decide, and the copy already in `items` wins: [A, B] with [B, C] gives [A, B, C]. The
    // order is kept, and flush sends in that order.
    for (const ClubAttempt& c : more) {
        if (std::none_of(items.begin(), items.end(),
                         [&](const ClubAttempt& i) { return i.uid == c.uid; }))
            items.append(c);
    }
    return items;
}

void removeUids(QList<ClubAttempt>& items, const QStringList& uids)
{
    items.removeIf([&](const ClubAttempt& c) { return uids.contains(c.uid); });
}

QString joined(const QString& a, const QString& b)
{
    return a.isEmpty() ? b : b.isEmpty() ? a : a + u' ' + b;
}

// load and sync can each block their caller this long, two seconds, when another program holds the
// lock.
constexpr int kLockWaitMs = 2000;

} // namespace

QString ClubQueue::load()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QLockFile lock(m_path + QStringLiteral(".verrou"));
    lock.tryLock(kLockWaitMs); // reading only: a lock held too long does not stop it
    QList<ClubAttempt> items;
    QString why;
    if (readQueue(m_path, &items, &why) == FileRead::Unreadable)
        items.clear();
    m_items = merged(items, m_unsaved);
    return why;
}

QString ClubQueue::sync(const QStringList& removed)
{
    // Taken out of m_unsaved first, or the merges below would put a sent attempt back.
    removeUids(m_unsaved, removed);
    QList<ClubAttempt> before = m_items;
    removeUids(before, removed);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QLockFile lock(m_path + QStringLiteral(".verrou"));
    // Without the lock only memory changes. An attempt removed here is still in the file and
    // returns at the next read; sent again, it comes back as Duplicate, which flush takes as sent.
    if (!lock.tryLock(kLockWaitMs)) {
        m_items = merged(before, m_unsaved);
        return QStringLiteral(
                   "La liste des copies en attente d'envoi au serveur du club (« %1 ») est tenue "
                   "par un autre programme : elle sera écrite plus tard.")
            .arg(m_path);
    }
    QList<ClubAttempt> items;
    QString why;
    switch (readQueue(m_path, &items, &why)) {
    case FileRead::Unreadable:
        m_items = merged(before, m_unsaved);
        return why;
    case FileRead::Damaged:
        items = before; // what this program knew of it; the rest is in the file set aside
        break;
    // The file wins over m_items: with [A, B] in memory and [B, C] in the file, the queue becomes
    // [B, C], because another program removed A and added C. Unsaved attempts follow.
    case FileRead::Ok:
        removeUids(items, removed);
        break;
    }
    m_items = merged(items, m_unsaved);
    const QString written = writeQueue(m_path, m_items);
    // Kept until a write succeeds, so the next sync, for whatever reason it runs, tries them
    // again.
    if (written.isEmpty())
        m_unsaved.clear();
    return joined(why, written);
}

QString ClubQueue::add(ClubAttempt attempt)
{
    if (attempt.uid.isEmpty())
        attempt.uid = newAttemptUid();
    // Queued once, however often it is given.
    if (std::any_of(m_items.begin(), m_items.end(), [&](const ClubAttempt& c) { return c.uid == attempt.uid; }))
        return {};
    // Put in m_unsaved first: sync merges it into m_items on each of its paths, so the attempt is
    // queued in memory even when the file cannot be written.
    m_unsaved.append(std::move(attempt));
    return sync({});
}

QList<ClubAttempt> ClubQueue::waitingFor(const QString& user) const
{
    QList<ClubAttempt> out;
    for (const ClubAttempt& c : m_items) {
        if (c.attempt.user == user)
            out.append(c);
    }
    return out;
}

int ClubQueue::waiting(const QString& user) const
{
    return int(std::count_if(m_items.begin(), m_items.end(),
                             [&](const ClubAttempt& c) { return c.attempt.user == user; }));
}

QString ClubQueue::removeSent(const QStringList& uids)
{
    if (uids.isEmpty())
        return {};
    return sync(uids);
}

ClubError ClubQueue::flush(ClubLink& link, const QString& user)
{
    QStringList sent;
    ClubError failure;
    for (const ClubAttempt& c : waitingFor(user)) {
        const ClubError error = link.send(c);
        if (error && error.kind != ClubFailure::Duplicate) {
            failure = error;
            break;
        }
        sent.append(c.uid);
    }
    // Runs after a failure too: of three attempts with the second failing, the first is removed,
    // the second and third stay queued.
    const QString written = removeSent(sent);
    // A send failure takes precedence over a failed write; a write failure alone is reported as
    // Refused.
    if (!failure && !written.isEmpty())
        failure = {ClubFailure::Refused, written};
    return failure;
}

QString waitingText(int count)
{
    if (count == 0)
        return QStringLiteral("Aucune copie en attente d'envoi au serveur du club.");
    if (count == 1)
        return QStringLiteral("1 copie notée attend d'être envoyée au serveur du club.");
    return QStringLiteral("%1 copies notées attendent d'être envoyées au serveur du club.")
        .arg(count);
}

} // namespace correction
