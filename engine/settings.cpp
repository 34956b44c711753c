/*
 * Keeps one compile-time table of the stored settings and takes from it their defaults, limits and
 * refusals. A value travels from the INI store, where a missing key gets its table default,
 * through Settings::load(), which clamps it, into an array indexed by Setting; the typed getters
 * parse the text when they are called. Limits are applied on the way in by apply(), whereas set()
 * and SettingsStore::save() keep the text they are given. A Setting also serves as its row number,
 * so the order of the rows matters and is checked at compile time.
 */
#include "engine/settings.h"

#include "engine/bandconditions.h"
#include "engine/morsetiming.h"
#include "engine/numeric.h"
#include "engine/settingsstore.h"
#include "engine/soundoptions.h"

#include <QSettings>

#include <cmath>

namespace {

using settings::Bound;
using settings::Field;
using settings::Kind;
using settings::kNoLimit;

// Keeps the error half of what readEdgeMs() returns, while keyingEdgeMs() keeps the value half.
// With one reader behind both, the text that is refused and the text that is played follow the
// same rule.
QString edgeRefusal(const QString& text)
{
    return readEdgeMs(text).error;
}
// The error half again; signalToNoiseDb() takes the value from the same reader.
QString noiseRefusal(const QString& text)
{
    return readSignalToNoise(text).error;
}
// Shared by the rows of the three interference levels; interferenceLevel() takes the value from
// the same reader.
QString levelRefusal(const QString& text)
{
    return readInterferenceLevel(text).error;
}

using namespace engine::conditionlimits;

// The four rows of another station.
#define STATION_ROWS(n, offset, wpm, level, text)                                                  \
    {Setting::Station##n##Offset, "st" #n "decalage", Kind::Decimal, offset,                  \
     "ST" #n "DECALAGE", Bound::Clamp, -kOffsetMax, kOffsetMax, engine::clampOffsetText,      \
     nullptr, "HZ", "écart de la station " #n " au signal (de %1 à %2 Hz, au moins 100)"},        \
        {Setting::Station##n##Speed, "st" #n "vitesse", Kind::Decimal, wpm,                   \
         "ST" #n "VITESSE", Bound::Clamp, kWpmMin, kWpmMax, nullptr, nullptr, "N",            \
         "vitesse de la station " #n " en mots par minute (de %1 à %2)"},                         \
        {Setting::Station##n##Level, "st" #n "niveau", Kind::Decimal, level,                  \
         "ST" #n "NIVEAU", Bound::Clamp, 0, kLevelMax * 100, nullptr, nullptr, "N",           \
         "crête de la station " #n ", en % du signal (de %1 à %2)"},                              \
    {                                                                                              \
        Setting::Station##n##Text, "st" #n "texte", Kind::Choice, text, "ST" #n "TEXTE", \
            Bound::Free, -kNoLimit, kNoLimit, engine::clampStationTextName, nullptr, "NOM",        \
            "ce qu'envoie la station " #n " : indicatifs, qso ou cq"                               \
    }

// The table: one row per stored setting, in the order a user's settings are
// loaded. The rows are in the order of the Setting names (checked below).
constexpr Field kFields[] = {
    {Setting::WordDelay, "delaimot", Kind::Integer, "1000", "delaimot"},
    {Setting::Speed, "vitesse", Kind::Decimal, "12", "VITESSE", Bound::Clamp, 3, kNoLimit, nullptr,
     nullptr, "N", "vitesse en mots par minute (au moins %1)"},
    {Setting::ReferenceWord, "mot", Kind::Choice, "PARIS", "MOT", Bound::Free, -kNoLimit, kNoLimit,
     nullptr, nullptr, "MOT", "mot de référence de la vitesse (PARIS, CODEX...)"},
    {Setting::Frequency, "frequence", Kind::Decimal, "700", "FRE", Bound::Clamp, 1, 8000, nullptr,
     nullptr, "N", "fréquence de la note en Hz (de %1 à %2)"},
    {Setting::Volume, "volume", Kind::Decimal, "127", "VOL", Bound::Clamp, 1, 127, nullptr, nullptr,
     "N", "volume de la note (de %1 à %2)"},
    {Setting::CorrectionDelay, "cdelai", Kind::Integer, "1", "cdelai"},
    {Setting::DashDots, "ct", Kind::Decimal, "3", "CT", Bound::Free, -kNoLimit, kNoLimit, nullptr,
     nullptr, "N", "nombre de points pour un trait"},
    {Setting::SignGapDots, "cs", Kind::Decimal, "1", "CS", Bound::Free, -kNoLimit, kNoLimit, nullptr,
     nullptr, "N", "nombre de points entre signes"},
    {Setting::LetterGapDots, "cl", Kind::Decimal, "3", "CL", Bound::Free, -kNoLimit, kNoLimit,
     nullptr, nullptr, "N", "nombre de points entre lettres"},
    {Setting::WordGapDots, "cm", Kind::Decimal, "9", "CM", Bound::Free, -kNoLimit, kNoLimit, nullptr,
     nullptr, "N", "nombre de points entre mots"},
    {Setting::ShortestGroup, "grmin", Kind::Integer, "5", "GRMIN", Bound::Clamp, kShortestGroup,
     kLongestGroup},
    {Setting::LongestGroup, "grmax", Kind::Integer, "5", "GRMAX", Bound::Clamp, kShortestGroup,
     kLongestGroup},
    {Setting::StartSignal, "deb", Kind::Text, "VVV", "DEB", Bound::Free, -kNoLimit, kNoLimit,
     nullptr, nullptr, "TEXTE", "signe de début"},
    {Setting::EndSignal, "fin", Kind::Text, "+", "FIN", Bound::Free, -kNoLimit, kNoLimit, nullptr,
     nullptr, "TEXTE", "signe de fin"},
    // Free on the panel; the command line refuses it below 0.
    {Setting::Reflection, "sup", Kind::Decimal, "1", "SUP", Bound::Free, 0, kNoLimit, nullptr,
     nullptr, "N", "multiplicateur du temps entre lettres et entre mots"},
    {Setting::Interference1, "qrm10", Kind::Boolean, "0", "Q1"},
    {Setting::Interference2, "qrm20", Kind::Boolean, "0", "Q2"},
    {Setting::Interference3, "qrm30", Kind::Boolean, "0", "Q3"},
    {Setting::GroupCount, "nbgroup", Kind::Integer, "36", "nbgroup"},
    {Setting::Keying, "activecom", Kind::Boolean, "0", "Activecom"},
    // 1..10, but above 10 becomes 9; a device path is taken as it is.
    {Setting::Port, "ncom", Kind::Integer, "1", "NCOM", Bound::Clamp, 1, 10, clampPortText},
    {Setting::CorrectionAtEnd, "fcorrection", Kind::Boolean, "1", "Fcorrection"},
    {Setting::StartEndSignals, "debfin", Kind::Boolean, "1", "debfin", Bound::Free, 0, 1, nullptr,
     nullptr, "0|1", "joue (1) ou non (0) les signes de début et de fin"},
    {Setting::TextHidden, "cache", Kind::Boolean, "0", "Check1"},
    {Setting::Progression, "progress", Kind::Choice, settings::kDefaultProgression, "PROGRESS"},
    {Setting::KeyingEdge, "flancs", Kind::Decimal, "0", "FLANCS", Bound::Refuse, 0,
     soundoption::kEdgeMaxMs, clampEdgeText, edgeRefusal, "MS",
     "montée et descente de chaque note (de %1 à %2 ms ; 0 par défaut, des notes franches)"},
    {Setting::Noise, "bruit", Kind::Decimal, "", "BRUIT", Bound::Refuse, soundoption::kSnrMinDb,
     soundoption::kSnrMaxDb, clampNoiseText, noiseRefusal, "DB",
     "bruit de bande au rapport signal sur bruit donné (de %1 à %2 dB ; vide par défaut, aucun "
     "bruit)"},
    {Setting::InterferenceLevel1, "niveauqrm1", Kind::Decimal, "100", "NIVEAU1", Bound::Refuse, 0,
     100, clampLevelText, levelRefusal},
    {Setting::InterferenceLevel2, "niveauqrm2", Kind::Decimal, "100", "NIVEAU2", Bound::Refuse, 0,
     100, clampLevelText, levelRefusal},
    {Setting::InterferenceLevel3, "niveauqrm3", Kind::Decimal, "100", "NIVEAU3", Bound::Refuse, 0,
     100, clampLevelText, levelRefusal},
    {Setting::CorrectionAtSettings, "correctionreglages", Kind::Boolean, "0", "CORREGLAGES"},
    {Setting::PanelColour, "color1", Kind::Integer, "16711680", nullptr},
    {Setting::TextBackground, "color2", Kind::Integer, "16777215", nullptr},
    {Setting::TextColour, "color3", Kind::Integer, "16711680", nullptr},
    {Setting::LastTable, "lasttable", Kind::Text, "mot", nullptr},
    // Errors allowed in each part of a marked copy; set in the exam window.
    {Setting::ErrorLimit, "limiteerreurs", Kind::Integer, "4", nullptr, Bound::Clamp, 0, 99},
    // Band conditions, all off by default: today's sound.
    {Setting::Conditions, "conditions", Kind::Boolean, "0", "CONDITIONS", Bound::Free, 0, 1,
     nullptr, nullptr, "0|1",
     "conditions de bande : 1 celles des réglages ci-dessous, 0 aucune (par défaut)"},
    // The command line's way to a preset; the panel stores a preset's values instead.
    {Setting::ConditionsPreset, "prereglage", Kind::Choice, "", nullptr, Bound::Refuse, -kNoLimit,
     kNoLimit, engine::clampPresetName, engine::presetRefusal, "NOM",
     "un préréglage des conditions de bande, mis en service à la place des réglages : Bonnes, "
     "Moyennes, Difficiles ou Concours (vide par défaut)"},
    {Setting::FadingRate, "qsbrythme", Kind::Decimal, "0.3", "QSBRYTHME", Bound::Clamp, kRateMin,
     kRateMax, nullptr, nullptr, "HZ", "évanouissements par seconde (de %1 à %2)"},
    {Setting::FadingDepth, "qsbprofondeur", Kind::Decimal, "0", "QSBPROFONDEUR", Bound::Clamp, 0,
     kDepthMax, nullptr, nullptr, "DB", "profondeur des évanouissements (de %1 à %2 dB ; 0, aucun)"},
    {Setting::CrashRate, "qrnparminute", Kind::Decimal, "0", "QRNMINUTE", Bound::Clamp, 0,
     kCrashesMax, nullptr, nullptr, "N",
     "parasites atmosphériques par minute (de %1 à %2 ; 0, aucun)"},
    {Setting::CrashLevel, "qrnniveau", Kind::Decimal, "50", "QRNNIVEAU", Bound::Clamp, 0,
     kLevelMax * 100, nullptr, nullptr, "N", "crête des parasites, en % du signal (de %1 à %2)"},
    {Setting::StationCount, "stations", Kind::Integer, "0", "STATIONS", Bound::Clamp, 0,
     engine::kMaxStations, nullptr, nullptr, "N", "autres stations sur la bande (de %1 à %2)"},
    STATION_ROWS(1, "300", "18", "50", "indicatifs"),
    STATION_ROWS(2, "-450", "22", "40", "qso"),
    STATION_ROWS(3, "600", "25", "30", "cq"),
    {Setting::Jitter, "manipalea", Kind::Decimal, "0", "MANIPALEA", Bound::Clamp, 0, kJitterMax,
     nullptr, nullptr, "N", "irrégularité de chaque élément et espace, en % (de %1 à %2)"},
    {Setting::DashDotRatio, "manippoids", Kind::Decimal, "3", "MANIPPOIDS", Bound::Clamp,
     kDashDotMin, kDashDotMax, nullptr, nullptr, "N",
     "rapport trait/point (de %1 à %2 ; 3 garde les traits du réglage)"},
    {Setting::MarkSpaceRatio, "manipespace", Kind::Decimal, "1", "MANIPESPACE", Bound::Clamp,
     kMarkSpaceMin, kMarkSpaceMax, nullptr, nullptr, "N",
     "rapport point/espace dans une lettre (de %1 à %2 ; 1 par défaut)"},
    {Setting::KeyStyle, "manipstyle", Kind::Choice, "électronique", "MANIPSTYLE", Bound::Free,
     -kNoLimit, kNoLimit, engine::clampKeyStyleName, nullptr, "NOM",
     "manipulateur : électronique (par défaut), pioche ou bug"},
    {Setting::Chirp, "manipchirp", Kind::Decimal, "0", "MANIPCHIRP", Bound::Clamp, 0, kChirpMax,
     nullptr, nullptr, "HZ", "glissement de la note à chaque appui (de %1 à %2 Hz)"},
    {Setting::ConditionsSeed, "condgraine", Kind::Integer, "1", "CONDGRAINE", Bound::Clamp, 0,
     2147483647, nullptr, nullptr, "N", "graine du tirage des conditions (de %1 à %2)"},
    {Setting::ExtraWordSpace, "espacemots", Kind::Decimal, "0", nullptr, Bound::Clamp, 0, 100,
     nullptr, nullptr, "N",
     "points ajoutés entre les mots seulement, lettres à la vitesse choisie (de %1 à %2 ; 0 par "
     "défaut)"},
    {Setting::RecognitionWpm, "reconvitesse", Kind::Integer, "25", nullptr, Bound::Clamp, 20, 60},
    {Setting::RecognitionLimit, "reconlimite", Kind::Integer, "1500", nullptr, Bound::Clamp, 300,
     10000},
    {Setting::CallsignStartWpm, "coursevitesse", Kind::Integer, "20", nullptr, Bound::Clamp, 5, 60},
    // Sending practice; set in its window.
    {Setting::SendingInput, "cleentree", Kind::Text, "espace", nullptr},
    {Setting::SendingKeyerMode, "clemode", Kind::Text, "iambiqueb", nullptr},
    {Setting::SendingPort, "cleport", Kind::Text, "1", nullptr},
    {Setting::SendingKeyLine, "cleligne", Kind::Text, "cts", nullptr},
    {Setting::SendingDotLine, "clelignepoints", Kind::Text, "dsr", nullptr},
    {Setting::SendingDashLine, "clelignetraits", Kind::Text, "cts", nullptr},
    {Setting::SendingTransmitter, "cleptt", Kind::Boolean, "0", nullptr},
    {Setting::Announcements, "annoncesvocales", Kind::Boolean, "0", "ANNONCES"},
    {Setting::HighContrast, "contrasteeleve", Kind::Boolean, "0", "CONTRASTE"},
};

// Lets field() index the table without a search. The loop catches a row that is out of place, and
// the final comparison catches rows missing at the end, which the loop alone would accept. A new
// Setting therefore needs its row at the same position as its name, before Count, or the build
// stops.
constexpr bool rowsFollowTheNames()
{
    for (std::size_t i = 0; i < std::size(kFields); ++i)
        if (std::size_t(kFields[i].id) != i)
            return false;
    return std::size(kFields) == std::size_t(Setting::Count);
}
static_assert(rowsFollowTheNames(), "one row per Setting, in the order of the names");
#undef STATION_ROWS

} // namespace

// The span points at the constant table, so it stays valid for the whole run and its order is that
// of the Setting names.
std::span<const Field> settings::fields()
{
    return kFields;
}

// Direct access by position, which rowsFollowTheNames() makes correct. The id must be a real
// setting: Setting::Count is one past the last row.
const Field& settings::field(Setting id)
{
    return kFields[std::size_t(id)];
}

// Linear search by the key used in the store, with case taken into account. Returns null for an
// unknown key; defaultFor() turns that into an empty string and idOf() into a fatal error.
const Field* settings::find(QStringView key)
{
    for (const Field& f : kFields)
        if (key == QLatin1String(f.key))
            return &f;
    return nullptr;
}

// Returns the corrected text, or nothing when the text may stay as it is, so that a caller can
// tell the two apart and keep the user's own spelling. For the frequency (1 to 8000), "9000" gives
// the text of 8000, "0" gives that of 1, and "700" gives nothing.
std::optional<QString> settings::clamped(const Field& f, const QString& text)
{
    // A row's own function replaces the general limits entirely, whatever its bound. This is how
    // the Refuse rows, which the test below would pass over, are still corrected when they are
    // loaded.
    if (f.clamp)
        return f.clamp(text);
    // Limits in a Free row are not enforced here: Reflection has a low of 0, yet a negative text
    // comes through unchanged.
    if (f.bound != Bound::Clamp)
        return std::nullopt;
    QString t = text;
    bool changed = false;
    if (readNumber(t) > f.high) {
        t = numberText(f.high);
        changed = true;
    }
    // Reads t again, not the original text, so a value just lowered to the high limit is what gets
    // compared. With low not above high, at most one of the two corrections takes effect.
    if (readNumber(t) < f.low) {
        t = numberText(f.low);
        changed = true;
    }
    return changed ? std::optional<QString>(t) : std::nullopt;
}

// An empty result means accepted. Only Refuse rows that have a check can give a message; for the
// others an out-of-range text is a matter for clamped(). Neither apply() nor load() calls this, so
// input that must be rejected has to be tested before it is stored.
QString settings::refusal(const Field& f, const QString& text)
{
    return f.bound == Bound::Refuse && f.check ? f.check(text) : QString();
}

QString settings::defaultFor(const QString& key)
{
    // Decoded as UTF-8 because a default can hold accented letters, as that of the key style does;
    // the keys themselves are compared as Latin-1.
    if (const Field* f = find(key))
        return QString::fromUtf8(f->defaultValue);
    return QString();
}

// The clamps of the input handlers (engine/morsetiming.h): the rows' limits.
std::optional<QString> clampSpeedText(const QString& text)
{
    // The Speed row has no function of its own, so clamped() works from its limits: 2 becomes 3,
    // while the upper side is kNoLimit.
    return settings::clamped(settings::field(Setting::Speed), text);
}

std::optional<QString> clampFrequencyText(const QString& text)
{
    return settings::clamped(settings::field(Setting::Frequency), text);
}

std::optional<QString> clampVolumeText(const QString& text)
{
    return settings::clamped(settings::field(Setting::Volume), text);
}

// This is the Port row's own clamp function, so it must apply the limits itself: handing the row
// to settings::clamped(), as its neighbours do, would call back here without end.
std::optional<QString> clampPortText(const QString& text)
{
    // Tested before any number is read, so that a device path never meets the numeric limits.
    if (text.startsWith(u'/'))
        return std::nullopt;
    const settings::Field& f = settings::field(Setting::Port);
    QString t = text;
    bool changed = false;
    if (readNumber(t) < f.low) {
        t = numberText(f.low);
        changed = true;
    }
    // Above the last port, the one before it.
    if (readNumber(t) > f.high) {
        // With a high of 10, a text of 12 becomes 9, while 10 itself passes the test and stays.
        t = numberText(f.high - 1);
        changed = true;
    }
    return changed ? std::optional<QString>(t) : std::nullopt;
}

// Serves for either end of the group length, since the ShortestGroup and LongestGroup rows carry
// the same two limits. Should those ever differ, this would follow the ShortestGroup row alone.
std::optional<QString> clampGroupLengthText(const QString& text)
{
    return settings::clamped(settings::field(Setting::ShortestGroup), text);
}

Settings::Settings() = default;

// For keys written in the program, where an unknown one is a programming mistake: qFatal() ends
// the process, so the return below never sees a null row.
Setting Settings::idOf(const char* key)
{
    const Field* f = settings::find(QString::fromLatin1(key));
    if (!f)
        qFatal("unknown setting key \"%s\"", key);
    return f->id;
}

// Reads the rows in table order, and gives each a value even when the user has nothing stored. The
// defaults pass through the clamps too, so a default outside its own limits would be altered here.
Settings Settings::load(const SettingsStore& store, const QString& user)
{
    Settings s;
    for (const Field& f : kFields)
        s.apply(f.id, store.get(user, QString::fromLatin1(f.key)));
    return s;
}

QString Settings::text(Setting id) const
{
    // An unset value and an empty one differ: the default stands in only for a setting that was
    // never set, and an empty text that was stored is returned empty.
    const std::optional<QString>& v = m_values[std::size_t(id)];
    return v ? *v : QString::fromUtf8(settings::field(id).defaultValue);
}

double Settings::number(Setting id) const
{
    return readNumber(text(id));
}

// On means exactly 1; another number, such as 2, counts as off.
bool Settings::isOn(Setting id) const
{
    return readWhole(text(id)) == 1;
}

// Stores the text unclamped; use apply() for a text that may lie outside its limits.
void Settings::set(Setting id, const QString& text)
{
    m_values[std::size_t(id)] = text;
}

void Settings::apply(Setting id, const QString& text)
{
    set(id, settings::clamped(settings::field(id), text).value_or(text));
}

// The argument counts from 0 to 2 and is used directly as an index, so 0 stands for Interference1.
bool Settings::interferenceOn(int which) const
{
    constexpr Setting kTicked[] = {Setting::Interference1, Setting::Interference2,
                                   Setting::Interference3};
    return isOn(kTicked[which]);
}

double Settings::keyingEdgeMs() const
{
    // A text the panel refused never reaches here; a stored one sounds as the default.
    return readEdgeMs(text(Setting::KeyingEdge)).value.value_or(0);
}

// Passes the missing value on instead of replacing it, unlike the getters on either side, so the
// caller must handle the case where there is no ratio.
std::optional<double> Settings::signalToNoiseDb() const
{
    return readSignalToNoise(text(Setting::Noise)).value;
}

// Takes 0 to 2, as interferenceOn() does. A text that cannot be read gives 1.
double Settings::interferenceLevel(int which) const
{
    constexpr Setting kLevels[] = {Setting::InterferenceLevel1, Setting::InterferenceLevel2,
                                   Setting::InterferenceLevel3};
    return readInterferenceLevel(text(kLevels[which])).value.value_or(1);
}

int Settings::errorLimit() const
{
    // Clamped when set; a stored text that is no number reads as 0.
    const Field& f = settings::field(Setting::ErrorLimit);
    // Limited again on reading because set() does not clamp: a stored 150 counts as 99 and -3 as
    // 0. The cast to double gives std::clamp() three arguments of one type.
    return int(std::clamp(double(readWhole(text(Setting::ErrorLimit))), f.low, f.high));
}

// One INI file per system account, with the same name used for organisation and application. The
// program's own users are sections inside it.
SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             settings::kApplication, settings::kApplication))
{
}

SettingsStore::SettingsStore(const QString& fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
}

SettingsStore::~SettingsStore() = default;

// Makes a user name fit for a single section: QSettings takes a slash as the separator between
// group and key, so an unescaped one would split the name.
QString SettingsStore::sectionFor(const QString& user)
{
    // "%" cannot stand alone in an escaped name, so it names the empty user.
    if (user.isEmpty())
        return QStringLiteral("%");
    QString s = user;
    // The percent sign has to be replaced first, or those added for the slashes would be escaped
    // again. "a/b%" becomes "a%2Fb%25".
    s.replace('%', "%25").replace('/', "%2F").replace('\\', "%5C");
    return s;
}

// The given default is used only when the key is absent; a stored empty text comes back empty.
QString SettingsStore::get(const QString& user, const QString& key,
                           const QString& defaultValue) const
{
    return m_settings->value(sectionFor(user) + '/' + key, defaultValue).toString();
}

// Takes the default from the table, so a key without a row that is not stored gives an empty
// string.
QString SettingsStore::get(const QString& user, const QString& key) const
{
    return get(user, key, settings::defaultFor(key));
}

// Writes the text as it is, with no clamp or refusal; limits are met again at the next load().
// QSettings may hold the change in memory until sync() or its own later write.
void SettingsStore::save(const QString& user, const QString& key, const QString& value)
{
    m_settings->setValue(sectionFor(user) + '/' + key, value);
}

// Kept in a section of its own beside those of the users; setLastUser() must build the same path.
// Before anyone has been recorded, the default user is returned.
QString SettingsStore::lastUser() const
{
    return m_settings
        ->value(QStringLiteral("%1/%2").arg(settings::kLastUserSection, settings::kLastUserKey),
                QString::fromUtf8(settings::kDefaultUser))
        .toString();
}

void SettingsStore::setLastUser(const QString& user)
{
    m_settings->setValue(
        QStringLiteral("%1/%2").arg(settings::kLastUserSection, settings::kLastUserKey), user);
}

// Clears the sections of all users and the record of the last one. The sync() that follows puts
// the removal in the file at once instead of leaving it to a later write.
void SettingsStore::deleteAll()
{
    m_settings->clear();
    m_settings->sync();
}

void SettingsStore::sync()
{
    m_settings->sync();
}
