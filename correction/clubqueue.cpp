#include "correction/clubqueue.h"

#include "engine/safefile.h"
#include "shell/reasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace correction {

namespace {

constexpr const char* kFormat = "tavelin-club-attente";
constexpr int kFormatVersion = 1;

QString dateText(const QDateTime& at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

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
    return {{"uid", c.uid},           {"user", a.user},       {"takenAt", dateText(a.takenAt)},
            {"kind", a.kind},         {"speed", a.speed},     {"tone", a.tone},
            {"admitted", a.admitted}, {"parts", parts},       {"errors", errors},
            {"reactions", reactions}};
}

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
    if (!isText(o, "uid") || !isText(o, "user") || !isText(o, "takenAt") || !isText(o, "kind")
        || !isNumber(o, "speed") || !isNumber(o, "tone") || !isBool(o, "admitted")
        || !o.value("parts").isArray() || !o.value("errors").isArray() || !o.value("reactions").isArray())
        return false;
    ClubAttempt c;
    c.uid = o.value("uid").toString();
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
    for (const QJsonValue& v : o.value("parts").toArray()) {
        const QJsonObject p = v.toObject();
        if (!isText(p, "sent") || !isNumber(p, "errors") || !isBool(p, "admitted"))
            return false;
        a.parts.append({p.value("sent").toString(), p.value("errors").toInt(), p.value("admitted").toBool()});
    }
    for (const QJsonValue& v : o.value("errors").toArray()) {
        const QJsonObject e = v.toObject();
        if (!isNumber(e, "part") || !isText(e, "sent") || !isText(e, "copied"))
            return false;
        a.errors.append({0, e.value("part").toInt(), e.value("sent").toString(), e.value("copied").toString()});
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
    if (root.value("format").toString() != QLatin1String(kFormat)
        || root.value("version").toInt() != kFormatVersion || !root.value("attempts").isArray())
        return false;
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

ClubQueue::ClubQueue(const QString& path) : m_path(path) {}

QString ClubQueue::queuePath(const QString& programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("db/historique.club-attente.json"));
}

QString ClubQueue::load()
{
    m_items.clear();
    QFile file(m_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Les copies en attente d'envoi au serveur du club (« %1 ») ne peuvent pas "
                              "être lues : %2. Elles restent dans ce fichier.")
            .arg(m_path, fileReason(file));
    const QByteArray bytes = file.readAll();
    file.close();
    if (queueFromJson(bytes, &m_items))
        return {};
    m_items.clear();
    const QString stem =
        m_path + QStringLiteral(".endommage-") + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString aside = stem;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QStringLiteral("-%1").arg(n);
    if (!file.rename(aside))
        return QStringLiteral("La liste des copies en attente d'envoi au serveur du club (« %1 ») est "
                              "endommagée et ne peut pas être mise de côté : %2. Les copies restent "
                              "dans l'historique de cet ordinateur.")
            .arg(m_path, fileReason(file));
    return QStringLiteral("La liste des copies en attente d'envoi au serveur du club (« %1 ») était "
                          "endommagée : elle est mise de côté sous le nom « %2 » et une nouvelle liste "
                          "est commencée. Les copies restent dans l'historique de cet ordinateur.")
        .arg(m_path, aside);
}

QString ClubQueue::write()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (m_items.isEmpty()) {
        if (QFile::exists(m_path) && !QFile::remove(m_path))
            return QStringLiteral("La liste des copies en attente (« %1 ») ne peut pas être vidée.").arg(m_path);
        return {};
    }
    const QByteArray bytes = queueToJson(m_items);
    SafeFile file(m_path);
    if (!file.open() || !file.write(bytes.constData(), bytes.size()) || !file.commit())
        return QStringLiteral("La liste des copies en attente d'envoi au serveur du club ne peut pas être "
                              "écrite : %1")
            .arg(file.error());
    return {};
}

QString ClubQueue::add(ClubAttempt attempt)
{
    if (attempt.uid.isEmpty())
        attempt.uid = newAttemptUid();
    m_items.append(std::move(attempt));
    return write();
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
    m_items.removeIf([&](const ClubAttempt& c) { return uids.contains(c.uid); });
    return write();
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
    const QString written = removeSent(sent);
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
    return QStringLiteral("%1 copies notées attendent d'être envoyées au serveur du club.").arg(count);
}

} // namespace correction
