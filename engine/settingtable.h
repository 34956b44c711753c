#pragma once

#include <QString>
#include <QStringView>

#include <limits>
#include <optional>
#include <span>

enum class Setting : int;

namespace settings {

inline constexpr const char* kDefaultProgression = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/+'<*";

// What a setting's text holds. Every value is stored as text all the same.
enum class Kind { Text, Integer, Decimal, Boolean, Choice };

// How a value outside the range is taken: raised or lowered to the nearer
// limit (as the controls do), refused with a French message (the sound
// options the panel checks), or not bound at all (free texts, coefficients).
enum class Bound { Free, Clamp, Refuse };

inline constexpr double kNoLimit = std::numeric_limits<double>::infinity();

// A rule of a setting beyond its range: the text it becomes, or nullopt when
// it stays as it is.
using Clamp = std::optional<QString> (*)(const QString& text);
// The French refusal of a text, empty when the text is taken.
using Check = QString (*)(const QString& text);

// One stored setting. Its range drives its control, its clamp and the
// command line's option and help.
struct Field
{
    Setting id;
    const char* key;
    Kind kind;
    const char* defaultValue;
    const char* control; // documented control name; null: no control of the panel
    Bound bound = Bound::Free;
    double low = -kNoLimit;
    double high = kNoLimit;
    // A rule of its own in place of the range's (the port number's); for a
    // refused setting, the text a stored value out of range becomes.
    Clamp clamp = nullptr;
    Check check = nullptr; // the refusal of a Refuse setting
    // `tavelin --render`: the value's name in the help ("N"), null when the
    // setting is no option; and its help text (one line, or several joined by
    // "\n" that the help indents).
    const char* option = nullptr;
    const char* help = nullptr;
};

// Every field, in the order in which a user's settings are loaded.
std::span<const Field> fields();
const Field& field(Setting id);
// The field of a stored key; null for any other key.
const Field* find(QStringView key);

// The text a control, the store or the command line gives, through the
// field's clamp: the text it becomes, or nullopt when it stays.
std::optional<QString> clamped(const Field& f, const QString& text);
// The French refusal of a text for a Refuse field, else empty.
QString refusal(const Field& f, const QString& text);

// Default text of a key of the table or of kLastFile; empty for an unknown key.
QString defaultFor(const QString& key);

// Also per user: the last text file taken.
struct ExtraKey
{
    const char* key;
    const char* defaultValue;
};
inline constexpr ExtraKey kLastFile = {"fichier1", ""};

// The fields written by "Mémoriser ces paramètres", in the order written.
inline constexpr const char* kMemorised[] = {
    "grmin", "grmax", "vitesse", "mot", "frequence", "volume", "ct", "cs", "cl",
    "cm",    "deb",   "fin",     "sup", "nbgroup",   "ncom",   "activecom", "cdelai",
};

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
