/*
 * Turns JSON exam profiles into ExamProfile values and back, with fault messages in French for the
 * user. Reading goes from readFile() to parse(), where Reader checks the shape of each profile and
 * fills it, then faultOf() checks its ranges; the first fault rejects the whole file. The same
 * faultOf() guards saving, so both directions share one set of limits. Loading the program's own
 * profile file falls back on the built-in list when it fails, while reading any other file just
 * reports the error. The last functions put profiles into words and parse speeds typed by the
 * user.
 */
#include "exercises/examprofile.h"

#include "exercises/shippedtexts.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <cmath>

namespace exercises {

namespace {

// The reader only enforces the number of profiles; the other limits are checked by faultOf(),
// which also sees profiles that never came from a file.
constexpr int kMostProfiles = 100;
constexpr int kMostParts = 10;
constexpr int kLongestName = 80;
constexpr int kLongestDescription = 4000;
constexpr double kLongestTrialMinutes = 10;
constexpr double kLongestCorrectionMinutes = 60;

template <typename Kind>
struct Named
{
    Kind kind;
    const char* name;
};
// These names are the file format: readKind() and nameOf() share the tables, so renaming an entry
// makes existing files unreadable. The lists of names in the messages of readPart() and readRule()
// are written by hand and must follow.
constexpr Named<PartKind> kPartKinds[] = {
    {PartKind::Groups, "groupes"}, {PartKind::Words, "mots"},
    {PartKind::PlainText, "texte"}, {PartKind::Qso, "qso"}};

constexpr Named<RuleKind> kRuleKinds[] = {
    {RuleKind::EachPart, "par-partie"}, {RuleKind::Total, "total"},
    {RuleKind::IsedScore, "bareme-ised"}, {RuleKind::Instructor, "instructeur"}};

// A kind missing from the table gives an empty name, which readKind() refuses on the way back, so
// a new enumerator needs its entry.
template <typename Kind, std::size_t N>
const char* nameOf(const Named<Kind> (&table)[N], Kind kind)
{
    for (const Named<Kind>& k : table)
        if (k.kind == kind)
            return k.name;
    return "";
}

// A field outside these sets is an error, so a misspelt name is reported instead of being silently
// dropped. A new field must be added here as well as to the reading code and to writeProfiles().
const QSet<QString> kFileFields = {"format", "profils"};
const QSet<QString> kProfileFields = {"identifiant", "nom", "description", "vitesses", "parties",
                                      "essai", "correction", "regle", "jeu"};
const QSet<QString> kSpeedFields = {"vitesse", "effective"};
const QSet<QString> kPartFields = {"genre", "caracteres", "minutes"};
const QSet<QString> kRuleFields = {"genre", "erreurs"};

QString quoted(const QString& s)
{
    return QStringLiteral("« %1 »").arg(s);
}

// "2,5" as French writes a number.
QString number(double v)
{
    // Six significant digits without trailing zeros: 12.0 gives "12", but 1234567 gives
    // "1,23457e+06".
    return QString::number(v, 'g', 6).replace(u'.', u',');
}

// Checks types and required fields and leaves most ranges to faultOf(). A method that returns
// false has set `error` and may have filled its output in part, so the caller must drop that
// output.
class Reader
{
public:
    QString error;

    bool fail(const QString& where, const QString& what)
    {
        // The first message is kept, and the constant false lets a check end with `return
        // fail(...)`.
        if (error.isEmpty())
            error = QStringLiteral("%1 : %2").arg(where, what);
        return false;
    }

    bool onlyKnown(const QJsonObject& o, const QSet<QString>& known, const QString& where)
    {
        // QJsonObject iterates in key order, so with several unknown fields the one reported is
        // the first by name, not the first in the file.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!known.contains(it.key()))
                return fail(where, QStringLiteral("le champ %1 est inconnu.").arg(quoted(it.key())));
        return true;
    }

    // The field "genre" of `o`, one of `table`'s names; `known` lists them for the message.
    template <typename Kind, std::size_t N>
    bool readKind(const QJsonObject& o, const Named<Kind> (&table)[N], const QString& where,
                  const QString& known, Kind* out)
    {
        // A missing or non-text "genre" becomes an empty string, which matches no name in the
        // tables and so ends in the same message as a wrong name.
        const QString name = o.value("genre").toString();
        for (const Named<Kind>& k : table)
            if (name == QLatin1String(k.name)) {
                *out = k.kind;
                return true;
            }
        return fail(where + QStringLiteral(".genre"), QStringLiteral("%1 %2.").arg(quoted(name), known));
    }

    bool readSpeed(const QJsonValue& v, const QString& where, ProfileSpeed* out)
    {
        // A speed is either a bare number, such as 12, or an object with "vitesse" and an optional
        // "effective". The bare form leaves `effective` at its default.
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            if (!onlyKnown(o, kSpeedFields, where))
                return false;
            if (!o.value("vitesse").isDouble())
                return fail(where, QStringLiteral("la vitesse manque."));
            out->wpm = o.value("vitesse").toDouble();
            if (o.contains("effective")) {
                if (!o.value("effective").isDouble())
                    return fail(where, QStringLiteral("la vitesse effective doit être un nombre."));
                out->effective = o.value("effective").toDouble();
            }
        } else if (v.isDouble()) {
            out->wpm = v.toDouble();
        } else {
            return fail(where, QStringLiteral("une vitesse est un nombre de mots par minute."));
        }
        return true;
    }

    bool readPart(const QJsonValue& v, const QString& where, ProfilePart* out)
    {
        if (!v.isObject())
            return fail(where, QStringLiteral("une partie se décrit par son genre et sa longueur."));
        const QJsonObject o = v.toObject();
        if (!onlyKnown(o, kPartFields, where))
            return false;
        if (!readKind(o, kPartKinds, where,
                      QStringLiteral("n'est pas un genre de partie (groupes, mots, texte ou qso)"), &out->kind))
            return false;
        const bool chars = o.contains("caracteres");
        const bool minutes = o.contains("minutes");
        // One comparison refuses both cases: neither length given, or both at once.
        if (chars == minutes)
            return fail(where, QStringLiteral("la longueur se donne soit en caractères, soit en minutes."));
        const QJsonValue length = o.value(chars ? "caracteres" : "minutes");
        if (!length.isDouble())
            return fail(where, QStringLiteral("la longueur doit être un nombre."));
        if (chars) {
            const double c = length.toDouble();
            // JSON numbers arrive as doubles, so 216.0 passes as a whole number and 2.5 is
            // refused.
            if (c != std::floor(c))
                return fail(where + QStringLiteral(".caracteres"),
                            QStringLiteral("un nombre entier de caractères est attendu."));
            // A count above the limit is cut to the limit plus one before the conversion, since a
            // double too large for int has no defined result. faultOf() still refuses it, though
            // its message then shows the cut value.
            out->characters = c > kLongestPartCharacters ? kLongestPartCharacters + 1 : int(c);
        } else {
            out->minutes = length.toDouble();
        }
        return true;
    }

    bool readRule(const QJsonValue& v, const QString& where, ErrorRule* out)
    {
        if (!v.isObject())
            return fail(where, QStringLiteral("la règle se décrit par son genre et un nombre d'erreurs."));
        const QJsonObject o = v.toObject();
        if (!onlyKnown(o, kRuleFields, where))
            return false;
        if (!readKind(o, kRuleKinds, where,
                      QStringLiteral("n'est pas une règle connue (par-partie, total, bareme-ised ou "
                                     "instructeur)"),
                      &out->kind))
            return false;
        const QJsonValue errors = o.value("erreurs");
        if (!errors.isDouble() || errors.toDouble() != std::floor(errors.toDouble()))
            return fail(where + QStringLiteral(".erreurs"),
                        QStringLiteral("un nombre entier d'erreurs est attendu."));
        const double e = errors.toDouble();
        // Values out of range are folded to -1 or to the limit plus one: both fit an int and both
        // are refused by faultOf(). An "erreurs" of -7 is therefore reported as -1.
        out->maxErrors = e < 0 ? -1 : e > kMostProfileErrors ? kMostProfileErrors + 1 : int(e);
        return true;
    }

    // Returns nullopt with `error` set at the first problem. The name is read before anything else
    // so that later messages can quote it.
    std::optional<ExamProfile> readProfile(const QJsonValue& v, int index)
    {
        const QString where = QStringLiteral("profil n° %1").arg(index + 1);
        if (!v.isObject()) {
            fail(where, QStringLiteral("un profil est un objet entre accolades."));
            return std::nullopt;
        }
        const QJsonObject o = v.toObject();
        ExamProfile p;
        p.name = o.value("nom").toString();
        // Without a usable name the profile is cited by its position counted from 1, so index 2
        // reads "profil n° 3".
        const QString named = p.name.isEmpty() ? where : QStringLiteral("Profil %1").arg(quoted(p.name));
        if (!onlyKnown(o, kProfileFields, named))
            return std::nullopt;
        auto field = [&](const char* f) { return QStringLiteral("%1, champ %2").arg(named, quoted(f)); };
        // toString() turns a value of the wrong type into an empty string, so types are checked
        // first; otherwise a numeric description would vanish without a word.
        for (const char* f : {"identifiant", "nom", "description", "jeu"})
            if (o.contains(f) && !o.value(f).isString()) {
                fail(field(f), QStringLiteral("un texte est attendu."));
                return std::nullopt;
            }
        // "description", "essai" and "correction" are absent from this list because they are
        // optional: they become an empty text and 0 minutes.
        for (const char* f : {"identifiant", "nom", "vitesses", "parties", "regle", "jeu"})
            if (!o.contains(f)) {
                fail(field(f), QStringLiteral("ce champ manque."));
                return std::nullopt;
            }
        p.id = o.value("identifiant").toString();
        p.description = o.value("description").toString();
        p.characters = o.value("jeu").toString();
        if (!o.value("vitesses").isArray()) {
            fail(field("vitesses"), QStringLiteral("une liste de vitesses est attendue, entre crochets."));
            return std::nullopt;
        }
        for (const QJsonValue& s : o.value("vitesses").toArray()) {
            ProfileSpeed speed;
            if (!readSpeed(s, field("vitesses"), &speed))
                return std::nullopt;
            p.speeds << speed;
        }
        if (!o.value("parties").isArray()) {
            fail(field("parties"), QStringLiteral("une liste de parties est attendue, entre crochets."));
            return std::nullopt;
        }
        const QJsonArray parts = o.value("parties").toArray();
        // Reads at most one part more than allowed: from a list of 500, 11 are kept, enough for
        // faultOf() to refuse the profile for having more than 10.
        for (qsizetype k = 0; k < parts.size() && k <= kMostParts; ++k) {
            ProfilePart part;
            if (!readPart(parts[k], QStringLiteral("%1, partie %2").arg(named).arg(k + 1), &part))
                return std::nullopt;
            p.parts << part;
        }
        for (const char* f : {"essai", "correction"})
            if (o.contains(f) && !o.value(f).isDouble()) {
                fail(field(f), QStringLiteral("un nombre de minutes est attendu."));
                return std::nullopt;
            }
        p.trialMinutes = o.value("essai").toDouble(0);
        p.correctionMinutes = o.value("correction").toDouble(0);
        if (!readRule(o.value("regle"), field("regle"), &p.rule))
            return std::nullopt;
        return p;
    }
};

// Returns the first fault as a full sentence, or an empty string when there is none. `codable`
// holds the characters that have a Morse code; when it is empty, that check is reduced to asking
// for a character that is not a space.
QString faultOf(const ExamProfile& p, const QString& codable)
{
    const QString named =
        QStringLiteral("Profil %1").arg(quoted(p.name.isEmpty() ? p.id : p.name));
    auto field = [&](const QString& f) { return QStringLiteral("%1, champ %2 : ").arg(named, quoted(f)); };
    // One letter or digit, then up to 39 more characters that may be hyphens: "a" and "cw-12"
    // pass, "-cw" does not. profileIdFor() has to produce identifiers of this form.
    static const QRegularExpression idPattern(QStringLiteral("^[a-z0-9][a-z0-9-]{0,39}$"));
    if (!idPattern.match(p.id).hasMatch())
        return field("identifiant") +
               QStringLiteral("%1 doit compter 1 à 40 lettres minuscules sans accent, chiffres ou "
                              "traits d'union.")
                   .arg(quoted(p.id));
    // Blanks alone do not make a name, yet blanks around a real name count towards the limit.
    if (p.name.trimmed().isEmpty() || p.name.size() > kLongestName)
        return field("nom") + QStringLiteral("le nom compte 1 à %1 caractères.").arg(kLongestName);
    if (p.description.size() > kLongestDescription)
        return field("description") +
               QStringLiteral("la description dépasse %1 caractères.").arg(kLongestDescription);
    if (p.speeds.isEmpty())
        return field("vitesses") + QStringLiteral("il faut au moins une vitesse.");
    for (const ProfileSpeed& s : p.speeds) {
        if (!(s.wpm >= kSlowestProfileSpeed && s.wpm <= kFastestProfileSpeed))
            return field("vitesses") + QStringLiteral("%1 n'est pas une vitesse entre %2 et %3 mots par minute.")
                                           .arg(number(s.wpm))
                                           .arg(number(kSlowestProfileSpeed))
                                           .arg(number(kFastestProfileSpeed));
        // An effective speed of 0 means that the characters are not spaced out. Otherwise it
        // cannot exceed the character speed: 12 with 5 passes, 5 with 12 is refused.
        if (s.effective != 0 && !(s.effective >= 1 && s.effective <= s.wpm))
            return field("vitesses") +
                   QStringLiteral("la vitesse effective %1 doit être entre 1 et la vitesse des "
                                  "caractères (%2).")
                       .arg(number(s.effective), number(s.wpm));
    }
    if (p.parts.isEmpty() || p.parts.size() > kMostParts)
        return field("parties") + QStringLiteral("il faut de 1 à %1 parties.").arg(kMostParts);
    for (qsizetype k = 0; k < p.parts.size(); ++k) {
        const ProfilePart& part = p.parts[k];
        const QString where = QStringLiteral("parties, partie %1").arg(k + 1);
        // Zero means "not given" for either length, so this refuses a part with neither, and the
        // two checks below skip the one left at zero.
        if (part.minutes == 0 && part.characters == 0)
            return field(where) + QStringLiteral("une partie de longueur 0 n'envoie rien.");
        if (part.characters != 0 && !(part.characters >= 1 && part.characters <= kLongestPartCharacters))
            return field(where) + QStringLiteral("%1 caractères : la longueur va de 1 à %2.")
                                      .arg(part.characters)
                                      .arg(kLongestPartCharacters);
        if (part.minutes != 0 && !(part.minutes > 0 && part.minutes <= kLongestPartMinutes))
            return field(where) + QStringLiteral("%1 minutes : la durée va au plus jusqu'à %2 minutes.")
                                      .arg(number(part.minutes))
                                      .arg(number(kLongestPartMinutes));
    }
    if (!(p.trialMinutes >= 0 && p.trialMinutes <= kLongestTrialMinutes))
        return field("essai") + QStringLiteral("%1 minutes : le texte d'essai dure de 0 à %2 minutes.")
                                    .arg(number(p.trialMinutes))
                                    .arg(number(kLongestTrialMinutes));
    if (!(p.correctionMinutes >= 0 && p.correctionMinutes <= kLongestCorrectionMinutes))
        return field("correction") +
               QStringLiteral("%1 minutes : le temps de correction va de 0 à %2 minutes.")
                   .arg(number(p.correctionMinutes))
                   .arg(number(kLongestCorrectionMinutes));
    if (p.rule.maxErrors < 0 || p.rule.maxErrors > kMostProfileErrors)
        return field("regle.erreurs") + QStringLiteral("%1 : le nombre d'erreurs va de 0 à %2.")
                                            .arg(p.rule.maxErrors)
                                            .arg(kMostProfileErrors);
    // One usable character is enough: others without a Morse code do not make the profile faulty.
    // The comparison ignores case, so "a" counts when `codable` holds "A".
    bool anyCode = false;
    for (QChar c : p.characters)
        if (!c.isSpace() && (codable.isEmpty() || codable.contains(c, Qt::CaseInsensitive)))
            anyCode = true;
    if (!anyCode)
        return field("jeu") + (codable.isEmpty() ? QStringLiteral("le jeu de caractères est vide.")
                                                 : QStringLiteral("aucun de ces caractères n'a de code Morse."));
    return {};
}

// All or nothing: the result holds every profile of the file, or an empty list and the reason.
// `fileName` is expected already quoted and may be empty, which gives a general wording.
ProfilesResult parse(const QByteArray& bytes, const QString& codable, const QString& fileName)
{
    const QString file = fileName.isEmpty() ? QStringLiteral("Le fichier de profils")
                                            : QStringLiteral("Le fichier de profils %1").arg(fileName);
    if (bytes.size() > kMaxProfileFileBytes)
        return {{}, QStringLiteral("%1 dépasse %2 Ko : ce n'est pas un fichier de profils.")
                        .arg(file)
                        .arg(kMaxProfileFileBytes / 1024)};
    // The decoder converts only when its result is assigned to a QString, so `decoded` is needed
    // for hasError() to mean something, although the JSON parser takes the raw bytes. Zero bytes
    // are tested apart because they are valid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8(bytes);
    Q_UNUSED(decoded)
    if (utf8.hasError() || bytes.contains('\0'))
        return {{}, QStringLiteral("%1 n'est pas un texte UTF-8 : ce n'est pas un fichier de profils.").arg(file)};
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        const int at = int(bytes.left(parseError.offset).count('\n')) + 1;
        return {{}, QStringLiteral("%1 est endommagé (ligne %2 : %3).").arg(file).arg(at).arg(parseError.errorString())};
    }
    Reader reader;
    if (!doc.isObject() || !doc.object().value("profils").isArray())
        return {{}, QStringLiteral("%1 n'a pas de liste « profils ».").arg(file)};
    const QJsonObject top = doc.object();
    if (!reader.onlyKnown(top, kFileFields, file))
        return {{}, reader.error};
    // The field may be left out. toInt(-1) turns a text or a fraction such as 1.5 into -1, so
    // those are refused like an unknown format number.
    if (top.contains("format") && top.value("format").toInt(-1) != 1)
        return {{}, QStringLiteral("%1, champ « format » : seul le format 1 est connu.").arg(file)};
    const QJsonArray list = top.value("profils").toArray();
    if (list.isEmpty() || list.size() > kMostProfiles)
        return {{}, QStringLiteral("%1 doit contenir de 1 à %2 profils.").arg(file).arg(kMostProfiles)};
    ProfilesResult result;
    QSet<QString> ids;
    for (qsizetype k = 0; k < list.size(); ++k) {
        std::optional<ExamProfile> p = reader.readProfile(list[k], int(k));
        if (!p)
            return {{}, QStringLiteral("%1 — %2").arg(file, reader.error)};
        // Runs only once the shape is right, so faultOf() works on a completely filled profile.
        if (const QString fault = faultOf(*p, codable); !fault.isEmpty())
            return {{}, QStringLiteral("%1 — %2").arg(file, fault)};
        // An exact comparison is enough although findProfile() ignores case, because faultOf() has
        // already refused capitals. Equal names are not refused.
        if (ids.contains(p->id))
            return {{}, QStringLiteral("%1 — l'identifiant %2 est donné à deux profils.").arg(file, quoted(p->id))};
        ids.insert(p->id);
        result.profiles << *p;
    }
    return result;
}

ProfilesResult readFile(const QString& path, const QString& codable)
{
    const QString name = quoted(QFileInfo(path).fileName());
    const QFileInfo info(path);
    if (!info.exists())
        return {{}, QStringLiteral("Le fichier de profils %1 est introuvable.").arg(name)};
    if (!info.isFile())
        return {{}, QStringLiteral("%1 n'est pas un fichier.").arg(name)};
    if (info.size() > kMaxProfileFileBytes)
        return {{}, QStringLiteral("Le fichier de profils %1 dépasse %2 Ko : ce n'est pas un fichier de profils.")
                        .arg(name)
                        .arg(kMaxProfileFileBytes / 1024)};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Le fichier de profils %1 ne peut pas être lu (%2).").arg(name, f.errorString())};
    // The size is tested before opening, but the file can grow in between. Reading one byte past
    // the limit lets parse() notice that, instead of parsing a text cut short.
    return parse(f.read(kMaxProfileFileBytes + 1), codable, name);
}

} // namespace

// A length in characters wins over one in minutes. Minutes count six characters a word, as for a
// group of five and its blank: 5 minutes at 12 words per minute give 5 * 12 * 6 = 360. The result
// is at least 1, even when a tiny duration rounds to 0.
int ProfilePart::targetCharacters(double wpm) const
{
    if (characters > 0)
        return characters;
    return std::max(1, int(std::lround(minutes * wpm * 6)));
}

bool ExamProfile::allows(QChar c) const
{
    return characters.contains(c, Qt::CaseInsensitive);
}

ProfilesResult parseProfiles(const QByteArray& bytes, const QString& codable)
{
    return parse(bytes, codable, {});
}

// Parsed once, at the first call, and kept until the program ends, so pointers into this list stay
// valid. No `codable` is passed, so Morse codes are not checked here. The assertion exists in
// debug builds only; elsewhere a fault in the shipped text would give an empty list.
const QList<ExamProfile>& builtInProfiles()
{
    static const QList<ExamProfile> profiles = [] {
        ProfilesResult r = parseProfiles(QByteArray(shippedProfilesJson()));
        Q_ASSERT_X(r.error.isEmpty(), "builtInProfiles", qPrintable(r.error));
        for (ExamProfile& p : r.profiles)
            p.builtIn = true;
        return r.profiles;
    }();
    return profiles;
}

// On failure the result carries both a usable list and an error, so a caller must not take a
// non-empty error to mean that there are no profiles. Profiles read successfully stand in for the
// built-in ones and get the same flag.
ProfilesResult loadProfileFile(const QString& path, const QString& codable)
{
    ProfilesResult r = readFile(path, codable);
    if (!r.error.isEmpty())
        return {builtInProfiles(), r.error + QStringLiteral(" Les profils intégrés au programme sont utilisés.")};
    for (ExamProfile& p : r.profiles)
        p.builtIn = true;
    return r;
}

// Unlike loadProfileFile(), this has no fallback and does not set `builtIn`.
ProfilesResult readProfileFile(const QString& path, const QString& codable)
{
    return readFile(path, codable);
}

std::optional<QString> profileFault(const ExamProfile& profile, const QString& codable)
{
    const QString fault = faultOf(profile, codable);
    if (fault.isEmpty())
        return std::nullopt;
    return fault;
}

// Writes what parse() reads, without checking it: callers that need a readable file go through
// profileFault() first, as saveProfileFile() does. The `builtIn` flag is not written.
QByteArray writeProfiles(const QList<ExamProfile>& profiles)
{
    QJsonArray list;
    for (const ExamProfile& p : profiles) {
        QJsonArray speeds;
        for (const ProfileSpeed& s : p.speeds) {
            // Unspaced speeds use the short form: 12 is written as a plain number, 12 heard at 5
            // as an object with both fields.
            if (s.effective > 0)
                speeds.append(QJsonObject{{"vitesse", s.wpm}, {"effective", s.effective}});
            else
                speeds.append(s.wpm);
        }
        QJsonArray parts;
        for (const ProfilePart& part : p.parts) {
            QJsonObject o{{"genre", nameOf(kPartKinds, part.kind)}};
            // Exactly one length is written, since readPart() refuses a part that has both; the
            // choice matches targetCharacters().
            if (part.characters > 0)
                o.insert("caracteres", part.characters);
            else
                o.insert("minutes", part.minutes);
            parts.append(o);
        }
        const QJsonObject rule{{"genre", nameOf(kRuleKinds, p.rule.kind)}, {"erreurs", p.rule.maxErrors}};
        list.append(QJsonObject{{"identifiant", p.id},
                                {"nom", p.name},
                                {"description", p.description},
                                {"vitesses", speeds},
                                {"parties", parts},
                                {"essai", p.trialMinutes},
                                {"correction", p.correctionMinutes},
                                {"regle", rule},
                                {"jeu", p.characters}});
    }
    return QJsonDocument(QJsonObject{{"format", 1}, {"profils", list}}).toJson(QJsonDocument::Indented);
}

// Returns nullopt on success, otherwise the message to show. The check runs without `codable`, so
// a set with no Morse code at all can still be saved.
std::optional<QString> saveProfileFile(const ExamProfile& profile, const QString& path)
{
    if (std::optional<QString> fault = profileFault(profile))
        return fault;
    QSaveFile f(path);
    const QByteArray bytes = writeProfiles({profile});
    // QSaveFile writes to a temporary file and replaces the target only in commit(). The order of
    // the tests matters: a failed open or a short write returns before the commit, and the
    // previous file stays as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return QStringLiteral("Le profil n'a pas pu être écrit dans %1 (%2).")
            .arg(quoted(QFileInfo(path).fileName()), f.errorString());
    return std::nullopt;
}

// The first profile whose identifier or name matches wins, so an earlier name hides a later
// identifier. The pointer leads into the caller's list and is valid only while that list lives
// unchanged; it is null when nothing matches.
const ExamProfile* findProfile(const QList<ExamProfile>& profiles, const QString& nameOrId)
{
    const QString key = nameOrId.trimmed();
    for (const ExamProfile& p : profiles)
        if (p.id.compare(key, Qt::CaseInsensitive) == 0 || p.name.compare(key, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

// Decomposing splits an accented letter into its base letter and a mark, and the mark is dropped;
// any other run of characters becomes one hyphen. "Écouté 12/5" gives "ecoute-12-5", while "œ" has
// no decomposition, so "Cœur" gives "c-ur". Different names can give the same identifier.
QString profileIdFor(const QString& name)
{
    QString id;
    for (QChar c : name.normalized(QString::NormalizationForm_D).toLower()) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            id += c;
        else if (c.category() != QChar::Mark_NonSpacing && !id.isEmpty() && !id.endsWith(u'-'))
            id += u'-';
    }
    while (id.endsWith(u'-'))
        id.chop(1);
    id.truncate(40);
    // Cutting at 40 characters can leave a hyphen at the end again, hence the second pass.
    while (id.endsWith(u'-'))
        id.chop(1);
    return id.isEmpty() ? QStringLiteral("profil") : id;
}

QString partKindText(PartKind kind)
{
    switch (kind) {
    case PartKind::Groups:
        return QStringLiteral("groupes de cinq caractères");
    case PartKind::Words:
        return QStringLiteral("texte en clair de mots tirés de la base");
    case PartKind::PlainText:
        return QStringLiteral("texte en clair");
    case PartKind::Qso:
        return QStringLiteral("QSO simulé");
    }
    return {};
}

QString partLengthText(const ProfilePart& part)
{
    // A group counts as six characters with its blank: 216 characters read "36 groupes", while
    // 100, not a multiple of 6, stays in characters.
    if (part.kind == PartKind::Groups && part.characters > 0 && part.characters % 6 == 0)
        return QStringLiteral("%1 groupes").arg(part.characters / 6);
    if (part.characters > 0)
        return QStringLiteral("%1 caractères").arg(part.characters);
    // French uses the plural from 2 upwards, so 1.5 gives "1,5 minute".
    return QStringLiteral("%1 minute%2").arg(number(part.minutes), part.minutes >= 2 ? "s" : "");
}

QString speedText(const ProfileSpeed& speed)
{
    // The speed heard comes first: characters at 12 spaced to 5 read "5 mots par minute
    // (caractères à 12)".
    if (speed.effective > 0)
        return QStringLiteral("%1 mots par minute (caractères à %2)")
            .arg(number(speed.effective), number(speed.wpm));
    return QStringLiteral("%1 mots par minute").arg(number(speed.wpm));
}

// Reads the form that speedsText() writes. Only the syntax is checked: ranges are left to
// faultOf(), and an empty text gives an empty list, not an error. `why` is written only on failure
// and must then point to a string.
std::optional<QList<ProfileSpeed>> parseSpeeds(const QString& text, QString* why)
{
    QList<ProfileSpeed> out;
    // A comma does not separate speeds because it is a decimal sign: "12;12/5 7,5" gives 12, 12
    // heard at 5, and 7.5.
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts)) {
        const QStringList two = word.split(u'/');
        // "12/5/3" fails here for its three pieces, and "12/" fails below because an empty piece
        // is not a number.
        bool ok = two.size() <= 2;
        ProfileSpeed s;
        if (ok)
            s.wpm = QString(two[0]).replace(u',', u'.').toDouble(&ok);
        if (ok && two.size() == 2)
            s.effective = QString(two[1]).replace(u',', u'.').toDouble(&ok);
        if (!ok) {
            *why = QStringLiteral("Champ « vitesses » : %1 n'est pas une vitesse (par exemple 12, ou 12/5 "
                                  "pour des caractères à 12 entendus à 5 mots par minute).")
                       .arg(quoted(word));
            return std::nullopt;
        }
        out << s;
    }
    return out;
}

// number() keeps six significant digits, so a longer value comes back rounded when the text is
// parsed again.
QString speedsText(const QList<ProfileSpeed>& speeds)
{
    QStringList out;
    for (const ProfileSpeed& s : speeds)
        out << (s.effective > 0 ? QStringLiteral("%1/%2").arg(number(s.wpm), number(s.effective)) : number(s.wpm));
    return out.join(u' ');
}

} // namespace exercises
