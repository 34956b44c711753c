#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace exercises {

// What an exam part sends.
enum class PartKind {
    Groups,    // the 36 groups of "Examen (30+6)"
    Words,     // the plain text of "Examen Blanc": 23 words of the word table
    PlainText, // sentences in French, cut to the part's length
    Qso,       // a simulated amateur contact
};

struct ProfilePart
{
    PartKind kind = PartKind::PlainText;
    // The length: in characters (blanks included), or in minutes of sending;
    // exactly one of them is above 0.
    int characters = 0;
    double minutes = 0;
    // The characters it holds at `wpm` words per minute: a word counts six
    // characters, as PARIS with its blank.
    int targetCharacters(double wpm) const;
};

// How a marked copy passes.
enum class RuleKind {
    EachPart,   // at most `maxErrors` in each part
    Total,      // at most `maxErrors` in all the parts together
    IsedScore,  // as Total, with the score 100 % up to 5 errors, then 1 % less for each one
    Instructor, // at most `maxErrors` in each part, the limit set by the instructor
};

struct ErrorRule
{
    RuleKind kind = RuleKind::EachPart;
    int maxErrors = 4;
    bool operator==(const ErrorRule&) const = default;
};

// One speed offered; `effective` above 0 spaces the characters (Farnsworth)
// so that the whole is heard at that speed.
struct ProfileSpeed
{
    double wpm = 12;
    double effective = 0;
    bool operator==(const ProfileSpeed&) const = default;
};

struct ExamProfile
{
    QString id;   // short, stable: recorded with each attempt, --profil
    QString name; // as the menu shows it
    QString description; // French: where its rules come from
    QList<ProfileSpeed> speeds;
    QList<ProfilePart> parts;
    double trialMinutes = 0;      // a trial text first, not marked; 0: none
    double correctionMinutes = 0; // time to complete the copy after the end; 0: no limit
    ErrorRule rule;
    QString characters; // what may be sent, the blank aside; case does not matter
    bool builtIn = false;

    // True when c (or its capital) belongs to `characters`.
    bool allows(QChar c) const;
};

// The bounds a profile's values must keep.
inline constexpr double kSlowestProfileSpeed = 3;
inline constexpr double kFastestProfileSpeed = 99;
inline constexpr int kLongestPartCharacters = 20000;
inline constexpr double kLongestPartMinutes = 60;
inline constexpr int kMostProfileErrors = 999;
inline constexpr qint64 kMaxProfileFileBytes = 256 * 1024;

// The characters written for the prosigns KA (start of a message), AR (end of
// a message) and SK (end of the contact): each is one sign, so it is sent as
// one sign, without a letter gap.
inline constexpr char16_t kProsignKA = u'[';
inline constexpr char16_t kProsignAR = u'+';
inline constexpr char16_t kProsignSK = u'<';

// The profiles the program ships, built in (the default first).
const QList<ExamProfile>& builtInProfiles();
inline constexpr const char* kDefaultProfileId = "france-2012";

struct ProfilesResult
{
    QList<ExamProfile> profiles;
    QString error; // French, naming the file and the field; empty when read as it is
};

// Reads a profile file (JSON, see data/profils.json). `codable` holds the
// characters the code table can send; empty, the character sets are only
// checked for being non-empty. Any fault refuses the whole file: the result
// is then empty with the reason.
ProfilesResult parseProfiles(const QByteArray& bytes, const QString& codable = {});

// The shipped profile file (db/profils.json of the program folder). A file
// missing, damaged, too large or with an unknown field gives the built-in
// profiles and the French reason.
ProfilesResult loadProfileFile(const QString& path, const QString& codable = {});

// The profiles of a file written by writeProfiles (an instructor's), without
// the fall-back: on a fault the result is empty with the reason.
ProfilesResult readProfileFile(const QString& path, const QString& codable = {});

// One profile checked as the file reader checks it; the French reason of the
// first fault, naming the field, or nothing.
std::optional<QString> profileFault(const ExamProfile& profile, const QString& codable = {});

// The profiles as a profile file.
QByteArray writeProfiles(const QList<ExamProfile>& profiles);

// Writes one profile into its own file, whole or not at all. French reason on failure.
std::optional<QString> saveProfileFile(const ExamProfile& profile, const QString& path);

// The profile named `nameOrId` (its id or its name, case ignored), or nullptr.
const ExamProfile* findProfile(const QList<ExamProfile>& profiles, const QString& nameOrId);

// An id from a name: lower-case letters, digits and hyphens only.
QString profileIdFor(const QString& name);

// The French for a part kind and for a length ("36 groupes", "3 minutes").
QString partKindText(PartKind kind);
QString partLengthText(const ProfilePart& part);
// "12 mots par minute", "5 mots par minute (caractères à 12)".
QString speedText(const ProfileSpeed& speed);

// Speeds as an instructor types them: "12 15 20", "12/5" for characters at
// 12 heard at 5. nullopt with the French reason naming the field when a
// word is not a speed; the range is checked by profileFault.
std::optional<QList<ProfileSpeed>> parseSpeeds(const QString& text, QString* why);
QString speedsText(const QList<ProfileSpeed>& speeds);

} // namespace exercises
