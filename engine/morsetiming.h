#pragma once

#include <QString>

#include <optional>

class CodeTable;

// Element durations in milliseconds. The dot is whole; the others are the
// dot times their coefficient and may be fractional.
struct MorseTiming
{
    double dot = 0;
    double dash = 0;
    double signGap = 0;
    double letterGap = 0;
    double wordGap = 0;
};

// The texts of the timing controls, read with the numeric rule.
struct TimingInputs
{
    QString vitesse = "12"; // VITESSE, words per minute
    QString mot = "PARIS";  // MOT, the reference word
    QString ct = "3";       // dots per dash
    QString cs = "1";       // dots between signs
    QString cl = "3";       // dots between letters
    QString cm = "9";       // dots between words
};

// Everything CALCCONFIG shows in "Informations calculs", for one minute of the
// reference word at the chosen speed.
struct TimingReport
{
    QString word;     // the reference word without outer blanks, written back to MOT
    double speed = 0; // V as read
    double NT = 0, NP = 0, ES = 0, EL = 0, EM = 0;
    double VT = 0, VP = 0, VS = 0, VL = 0, VM = 0;
    double TT = 0;
    QString MS;                        // "Soit 97 Millièmes ..." when accepted
    std::optional<MorseTiming> timing; // nullopt: refused, keep the previous timing
    QString error;                     // French reason of a refusal
};

TimingReport calcConfig(const TimingInputs& in, const CodeTable& table);

// The speed heard, in words per minute of the reference word, once SUP has
// lengthened the letter and word gaps: V·(fixed + gaps)/(fixed + SUP·gaps),
// where fixed is VP + VT + VS dots and gaps VL + VM, so that SUP 1 gives V
// itself. nullopt when the report refused its configuration.
std::optional<double> effectiveSpeed(const TimingReport& report, double sup);

// SUP for a typed effective speed (read with the numeric rule). It keeps the
// fewest decimals (0 to 4) that give the typed speed to 0.05 word per minute,
// written with "." as the SUP list is ("1.5", "1.46"). A speed at or just
// above the one SUP 1 gives is SUP "1"; a faster one, or a speed below 1,
// is refused with a French message.
struct SupForSpeed
{
    std::optional<QString> sup;
    QString error;
};
SupForSpeed supForEffectiveSpeed(const TimingReport& report, const QString& typedSpeed);

// Clamps of the input handlers: the new text of the control, or nullopt when
// the text stays as it is.
std::optional<QString> clampSpeedText(const QString& text);     // below 3 -> "3"
std::optional<QString> clampFrequencyText(const QString& text); // 1..8000
std::optional<QString> clampVolumeText(const QString& text);    // 1..127
// The port number: below 1 -> "1", above 10 -> "9". A device path (starting
// with "/") is taken as it is.
std::optional<QString> clampPortText(const QString& text);
// The length of a variable group, as its lists offer it: 2..12.
inline constexpr int kShortestGroup = 2;
inline constexpr int kLongestGroup = 12;
std::optional<QString> clampGroupLengthText(const QString& text);
