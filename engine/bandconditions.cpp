#include "engine/bandconditions.h"

#include <QLocale>

#include <cmath>

namespace engine {

namespace {

using namespace conditionlimits;

QString frenchNumber(double v)
{
    QLocale french(QLocale::French);
    french.setNumberOptions(QLocale::OmitGroupSeparator);
    return french.toString(v, 'g', 6);
}

// Brings v inside [low, high]; a value that is no number becomes fallback.
// Adds a note naming what changed.
double bounded(double v, double low, double high, double fallback, const QString& what,
               const QString& unit, QStringList& notes)
{
    double to = v;
    if (std::isnan(v))
        to = fallback;
    else if (v < low)
        to = low;
    else if (v > high)
        to = high;
    if (std::isnan(v))
        notes << QStringLiteral("%1 : une valeur non numérique est remplacée par %2%3.")
                     .arg(what, frenchNumber(to), unit);
    else if (to != v)
        notes << QStringLiteral("%1 : %2%3 est hors des limites (de %4 à %5%3) ; ramené à %6%3.")
                     .arg(what, frenchNumber(v), unit, frenchNumber(low), frenchNumber(high),
                          frenchNumber(to));
    return to;
}

bool inBand(double hz)
{
    return hz >= kBandLowHz && hz <= kBandHighHz;
}

} // namespace

double stationFrequency(double signalHz, double offsetHz)
{
    if (inBand(signalHz + offsetHz))
        return signalHz + offsetHz;
    if (inBand(signalHz - offsetHz))
        return signalHz - offsetHz;
    return std::clamp(signalHz + offsetHz, kBandLowHz, kBandHighHz);
}

CheckedConditions checkConditions(const BandConditions& in, double signalHz)
{
    CheckedConditions out{in, {}};
    BandConditions& c = out.conditions;
    QStringList& n = out.notes;
    const QString hz = QStringLiteral(" Hz"), db = QStringLiteral(" dB"), pc = QStringLiteral(" %");

    c.fading.rateHz = bounded(c.fading.rateHz, kRateMin, kRateMax, kRateMin,
                              QStringLiteral("Évanouissement, rythme"), hz, n);
    c.fading.depthDb = bounded(c.fading.depthDb, 0, kDepthMax, 0,
                               QStringLiteral("Évanouissement, profondeur"), db, n);
    c.crashes.perMinute = bounded(c.crashes.perMinute, 0, kCrashesMax, 0,
                                  QStringLiteral("Parasites atmosphériques, nombre par minute"),
                                  QStringLiteral(" par minute"), n);
    c.crashes.level = bounded(c.crashes.level * 100, 0, kLevelMax * 100, 50,
                              QStringLiteral("Parasites atmosphériques, niveau"), pc, n) /
                      100;
    if (c.stationCount < 0 || c.stationCount > kMaxStations) {
        const int to = std::clamp(c.stationCount, 0, kMaxStations);
        n << QStringLiteral("Autres stations : %1 stations est hors des limites (de 0 à 3), "
                            "ramené à %2.")
                 .arg(c.stationCount)
                 .arg(to);
        c.stationCount = to;
    }
    for (int i = 0; i < c.stationCount; ++i) {
        OtherStation& s = c.stations[size_t(i)];
        const QString name = QStringLiteral("Station %1").arg(i + 1);
        s.wpm = bounded(s.wpm, kWpmMin, kWpmMax, 18, name + QStringLiteral(", vitesse"),
                        QStringLiteral(" mots par minute"), n);
        s.level = bounded(s.level * 100, 0, kLevelMax * 100, 50, name + QStringLiteral(", niveau"),
                          pc, n) /
                  100;
        s.offsetHz = bounded(s.offsetHz, -kOffsetMax, kOffsetMax, 300,
                             name + QStringLiteral(", décalage"), hz, n);
        if (std::abs(s.offsetHz) < kOffsetMin) {
            const double to = s.offsetHz < 0 ? -kOffsetMin : kOffsetMin;
            n << QStringLiteral("%1 : un décalage de %2 Hz la mettrait sur le signal à copier ; "
                                "ramené à %3 Hz.")
                     .arg(name, frenchNumber(s.offsetHz), frenchNumber(to));
            s.offsetHz = to;
        }
        const double f = stationFrequency(signalHz, s.offsetHz);
        if (f != signalHz + s.offsetHz) {
            n << QStringLiteral("%1 : à %2 Hz du signal (%3 Hz), elle sortirait de la bande de "
                                "%4 à %5 Hz d'un son à 8000 échantillons par seconde ; elle est "
                                "placée à %6 Hz.")
                     .arg(name, frenchNumber(s.offsetHz), frenchNumber(signalHz),
                          frenchNumber(kBandLowHz), frenchNumber(kBandHighHz), frenchNumber(f));
            s.offsetHz = f - signalHz;
        }
    }
    Sending& k = c.sending;
    k.jitterPercent = bounded(k.jitterPercent, 0, kJitterMax, 0,
                              QStringLiteral("Manipulation, irrégularité"), pc, n);
    k.dashDotRatio = bounded(k.dashDotRatio, kDashDotMin, kDashDotMax, 3,
                             QStringLiteral("Manipulation, rapport trait/point"), QString(), n);
    k.markSpaceRatio = bounded(k.markSpaceRatio, kMarkSpaceMin, kMarkSpaceMax, 1,
                               QStringLiteral("Manipulation, rapport point/espace"), QString(), n);
    k.chirpHz = bounded(k.chirpHz, 0, kChirpMax, 0, QStringLiteral("Manipulation, glissement"), hz,
                        n);
    return out;
}

quint64 soundSeed(quint64 seed, const QString& text)
{
    quint64 h = 14695981039346656037ull ^ seed;
    for (const QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ull;
    }
    return h;
}

QStringList conditionPresetNames()
{
    return {QStringLiteral("Bonnes"), QStringLiteral("Moyennes"), QStringLiteral("Difficiles"),
            QStringLiteral("Concours")};
}

std::optional<BandConditions> conditionPreset(const QString& name)
{
    BandConditions c;
    c.enabled = true;
    if (name == u"Bonnes") {
        c.fading = {0.1, 3};
        c.crashes = {2, 0.2};
        c.stationCount = 1;
        c.stations[0] = {450, 16, 0.2, StationText::Calls};
        c.sending.jitterPercent = 3;
    } else if (name == u"Moyennes") {
        c.fading = {0.3, 6};
        c.crashes = {10, 0.5};
        c.stationCount = 1;
        c.stations[0] = {300, 20, 0.5, StationText::Qso};
        c.sending.jitterPercent = 6;
    } else if (name == u"Difficiles") {
        c.fading = {1, 24};
        c.crashes = {40, 1.5};
        c.stationCount = 3;
        c.stations[0] = {120, 22, 1.0, StationText::Qso};
        c.stations[1] = {-150, 28, 0.9, StationText::CqCalls};
        c.stations[2] = {250, 15, 1.2, StationText::Calls};
        c.sending = {20, 2.5, 1.3, KeyStyle::StraightKey, 40};
    } else if (name == u"Concours") {
        c.fading = {0.2, 4};
        c.crashes = {5, 0.3};
        c.stationCount = 3;
        c.stations[0] = {200, 28, 0.8, StationText::CqCalls};
        c.stations[1] = {-300, 32, 0.6, StationText::CqCalls};
        c.stations[2] = {550, 25, 0.7, StationText::CqCalls};
        c.sending.jitterPercent = 2;
    } else {
        return std::nullopt;
    }
    return c;
}

// --- stored texts ------------------------------------------------------------

const QList<ConditionKey>& conditionKeys()
{
    static const QList<ConditionKey> keys = {
        {"conditions", "0", 0, 1},
        {"qsbrythme", "0.3", kRateMin, kRateMax},
        {"qsbprofondeur", "0", 0, kDepthMax},
        {"qrnparminute", "0", 0, kCrashesMax},
        {"qrnniveau", "50", 0, kLevelMax * 100},
        {"stations", "0", 0, kMaxStations},
        {"station1decalage", "300", -kOffsetMax, kOffsetMax},
        {"station1vitesse", "18", kWpmMin, kWpmMax},
        {"station1niveau", "50", 0, kLevelMax * 100},
        {"station1texte", "0", 0, 2},
        {"station2decalage", "-450", -kOffsetMax, kOffsetMax},
        {"station2vitesse", "22", kWpmMin, kWpmMax},
        {"station2niveau", "40", 0, kLevelMax * 100},
        {"station2texte", "1", 0, 2},
        {"station3decalage", "600", -kOffsetMax, kOffsetMax},
        {"station3vitesse", "25", kWpmMin, kWpmMax},
        {"station3niveau", "30", 0, kLevelMax * 100},
        {"station3texte", "2", 0, 2},
        {"manipalea", "0", 0, kJitterMax},
        {"manippoids", "3", kDashDotMin, kDashDotMax},
        {"manipespace", "1", kMarkSpaceMin, kMarkSpaceMax},
        {"manipstyle", "0", 0, 2},
        {"manipchirp", "0", 0, kChirpMax},
        {"conditionsgraine", "1", 0, 2147483647},
    };
    return keys;
}

namespace {

const ConditionKey* findKey(const char* key)
{
    for (const ConditionKey& k : conditionKeys())
        if (qstrcmp(k.key, key) == 0)
            return &k;
    return nullptr;
}

std::optional<double> strictNumber(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The keys that hold a choice or a count rather than a measure.
bool isWhole(const char* key)
{
    const QByteArray k(key);
    return k == "conditions" || k == "stations" || k.endsWith("texte") || k == "manipstyle" ||
           k == "conditionsgraine";
}

double readKey(const ConditionKey& k, const QString& text)
{
    const double fallback = QByteArray(k.defaultValue).toDouble();
    std::optional<double> v = strictNumber(text);
    if (!v)
        return fallback;
    double x = std::clamp(*v, k.low, k.high);
    if (isWhole(k.key))
        x = std::round(x);
    if (QByteArray(k.key).endsWith("decalage") && std::abs(x) < kOffsetMin)
        x = x < 0 ? -kOffsetMin : kOffsetMin;
    return x;
}

QString numberText(double v)
{
    return QString::number(v, 'g', 10);
}

} // namespace

std::optional<QString> clampConditionText(const char* key, const QString& text)
{
    const ConditionKey* k = findKey(key);
    if (!k)
        return std::nullopt;
    const std::optional<double> v = strictNumber(text);
    const double read = readKey(*k, text);
    if (v && *v == read)
        return std::nullopt;
    return numberText(read);
}

BandConditions conditionsFromTexts(const std::function<QString(const char* key)>& text)
{
    auto value = [&](const QByteArray& key) {
        return readKey(*findKey(key.constData()), text(key.constData()));
    };
    BandConditions c;
    c.enabled = value("conditions") == 1;
    c.fading.rateHz = value("qsbrythme");
    c.fading.depthDb = value("qsbprofondeur");
    c.crashes.perMinute = value("qrnparminute");
    c.crashes.level = value("qrnniveau") / 100;
    c.stationCount = int(value("stations"));
    for (int i = 0; i < kMaxStations; ++i) {
        const QByteArray p = "station" + QByteArray::number(i + 1);
        OtherStation& s = c.stations[size_t(i)];
        s.offsetHz = value(p + "decalage");
        s.wpm = value(p + "vitesse");
        s.level = value(p + "niveau") / 100;
        s.text = StationText(int(value(p + "texte")));
    }
    c.sending.jitterPercent = value("manipalea");
    c.sending.dashDotRatio = value("manippoids");
    c.sending.markSpaceRatio = value("manipespace");
    c.sending.style = KeyStyle(int(value("manipstyle")));
    c.sending.chirpHz = value("manipchirp");
    c.seed = quint64(value("conditionsgraine"));
    return c;
}

void conditionsToTexts(const BandConditions& c,
                       const std::function<void(const char* key, const QString& text)>& set)
{
    set("conditions", c.enabled ? QStringLiteral("1") : QStringLiteral("0"));
    set("qsbrythme", numberText(c.fading.rateHz));
    set("qsbprofondeur", numberText(c.fading.depthDb));
    set("qrnparminute", numberText(c.crashes.perMinute));
    set("qrnniveau", numberText(c.crashes.level * 100));
    set("stations", QString::number(c.stationCount));
    for (int i = 0; i < kMaxStations; ++i) {
        const QByteArray p = "station" + QByteArray::number(i + 1);
        const OtherStation& s = c.stations[size_t(i)];
        set(QByteArray(p + "decalage").constData(), numberText(s.offsetHz));
        set(QByteArray(p + "vitesse").constData(), numberText(s.wpm));
        set(QByteArray(p + "niveau").constData(), numberText(s.level * 100));
        set(QByteArray(p + "texte").constData(), QString::number(int(s.text)));
    }
    set("manipalea", numberText(c.sending.jitterPercent));
    set("manippoids", numberText(c.sending.dashDotRatio));
    set("manipespace", numberText(c.sending.markSpaceRatio));
    set("manipstyle", QString::number(int(c.sending.style)));
    set("manipchirp", numberText(c.sending.chirpHz));
    set("conditionsgraine", QString::number(c.seed));
}

} // namespace engine
