#pragma once

#include <QString>

#include <memory>

class QSettings;

namespace settings {
inline constexpr const char* kApplication = "Tavelin";
inline constexpr const char* kLastUserSection = "lastuser";
inline constexpr const char* kLastUserKey = "user";
inline constexpr const char* kDefaultUser = "défaut";
} // namespace settings

// The per-user settings store: application → section → key → text.
// A user name never reaches the store as it is: it is escaped so that any
// name (empty, with "/" or "\") stays one section of its own.
class SettingsStore
{
public:
    // The platform's store for application "Tavelin".
    SettingsStore();
    // A store in the given file (tests, or a portable installation).
    explicit SettingsStore(const QString& fileName);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    QString get(const QString& user, const QString& key, const QString& defaultValue) const;
    // The key's text, or its default from the settings table.
    QString get(const QString& user, const QString& key) const;
    void save(const QString& user, const QString& key, const QString& value);

    QString lastUser() const;
    void setLastUser(const QString& user);

    // Deletes the whole tree: every user and the last-user record.
    void deleteAll();

    // Writes what is not yet on disk.
    void sync();

    static QString sectionFor(const QString& user);

private:
    std::unique_ptr<QSettings> m_settings;
};
