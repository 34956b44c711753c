#pragma once

#include <QString>

#include <optional>

// The texts of the sound settings added to the original ones, checked: a
// number with "." or "," as separator, blanks around it allowed, inside its
// range. Anything else is refused with a French message naming the text.
struct OptionNumber
{
    std::optional<double> value; // nullopt: refused (error set) or, for the noise, off
    QString error;
};

namespace soundoption {
inline constexpr double kEdgeMaxMs = 10;
inline constexpr double kSnrMinDb = -20;
inline constexpr double kSnrMaxDb = 60;
} // namespace soundoption

// "flancs": the keying edge, 0 to 10 ms.
OptionNumber readEdgeMs(const QString& text);
// "niveauqrm1".."niveauqrm3": 0 to 100 %; the value is the fraction 0..1.
OptionNumber readInterferenceLevel(const QString& text);
// "bruit": empty (blanks only) is no noise; otherwise -20 to 60 dB.
OptionNumber readSignalToNoise(const QString& text);

// Clamps of the stored texts, as for the other settings: a number beyond its
// range becomes the limit, a text that is no number the default.
std::optional<QString> clampEdgeText(const QString& text);  // 0..10, else "0"
std::optional<QString> clampLevelText(const QString& text); // 0..100, else "100"
std::optional<QString> clampNoiseText(const QString& text); // -20..60, else ""
