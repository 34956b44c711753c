#pragma once

#include "engine/morsetiming.h"
#include "engine/soundoptions.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// The clamp of a setting's control: the text it becomes, or nullopt when the
// text stays as it is. It applies wherever the value comes from (typed,
// loaded, preset, command line).
using SettingClamp = std::optional<QString> (*)(const QString& text);

// One stored setting: its key, the text read when absent, the documented
// name of the control that shows it (none for the colours and the table) and
// the control's clamp.
struct SettingDef
{
    const char* key;
    const char* defaultValue;
    const char* control = nullptr;
    SettingClamp clamp = nullptr;
};

namespace settings {

inline constexpr const char* kApplication = "Tavelin";
inline constexpr const char* kLastUserSection = "lastuser";
inline constexpr const char* kLastUserKey = "user";
inline constexpr const char* kDefaultUser = "défaut";
inline constexpr const char* kDefaultProgression = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/+'<*";

// Every field, in the order in which a user's settings are loaded.
inline constexpr SettingDef kFields[] = {
    {"delaimot", "1000", "delaimot"},
    {"vitesse", "12", "VITESSE", clampSpeedText},
    {"mot", "PARIS", "MOT"},
    {"frequence", "700", "FRE", clampFrequencyText},
    {"volume", "127", "VOL", clampVolumeText},
    {"cdelai", "1", "cdelai"},
    {"ct", "3", "CT"},
    {"cs", "1", "CS"},
    {"cl", "3", "CL"},
    {"cm", "9", "CM"},
    {"grmin", "5", "GRMIN", clampGroupLengthText},
    {"grmax", "5", "GRMAX", clampGroupLengthText},
    {"deb", "VVV", "DEB"},
    {"fin", "+", "FIN"},
    {"sup", "1", "SUP"},
    {"qrm10", "0", "Q1"},
    {"qrm20", "0", "Q2"},
    {"qrm30", "0", "Q3"},
    {"nbgroup", "36", "nbgroup"},
    {"activecom", "0", "Activecom"},
    {"ncom", "1", "NCOM", clampPortText},
    {"fcorrection", "1", "Fcorrection"},
    {"debfin", "1", "debfin"},
    {"cache", "0", "Check1"},
    {"progress", kDefaultProgression, "PROGRESS"},
    {"flancs", "0", "FLANCS", clampEdgeText},
    {"bruit", "", "BRUIT", clampNoiseText},
    {"niveauqrm1", "100", "NIVEAU1", clampLevelText},
    {"niveauqrm2", "100", "NIVEAU2", clampLevelText},
    {"niveauqrm3", "100", "NIVEAU3", clampLevelText},
    {"correctionreglages", "0", "CORREGLAGES"},
    {"color1", "16711680"},
    {"color2", "16777215"},
    {"color3", "16711680"},
    {"lasttable", "mot"},
    // Errors allowed in each part of a marked copy; set in the exam window.
    {"limiteerreurs", "4"},
    // Sending practice; set in its window. The input, the keyer's mode, the
    // serial port and its lines, the transmitter following the key.
    {"manipentree", "espace"},
    {"manipmode", "iambiqueb"},
    {"manipport", "1"},
    {"maniplignecle", "cts"},
    {"maniplignepoints", "dsr"},
    {"maniplignetraits", "cts"},
    {"manipptt", "0"},
};

// The definition of a key of kFields; null for any other key.
const SettingDef* findSetting(QStringView key);

// Also per user: the last text file taken.
inline constexpr SettingDef kLastFile = {"fichier1", ""};

// The fields written by "Mémoriser ces paramètres", in the order written.
inline constexpr const char* kMemorised[] = {
    "grmin", "grmax", "vitesse", "mot", "frequence", "volume", "ct", "cs", "cl",
    "cm",    "deb",   "fin",     "sup", "nbgroup",   "ncom",   "activecom", "cdelai",
};

// Default text of a key of kFields or kLastFile; empty for an unknown key.
QString defaultFor(const QString& key);

// A preset assigns texts to settings, by key, in this order.
struct PresetValue
{
    const char* key;
    const char* value;
};
inline constexpr PresetValue kExamPreset[] = {
    {"vitesse", "12"}, {"frequence", "700"}, {"volume", "127"}, {"mot", "PARIS"},
    {"ct", "3"},       {"cs", "1"},          {"cl", "3"},       {"cm", "9"},
    {"deb", "VVV"},    {"fin", "+"},         {"sup", "1"},      {"progress", kDefaultProgression},
    {"grmin", "5"},    {"grmax", "5"},
};
// The preset for disabled learners is the exam preset, then this.
inline constexpr PresetValue kDisabledExtra = {"sup", "3"};

} // namespace settings

class SettingsStore;

// A user's settings as the logic receives them: each setting's text by key,
// as its control shows it. Asking for a key that is not in the settings
// table is a programming error and stops the program.
class Settings
{
public:
    // Every setting at its default.
    Settings() = default;
    // The stored settings of a user, each through its clamp.
    static Settings load(const SettingsStore& store, const QString& user);

    QString text(const char* key) const;
    double number(const char* key) const;
    bool isOn(const char* key) const; // a check box's "1"
    // Sets a text as it is (what a control shows).
    void set(const char* key, const QString& text);
    // Sets a text from outside the controls (store, command line) through
    // the setting's clamp, as its control would take it.
    void apply(const char* key, const QString& text);

private:
    static const SettingDef& definition(const char* key);
    QHash<QString, QString> m_values; // the keys set; the others are at their default
};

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
