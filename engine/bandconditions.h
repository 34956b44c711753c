#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>

class Settings;
enum class Setting : int;

// Band conditions: what the air does to the exercise sound (fading, static
// crashes, other stations) and how an imperfect sender keys it. Every part
// is off by default, and a set that is all off leaves the sound as it was,
// byte for byte. Everything is drawn from a seed, so a sound is reproducible.
namespace engine {

// Slow random fading of the signal's level: deep narrow fades between broad
// peaks, as a Rayleigh channel gives. Off at a depth of 0.
struct Fading
{
    double rateHz = 0.3;  // fades per second, 0.1 to 2
    double depthDb = 0;   // from the peaks to the deepest fade, 0 to 30 dB
    bool isOn() const { return depthDb > 0; }
};

// Crashes of filtered impulsive noise at random moments. Off at 0 crashes.
struct StaticCrashes
{
    double perMinute = 0; // mean number of crashes per minute, 0 to 120
    double level = 0.5;   // a crash's peak over the signal's, 0 to 2
    bool isOn() const { return perMinute > 0 && level > 0; }
};

// What another station sends.
enum class StationText
{
    Calls,   // callsigns calling each other
    Qso,     // fragments of an exchange: report, name, town
    CqCalls, // CQ calls, as in a contest
};

struct OtherStation
{
    double offsetHz = 300; // from the signal, -2000 to 2000, at least 100 away
    double wpm = 18;       // 5 to 50, PARIS
    double level = 0.5;    // its peak over the signal's, 0 to 2
    StationText text = StationText::Calls;
};

enum class KeyStyle
{
    Keyer,       // an electronic keyer: the spread alone
    StraightKey, // a straight key: a wider spread, heavier dots, uneven letter gaps
    Bug,         // a semi-automatic key: short, even dots; long, uneven dashes
};

// The main signal's keying. Off when it is that of a machine.
struct Sending
{
    double jitterPercent = 0;   // spread of each element and gap, 0 to 50 %
    double dashDotRatio = 3;    // 2 to 5; 3 keeps the dashes of the timing
    double markSpaceRatio = 1;  // a dot over the gap inside a letter, 0.5 to 2
    KeyStyle style = KeyStyle::Keyer;
    double chirpHz = 0;         // the tone's rise at key-down, 0 to 200 Hz
    bool isOn() const
    {
        return jitterPercent > 0 || dashDotRatio != 3 || markSpaceRatio != 1 ||
               style != KeyStyle::Keyer || chirpHz > 0;
    }
};

inline constexpr int kMaxStations = 3;

struct BandConditions
{
    bool enabled = false; // the master switch; off, nothing below applies
    Fading fading;
    StaticCrashes crashes;
    int stationCount = 0; // 0 to 3: the first stationCount of stations play
    std::array<OtherStation, kMaxStations> stations{};
    Sending sending;
    quint64 seed = 1;

    bool fadingOn() const { return enabled && fading.isOn(); }
    bool crashesOn() const { return enabled && crashes.isOn(); }
    int stationsOn() const { return enabled ? std::clamp(stationCount, 0, kMaxStations) : 0; }
    bool sendingOn() const { return enabled && sending.isOn(); }
    // Something acts on the samples after the keying.
    bool airOn() const
    {
        bool heard = false;
        for (int i = 0; i < stationsOn(); ++i)
            heard = heard || stations[size_t(i)].level > 0;
        return fadingOn() || crashesOn() || heard;
    }
    bool anyOn() const { return airOn() || sendingOn(); }
};

// Ranges of the settings, shared by the clamp, the panel and the help.
namespace conditionlimits {
inline constexpr double kRateMin = 0.1, kRateMax = 2;
inline constexpr double kDepthMax = 30;
inline constexpr double kCrashesMax = 120;
inline constexpr double kLevelMax = 2; // 200 %
inline constexpr double kOffsetMax = 2000, kOffsetMin = 100;
inline constexpr double kWpmMin = 5, kWpmMax = 50;
inline constexpr double kJitterMax = 50;
inline constexpr double kDashDotMin = 2, kDashDotMax = 5;
inline constexpr double kMarkSpaceMin = 0.5, kMarkSpaceMax = 2;
inline constexpr double kChirpMax = 200;
// A station's tone stays inside the band an 8000 Hz sound can carry.
inline constexpr double kBandLowHz = 100, kBandHighHz = 3800;
} // namespace conditionlimits

// The set brought inside its ranges, with a French line for each value that
// had to change. A station whose tone would leave the band goes to the other
// side of the signal, or to the band's edge when neither side fits.
struct CheckedConditions
{
    BandConditions conditions;
    QStringList notes;
};
CheckedConditions checkConditions(const BandConditions& conditions, double signalHz);

// The frequency of a station once checked against the signal's.
double stationFrequency(double signalHz, double offsetHz);

// The seed of one sound: the set's seed and its text, so that each exercise
// has its own air and the same exercise always the same.
quint64 soundSeed(quint64 seed, const QString& text);

// The four presets, by name: "Bonnes", "Moyennes", "Difficiles", "Concours".
QStringList conditionPresetNames();
std::optional<BandConditions> conditionPreset(const QString& name);

// The names of the choices as they are stored and shown.
QString stationTextName(StationText text);
QString keyStyleName(KeyStyle style);

// The set a user's settings give: a preset when "prereglage" names one,
// otherwise the settings' own, off unless the switch "conditions" is "1".
BandConditions conditionsFromSettings(const Settings& settings);
// The texts of the settings that give this set, in the order of the table.
QList<std::pair<Setting, QString>> conditionTexts(const BandConditions& conditions);

// The rules of the stored texts (the settings table's clamps and checks).
// A preset's name, in any case, or empty; anything else is refused, or read
// as empty when stored.
std::optional<QString> clampPresetName(const QString& text);
QString presetRefusal(const QString& text);
// A station's offset: within ±2000 Hz and at least 100 Hz from the signal
// (0 becomes 100).
std::optional<QString> clampOffsetText(const QString& text);
// A station's text and the sender's style: one of the names above, in any
// case; anything else becomes the default.
std::optional<QString> clampStationTextName(const QString& text);
std::optional<QString> clampKeyStyleName(const QString& text);

} // namespace engine
