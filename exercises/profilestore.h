#pragma once

#include "exercises/examprofile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The instructors' profiles of a user: one file per profile in the user's
// data folder, written like the shipped file, so that a club can share them.
namespace exercises {

// ~/.local/share/tavelin/profils (the platform's per-user data folder).
QString userProfileFolder();

struct UserProfiles
{
    QList<ExamProfile> profiles;
    QStringList errors; // French, one per file that could not be read (that file is left out)
};
UserProfiles readUserProfiles(const QString& folder = userProfileFolder(),
                              const QString& codable = {});

// Stores a profile in `folder` under its id; an id taken by a built-in
// profile is refused. French reason on failure; nothing is changed then.
std::optional<QString> storeUserProfile(const ExamProfile& profile,
                                        const QString& folder = userProfileFolder(),
                                        const QString& codable = {});

// Reads the file of one profile to share and stores it as storeUserProfile
// does. The profile read, or the reason.
struct ImportedProfile
{
    std::optional<ExamProfile> profile;
    QString error;
};
ImportedProfile importProfile(const QString& path, const QString& folder = userProfileFolder(),
                              const QString& codable = {});

// The built-in profiles, then the user's.
QList<ExamProfile> allProfiles(const QList<ExamProfile>& shipped, const UserProfiles& user);

} // namespace exercises
