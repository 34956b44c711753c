#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// One stored field of a user's settings: its key and the text read when absent.
struct SettingDef
{
    const char* key;
    const char* defaultValue;
};

namespace settings {

inline constexpr const char* kApplication = "Tavelin";
inline constexpr const char* kLastUserSection = "lastuser";
inline constexpr const char* kLastUserKey = "user";
inline constexpr const char* kDefaultUser = "défaut";
inline constexpr const char* kDefaultProgression = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/+'<*";

// Every field, in the order in which a user's settings are loaded.
inline constexpr SettingDef kFields[] = {
    {"delaimot", "1000"},  {"vitesse", "12"},   {"mot", "PARIS"},     {"frequence", "700"},
    {"volume", "127"},     {"cdelai", "1"},     {"ct", "3"},          {"cs", "1"},
    {"cl", "3"},           {"cm", "9"},         {"grmin", "5"},       {"grmax", "5"},
    {"deb", "VVV"},        {"fin", "+"},        {"sup", "1"},         {"qrm10", "0"},
    {"qrm20", "0"},        {"qrm30", "0"},      {"nbgroup", "36"},    {"activecom", "0"},
    {"ncom", "1"},         {"fcorrection", "1"}, {"debfin", "1"},     {"cache", "0"},
    {"progress", kDefaultProgression},
    {"color1", "16711680"}, {"color2", "16777215"}, {"color3", "16711680"},
    {"lasttable", "mot"},
};

// Also per user: the last text file taken.
inline constexpr SettingDef kLastFile = {"fichier1", ""};

// The fields written by "Mémoriser ces paramètres", in the order written.
inline constexpr const char* kMemorised[] = {
    "grmin", "grmax", "vitesse", "mot", "frequence", "volume", "ct", "cs", "cl",
    "cm",    "deb",   "fin",     "sup", "nbgroup",   "ncom",   "activecom", "cdelai",
};

// Default text of a key of kFields or kLastFile; empty for an unknown key.
QString defaultFor(const QString& key);

// A preset assigns texts to controls, named after the control, in this order.
struct PresetValue
{
    const char* control;
    const char* value;
};
inline constexpr PresetValue kExamPreset[] = {
    {"VITESSE", "12"}, {"FRE", "700"}, {"VOL", "127"}, {"MOT", "PARIS"}, {"CT", "3"},
    {"CS", "1"},       {"CL", "3"},    {"CM", "9"},    {"DEB", "VVV"},   {"FIN", "+"},
    {"SUP", "1"},      {"PROGRESS", kDefaultProgression}, {"GRMIN", "5"}, {"GRMAX", "5"},
};
// The preset for disabled learners is the exam preset, then this.
inline constexpr PresetValue kDisabledExtra = {"SUP", "3"};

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
