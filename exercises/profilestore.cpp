/*
 * Keeps a user's exam profiles as JSON files in one folder and merges them with the shipped ones.
 * Reading collects the usable profiles and lists an error for each refused file. Storing checks a
 * profile before it touches the disk, and importing reads one file, then goes through that same
 * store. An id already taken gets no second entry in the lists built here.
 */
#include "exercises/profilestore.h"

#include <QDir>
#include <QStandardPaths>

namespace exercises {

QString userProfileFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/tavelin/profils");
}

UserProfiles readUserProfiles(const QString& folder, const QString& codable)
{
    UserProfiles out;
    const QDir dir(folder);
    // Name order decides between duplicates: when two files carry the same id, the first by file
    // name is kept and the other is dropped without an error.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const ProfilesResult r = readProfileFile(dir.filePath(name), codable);
        if (!r.error.isEmpty()) {
            out.errors << r.error;
            continue;
        }
        for (const ExamProfile& p : r.profiles)
            if (!findProfile(builtInProfiles(), p.id) && !findProfile(out.profiles, p.id))
                out.profiles << p;
    }
    return out;
}

std::optional<QString> storeUserProfile(const ExamProfile& profile, const QString& folder,
                                        const QString& codable)
{
    if (std::optional<QString> fault = profileFault(profile, codable))
        return fault;
    // Names are compared as well as ids, since findProfile accepts either one to select a profile.
    for (const ExamProfile& p : builtInProfiles())
        if (p.id == profile.id || p.name.compare(profile.name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("Le profil %1 est fourni avec le programme : donnez un autre nom à "
                                  "votre profil.")
                .arg(QStringLiteral("« %1 »").arg(p.name));
    if (!QDir().mkpath(folder))
        return QStringLiteral("Le dossier des profils %1 ne peut pas être créé.").arg(folder);
    // The id keeps to [a-z0-9-]: the file cannot leave its folder.
    return saveProfileFile(profile, QDir(folder).filePath(profile.id + QStringLiteral(".json")));
}

ImportedProfile importProfile(const QString& path, const QString& folder, const QString& codable)
{
    const ProfilesResult r = readProfileFile(path, codable);
    if (!r.error.isEmpty())
        return {std::nullopt, r.error};
    // A file holding no profile is refused here too.
    if (r.profiles.size() != 1)
        return {std::nullopt, QStringLiteral("Le fichier contient %1 profils : un profil à la fois "
                                             "peut être importé.")
                                  .arg(r.profiles.size())};
    ExamProfile p = r.profiles.first();
    p.builtIn = false;
    if (std::optional<QString> why = storeUserProfile(p, folder, codable))
        return {std::nullopt, *why};
    return {p, {}};
}

QList<ExamProfile> allProfiles(const QList<ExamProfile>& shipped, const UserProfiles& user)
{
    QList<ExamProfile> out = shipped;
    // Shipped profiles are in the list first, so they win over a user's with the same id.
    for (const ExamProfile& p : user.profiles)
        if (!findProfile(out, p.id))
            out << p;
    return out;
}

} // namespace exercises
