/*
 * Turns the stored settings of the band conditions into a BandConditions set and back, supplies
 * the named presets, and brings a set inside its limits. Settings are read by
 * conditionsFromSettings, where a named preset replaces the user's own values except the seed;
 * conditionTexts writes a set back in the same units. Reading does no range check on the numbers,
 * so a set goes through checkConditions, which needs the signal's pitch to place the other
 * stations and notes in French what it changed. The clamp functions at the end work on one stored
 * text at a time, and answer nullopt when the text can stay as it is.
 */
#include "engine/bandconditions.h"

#include "engine/numeric.h"
#include "engine/settings.h"

#include <QLocale>

#include <cmath>

namespace engine {

namespace {

using namespace conditionlimits;

// Six significant digits with a decimal comma: 0.25 reads "0,25". Grouping is turned off so that
// 3800 is not split by a separator.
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
    // An infinite value needs no case of its own, since it compares beyond low or high and lands
    // on that limit.
    double to = v;
    if (std::isnan(v))
        to = fallback;
    else if (v < low)
        to = low;
    else if (v > high)
        to = high;
    // NaN is tested before the comparison because it differs from everything, itself included; the
    // second branch would otherwise print it as a value out of limits.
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

// Tries the side asked for, then the mirror image, then the nearest edge of the band. With a
// signal at 600 Hz, an offset of -550 gives 50 Hz, below the band, so the station goes to 1150 Hz.
// With a signal at 1900 Hz and an offset of 2000, 3900 and -100 both fall outside, and the result
// is 3800 Hz.
double stationFrequency(double signalHz, double offsetHz)
{
    if (inBand(signalHz + offsetHz))
        return signalHz + offsetHz;
    if (inBand(signalHz - offsetHz))
        return signalHz - offsetHz;
    return std::clamp(signalHz + offsetHz, kBandLowHz, kBandHighHz);
}

// Works on a copy, so the caller's set stays as it was; empty notes mean that no value had to
// change. The switch and the seed pass through untouched, and the values are checked even when the
// switch is off.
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
    // Levels are stored as ratios but checked and reported in percent, so the fallback of 50 means
    // 0.5. A level of 2.5 becomes 250, is brought to 200 and is stored as 2.
    c.crashes.level = bounded(c.crashes.level * 100, 0, kLevelMax * 100, 50,
                              QStringLiteral("Parasites atmosphériques, niveau"), pc, n) /
                      100;
    // The count has to be in range before the loop below, which uses it to index an array of
    // kMaxStations entries.
    if (c.stationCount < 0 || c.stationCount > kMaxStations) {
        const int to = std::clamp(c.stationCount, 0, kMaxStations);
        n << QStringLiteral("Autres stations : %1 stations est hors des limites (de 0 à 3), "
                            "ramené à %2.")
                 .arg(c.stationCount)
                 .arg(to);
        c.stationCount = to;
    }
    // Only the stations that play are checked; those past the count keep their values and give no
    // notes.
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
        // Comes after the range check, which has already replaced NaN by 300. The sign is kept, so
        // -40 becomes -100, while 0 goes to +100.
        if (std::abs(s.offsetHz) < kOffsetMin) {
            const double to = s.offsetHz < 0 ? -kOffsetMin : kOffsetMin;
            n << QStringLiteral("%1 : un décalage de %2 Hz la mettrait sur le signal à copier ; "
                                "ramené à %3 Hz.")
                     .arg(name, frenchNumber(s.offsetHz), frenchNumber(to));
            s.offsetHz = to;
        }
        // Must follow the two corrections of the offset, as the tone depends on its final value.
        const double f = stationFrequency(signalHz, s.offsetHz);
        if (f != signalHz + s.offsetHz) {
            n << QStringLiteral("%1 : à %2 Hz du signal (%3 Hz), elle sortirait de la bande de "
                                "%4 à %5 Hz d'un son à 8000 échantillons par seconde ; elle est "
                                "placée à %6 Hz.")
                     .arg(name, frenchNumber(s.offsetHz), frenchNumber(signalHz),
                          frenchNumber(kBandLowHz), frenchNumber(kBandHighHz), frenchNumber(f));
            // The offset takes in the move, so that signal plus offset is the tone really played:
            // in the case of 600 Hz and -550, it becomes +550.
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

// Each UTF-16 unit is mixed in and then multiplied, so the order of the characters counts as well
// as their values. The product wraps modulo 2^64, which unsigned arithmetic defines. Changing a
// constant or the order of the steps would give every exercise a different air for the same seed.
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

// The name must match exactly, case included; conditionsFromSettings passes it through presetName
// first. An unknown name gives nullopt.
std::optional<BandConditions> conditionPreset(const QString& name)
{
    // What a preset leaves alone (a silent station) keeps the table's defaults.
    BandConditions c = conditionsFromSettings(Settings());
    // The starting set comes from conditionsFromSettings, which calls this function when a preset
    // is named. The default of ConditionsPreset must therefore name none, or the two would call
    // each other without end.
    c.enabled = true;
    if (name == u"Bonnes") {
        c.fading = {0.1, 3};
        c.crashes = {2, 0.2};
        c.stationCount = 1;
        // The braces follow the order of the struct's fields: offset in Hz, words per minute,
        // level as a ratio, text.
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
        // In field order: jitter in percent, dash to dot, mark to space, key style, chirp in Hz.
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

namespace {

// The rows of one station, in the order of the table.
struct StationRows
{
    Setting offset, wpm, level, text;
};
// Entry i belongs to stations[i]; reading and writing both go through this table, so they cannot
// disagree on a row.
constexpr StationRows kStationRows[kMaxStations] = {
    {Setting::Station1Offset, Setting::Station1Speed, Setting::Station1Level, Setting::Station1Text},
    {Setting::Station2Offset, Setting::Station2Speed, Setting::Station2Level, Setting::Station2Text},
    {Setting::Station3Offset, Setting::Station3Speed, Setting::Station3Level, Setting::Station3Text},
};

// Indexed by the value of StationText: the order here must be that of the enum, and the first name
// is the one an unknown text falls back to.
const QStringList& stationTextNames()
{
    static const QStringList names = {QStringLiteral("indicatifs"), QStringLiteral("qso"),
                                      QStringLiteral("cq")};
    return names;
}

// In the order of KeyStyle, under the same rule as the station texts.
const QStringList& keyStyleNames()
{
    static const QStringList names = {QStringLiteral("électronique"), QStringLiteral("pioche"),
                                      QStringLiteral("bug")};
    return names;
}

// The name of the list that text is, in any case, or the first.
qsizetype nameIndex(const QStringList& names, const QString& text)
{
    const qsizetype i = names.indexOf(text.trimmed(), 0);
    if (i >= 0)
        return i;
    for (qsizetype k = 0; k < names.size(); ++k)
        if (names[k].compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return k;
    // No match is -1, which lets clampName tell an unknown text from the first name; callers that
    // need an index raise it to 0.
    return -1;
}

// Gives nullopt only for a text already spelled as in the list. " QSO " is found but differs, so
// "qso" is returned; an unknown text gives the first name.
std::optional<QString> clampName(const QStringList& names, const QString& text)
{
    const qsizetype i = nameIndex(names, text);
    if (i >= 0 && names[i] == text)
        return std::nullopt;
    return names[std::max<qsizetype>(i, 0)];
}

// A preset's name in its own spelling, or nullopt.
std::optional<QString> presetName(const QString& text)
{
    for (const QString& name : conditionPresetNames())
        if (name.compare(text.trimmed(), Qt::CaseInsensitive) == 0)
            return name;
    return std::nullopt;
}

} // namespace

QString stationTextName(StationText text)
{
    // A value outside the list gives an empty string, as value() checks the index.
    return stationTextNames().value(qsizetype(text));
}

QString keyStyleName(KeyStyle style)
{
    return keyStyleNames().value(qsizetype(style));
}

BandConditions conditionsFromSettings(const Settings& s)
{
    // A preset wins over the switch and all the other rows but the seed. Each name in
    // conditionPresetNames needs its branch in conditionPreset, because the result is dereferenced
    // without a test.
    if (const std::optional<QString> preset = presetName(s.text(Setting::ConditionsPreset))) {
        BandConditions c = *conditionPreset(*preset);
        // A negative number must not reach the unsigned conversion, which is undefined for it.
        // With 0.0 as first argument, std::max also turns NaN into 0.
        c.seed = quint64(std::max(0.0, s.number(Setting::ConditionsSeed)));
        return c;
    }
    BandConditions c;
    c.enabled = s.isOn(Setting::Conditions);
    c.fading.rateHz = s.number(Setting::FadingRate);
    c.fading.depthDb = s.number(Setting::FadingDepth);
    c.crashes.perMinute = s.number(Setting::CrashRate);
    c.crashes.level = s.number(Setting::CrashLevel) / 100;
    c.stationCount = int(s.number(Setting::StationCount));
    // All the stations are read, whatever the count, so that a silent one keeps its settings when
    // the set is written back.
    for (int i = 0; i < kMaxStations; ++i) {
        const StationRows& rows = kStationRows[i];
        OtherStation& st = c.stations[size_t(i)];
        st.offsetHz = s.number(rows.offset);
        st.wpm = s.number(rows.wpm);
        st.level = s.number(rows.level) / 100;
        st.text = StationText(std::max<qsizetype>(0, nameIndex(stationTextNames(), s.text(rows.text))));
    }
    c.sending.jitterPercent = s.number(Setting::Jitter);
    c.sending.dashDotRatio = s.number(Setting::DashDotRatio);
    c.sending.markSpaceRatio = s.number(Setting::MarkSpaceRatio);
    c.sending.style = KeyStyle(std::max<qsizetype>(0, nameIndex(keyStyleNames(), s.text(Setting::KeyStyle))));
    c.sending.chirpHz = s.number(Setting::Chirp);
    c.seed = quint64(std::max(0.0, s.number(Setting::ConditionsSeed)));
    return c;
}

QList<std::pair<Setting, QString>> conditionTexts(const BandConditions& c)
{
    auto n = [](double v) { return numberText(v); };
    // The preset is written empty on purpose: a name left there would override all the values that
    // follow, except the seed, at the next reading.
    QList<std::pair<Setting, QString>> t = {
        {Setting::Conditions, c.enabled ? QStringLiteral("1") : QStringLiteral("0")},
        {Setting::ConditionsPreset, QString()},
        {Setting::FadingRate, n(c.fading.rateHz)},
        {Setting::FadingDepth, n(c.fading.depthDb)},
        {Setting::CrashRate, n(c.crashes.perMinute)},
        {Setting::CrashLevel, n(c.crashes.level * 100)},
        {Setting::StationCount, QString::number(c.stationCount)},
    };
    for (int i = 0; i < kMaxStations; ++i) {
        const StationRows& rows = kStationRows[i];
        const OtherStation& st = c.stations[size_t(i)];
        t.append({rows.offset, n(st.offsetHz)});
        t.append({rows.wpm, n(st.wpm)});
        t.append({rows.level, n(st.level * 100)});
        t.append({rows.text, stationTextName(st.text)});
    }
    t.append({Setting::Jitter, n(c.sending.jitterPercent)});
    t.append({Setting::DashDotRatio, n(c.sending.dashDotRatio)});
    t.append({Setting::MarkSpaceRatio, n(c.sending.markSpaceRatio)});
    t.append({Setting::KeyStyle, keyStyleName(c.sending.style)});
    t.append({Setting::Chirp, n(c.sending.chirpHz)});
    t.append({Setting::ConditionsSeed, QString::number(c.seed)});
    return t;
}

// "bonnes" becomes "Bonnes", and an unknown name becomes empty, which means no preset.
std::optional<QString> clampPresetName(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QString name = presetName(text).value_or(QString());
    return name == text ? std::nullopt : std::optional<QString>(name);
}

// An empty answer means the text is accepted; blanks alone count as no preset.
QString presetRefusal(const QString& text)
{
    if (text.trimmed().isEmpty() || presetName(text))
        return {};
    return QStringLiteral("Préréglage : « %1 » n'est pas un préréglage des conditions de bande "
                          "(%2).")
        .arg(text, conditionPresetNames().join(QStringLiteral(", ")));
}

// Applies only the limits that need no signal: 2500 becomes 2000 and -40 becomes -100. Whether the
// tone fits the band is left to checkConditions, which knows the pitch.
std::optional<QString> clampOffsetText(const QString& text)
{
    const double v = readNumber(text);
    double to = std::clamp(v, -kOffsetMax, kOffsetMax);
    if (std::abs(to) < kOffsetMin)
        to = to < 0 ? -kOffsetMin : kOffsetMin;
    // An offset already within the rules keeps the text as it was typed.
    if (to == v)
        return std::nullopt;
    return numberText(to);
}

std::optional<QString> clampStationTextName(const QString& text)
{
    return clampName(stationTextNames(), text);
}

std::optional<QString> clampKeyStyleName(const QString& text)
{
    return clampName(keyStyleNames(), text);
}

} // namespace engine
