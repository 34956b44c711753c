/*
 * Reads the sound settings typed as text, in two ways that share one number parser. The read
 * functions serve callers that must refuse a bad value: they give a number or a French error,
 * never both. The clamp functions serve stored texts: they give the replacement text, or nullopt
 * when the text can stay as it is.
 */
#include "engine/soundoptions.h"

#include <cmath>

namespace {

std::optional<double> strictNumber(const QString& text)
{
    QString t = text.trimmed();
    // A comma only ever means the decimal separator: "1,000" reads as 1.
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

OptionNumber inRange(const QString& text, double low, double high, const QString& refusal)
{
    OptionNumber r;
    const std::optional<double> v = strictNumber(text);
    // "nan" parses as a number but fails both comparisons, so it is refused like any text out of
    // range.
    if (v && *v >= low && *v <= high)
        r.value = v;
    else
        r.error = refusal.arg(text);
    return r;
}

std::optional<QString> clampNumber(const QString& text, double low, double high,
                                   const QString& fallback)
{
    const std::optional<double> v = strictNumber(text);
    // NaN would slip past both limits below, so it takes the fallback here.
    if (!v || std::isnan(*v))
        return text == fallback ? std::nullopt : std::optional<QString>(fallback);
    if (*v < low)
        return QString::number(low);
    if (*v > high)
        return QString::number(high);
    return std::nullopt;
}

} // namespace

OptionNumber readEdgeMs(const QString& text)
{
    return inRange(text, 0, soundoption::kEdgeMaxMs,
                   QStringLiteral("Flancs : « %1 » n'est pas une durée entre 0 et 10 ms."));
}

OptionNumber readInterferenceLevel(const QString& text)
{
    OptionNumber r =
        inRange(text, 0, 100,
                QStringLiteral("Niveau des parasites : « %1 » n'est pas un pourcentage entre 0 "
                               "et 100."));
    // The range is checked in percent before the division: "50" becomes 0.5.
    if (r.value)
        *r.value /= 100;
    return r;
}

OptionNumber readSignalToNoise(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    return inRange(text, soundoption::kSnrMinDb, soundoption::kSnrMaxDb,
                   QStringLiteral("Bruit : « %1 » n'est pas un rapport signal sur bruit entre "
                                  "-20 et 60 dB (laissez vide pour aucun bruit)."));
}

std::optional<QString> clampEdgeText(const QString& text)
{
    return clampNumber(text, 0, soundoption::kEdgeMaxMs, QStringLiteral("0"));
}

std::optional<QString> clampLevelText(const QString& text)
{
    return clampNumber(text, 0, 100, QStringLiteral("100"));
}

std::optional<QString> clampNoiseText(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // The fallback is an empty text, which turns the noise off; it is a replacement, unlike
    // nullopt.
    return clampNumber(text, soundoption::kSnrMinDb, soundoption::kSnrMaxDb, QString());
}
