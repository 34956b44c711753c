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
    QString word; // the reference word without outer blanks, written back to MOT
    double NT = 0, NP = 0, ES = 0, EL = 0, EM = 0;
    double VT = 0, VP = 0, VS = 0, VL = 0, VM = 0;
    double TT = 0;
    QString MS;                        // "Soit 97 Millièmes ..." when accepted
    std::optional<MorseTiming> timing; // nullopt: refused, keep the previous timing
    QString error;                     // French reason of a refusal
};

TimingReport calcConfig(const TimingInputs& in, const CodeTable& table);

// Clamps of the input handlers: the new text of the control, or nullopt when
// the text stays as it is.
std::optional<QString> clampSpeedText(const QString& text);     // below 3 -> "3"
std::optional<QString> clampFrequencyText(const QString& text); // 1..8000
std::optional<QString> clampVolumeText(const QString& text);    // 1..127
// The port number: below 1 -> "1", above 10 -> "9". A device path (starting
// with "/") is taken as it is.
std::optional<QString> clampPortText(const QString& text);
