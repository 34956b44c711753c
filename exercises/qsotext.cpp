/*
 * Composes practice texts close to a wanted length, either a simulated radio contact or running
 * sentences, from the characters a set allows. boundsFor turns the target into a lower and an
 * upper limit; wordsOf passes raw text through fitToCharacters and splits it; Words gathers the
 * result and counts its length. For a contact, QsoWriter draws two stations, writes their overs in
 * turn while they fit, then pads and closes. For sentences, plainText gathers past the limit and
 * cuts back. The draws come from the caller's RandomSource, so their order decides the text.
 */
#include "exercises/qsotext.h"

#include "exercises/examprofile.h"
#include "exercises/randomsource.h"
#include "exercises/shippedtexts.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <iterator>

namespace exercises {

namespace {

template <std::size_t N>
QString pick(RandomSource& random, const char* const (&list)[N])
{
    return QString::fromLatin1(list[random.choose(int(N))]);
}

// The prefixes, with the letters of the suffix that follows them.
struct Prefix
{
    const char* start;  // written as it is
    bool digit;         // a call-area digit follows
    const char* digits; // the digits that area takes
    int fewest;         // letters after the prefix
    int most;
    int country;
};
enum Country { France, Belgium, Switzerland, Quebec, Germany, Luxembourg, Monaco };
// Each row has the same chance of being drawn, so repeated rows weigh the odds: F stands in 2 of
// 15 rows, the German prefixes in 5. countryOf takes the first row whose start matches, so rows
// with the same start must name the same country.
constexpr Prefix kPrefixes[] = {
    {"F", true, "014568", 2, 3, France},    {"F", true, "45", 3, 3, France},
    {"TM", true, "0123456789", 1, 3, France}, {"ON", true, "2345678", 2, 3, Belgium},
    {"HB9", false, "", 2, 3, Switzerland},  {"HB3", false, "", 2, 3, Switzerland},
    {"VE2", false, "", 2, 3, Quebec},       {"VA2", false, "", 2, 3, Quebec},
    {"DL", true, "0123456789", 2, 3, Germany}, {"DK", true, "0123456789", 2, 3, Germany},
    {"DJ", true, "0123456789", 2, 3, Germany}, {"DF", true, "0123456789", 2, 3, Germany},
    {"DO", true, "1234567", 3, 3, Germany},  {"LX", true, "123", 2, 3, Luxembourg},
    {"3A2", false, "", 2, 3, Monaco},
};

// Order matters: station() tells men from women by index alone. MARIE stands at 24, so a man's
// name must be inserted before her and kFirstYl raised with it.
constexpr const char* kFrenchNames[] = {
    "JEAN",   "PIERRE", "MICHEL", "ALAIN",  "LUC",     "MARC",   "PATRICK", "BERNARD",
    "YVES",   "HERVE",  "GILLES", "DIDIER", "THIERRY", "PASCAL", "NICOLAS", "JACQUES",
    "ANDRE",  "DANIEL", "PHILIPPE", "CLAUDE", "GERARD", "ROGER",  "SERGE",  "FRANCIS",
    "MARIE",  "ANNE",   "SOPHIE", "CLAIRE", "ISABELLE", "SYLVIE", "MONIQUE", "NATHALIE",
};
constexpr int kFirstYl = 24; // the names from here on are women's
constexpr const char* kGermanNames[] = {"HANS", "KLAUS", "UWE", "WOLFGANG", "PETER",
                                        "JUERGEN", "DIETER", "STEFAN", "PETRA", "BIRGIT"};
constexpr int kFirstGermanYl = 8;

constexpr const char* kFrenchTowns[] = {
    "LYON",     "NANTES",   "RENNES",    "BREST",    "DIJON",      "NANCY",     "METZ",
    "LILLE",    "ROUEN",    "CAEN",      "TOURS",    "ANGERS",     "LIMOGES",   "TOULOUSE",
    "NIMES",    "AVIGNON",  "GRENOBLE",  "ANNECY",   "BESANCON",   "REIMS",     "AMIENS",
    "PAU",      "BAYONNE",  "PERPIGNAN", "VANNES",   "QUIMPER",    "ORLEANS",   "POITIERS",
    "MONTPELLIER", "MARSEILLE", "NICE",  "STRASBOURG", "COLMAR",   "BORDEAUX",  "CHARTRES",
    "LA ROCHELLE", "SAINT MALO", "CHAMBERY", "VALENCE", "AURILLAC", "RODEZ",    "ALBI"};
constexpr const char* kBelgianTowns[] = {"LIEGE", "NAMUR", "MONS", "CHARLEROI", "ARLON",
                                         "BRUXELLES", "WAVRE", "TOURNAI", "DINANT", "SPA"};
constexpr const char* kSwissTowns[] = {"LAUSANNE", "GENEVE", "SION", "FRIBOURG", "NEUCHATEL",
                                       "BERNE", "DELEMONT", "MONTREUX", "BIENNE", "MARTIGNY"};
constexpr const char* kQuebecTowns[] = {"QUEBEC", "MONTREAL", "LAVAL", "SHERBROOKE", "GATINEAU",
                                        "RIMOUSKI", "SAGUENAY", "LEVIS", "GASPE", "TROIS RIVIERES"};
constexpr const char* kGermanTowns[] = {"KOELN", "BERLIN", "HAMBURG", "MUENCHEN", "FREIBURG",
                                        "AACHEN", "KIEL", "BONN", "TRIER", "MAINZ", "SAARBRUECKEN"};
constexpr const char* kLuxembourgTowns[] = {"LUXEMBOURG", "ESCH", "ETTELBRUCK", "DIEKIRCH"};
constexpr const char* kMonacoTowns[] = {"MONACO", "MONTE CARLO"};

constexpr const char* kRigs[] = {"IC7300", "IC7610", "IC705", "IC718", "FT991", "FT817", "FT710",
                                 "FTDX10", "FT450", "TS590", "TS890", "TS480", "K3", "KX2", "K4"};
constexpr const char* kPowers[] = {"5W", "10W", "20W", "50W", "80W", "100W", "200W", "400W"};
constexpr const char* kAntennas[] = {"DIPOLE",      "DIPOLE 40M", "VERTICALE",     "YAGI 3 EL",
                                     "YAGI 5 EL",   "G5RV",       "W3DZZ",         "LONG FIL 20M",
                                     "DELTA LOOP",  "LEVY",       "BOUCLE MAGNETIQUE", "QUAD 2 EL",
                                     "WINDOM",      "FIL DE 41M", "GROUND PLANE"};
constexpr const char* kWeathers[] = {"SOLEIL", "BEAU",   "NUAGEUX", "COUVERT", "PLUIE",
                                     "NEIGE",  "ORAGE",  "BROUILLARD", "VENT FORT", "CRACHIN"};
constexpr const char* kGreetings[] = {"BJR", "BSR", "GM", "GA", "GE"};
constexpr const char* kThanks[] = {"TNX FER CALL", "MERCI POUR APPEL", "TNX FER APPEL", "TU FER CALL"};
constexpr const char* kRemarks[] = {"QSB", "QRM", "QRN", "QSB ES QRM", "CONDX FB", "CONDX MOYENNES"};
// finish() pads with these. Their lengths of 1 to 3 let it fill small gaps: with its blank, R
// costs 2 characters and TNX 4.
constexpr const char* kShortFillers[] = {"R", "FB", "ES", "OM", "TNX", "GL", "HI"};

// Has two kinds of result: a ligature or ß sets *pair and returns a null character; anything else
// returns its base letter, as é gives e, or itself when it has none. The caller must pass an empty
// *pair, which stays empty in the second case.
QChar foldedLetter(QChar c, QString* pair)
{
    switch (c.unicode()) {
    case u'œ': *pair = QStringLiteral("oe"); return {};
    case u'Œ': *pair = QStringLiteral("OE"); return {};
    case u'æ': *pair = QStringLiteral("ae"); return {};
    case u'Æ': *pair = QStringLiteral("AE"); return {};
    case u'ß': *pair = QStringLiteral("ss"); return {};
    default: break;
    }
    const QString d = QString(c).normalized(QString::NormalizationForm_D);
    return d.isEmpty() ? c : d[0];
}

// Words joined by one blank, no word twice in a row.
class Words
{
public:
    int length() const { return m_length; }
    bool empty() const { return m_words.isEmpty(); }
    const QString& last() const { return m_words.last(); }

    // The length after appending `more`, repeats left out as append() leaves them.
    int lengthWith(const QStringList& more) const
    {
        // Must skip the same words as append(), or the length tested would differ from the length
        // written. With "QSO TNX" held (7), adding TNX and GL gives 7 + 1 + 2 = 10, the second TNX
        // being left out.
        int n = m_length;
        QString previous = m_words.isEmpty() ? QString() : m_words.last();
        for (const QString& w : more) {
            if (w.isEmpty() || w.compare(previous, Qt::CaseInsensitive) == 0)
                continue;
            n += (n > 0 ? 1 : 0) + int(w.size());
            previous = w;
        }
        return n;
    }

    void append(const QStringList& more)
    {
        for (const QString& w : more) {
            if (w.isEmpty() || (!m_words.isEmpty() && w.compare(m_words.last(), Qt::CaseInsensitive) == 0))
                continue;
            m_length += (m_length > 0 ? 1 : 0) + int(w.size());
            m_words << w;
        }
    }

    // The longest beginning of at most `most` characters.
    void cut(int most)
    {
        while (!m_words.isEmpty() && m_length > most) {
            // A removed word takes its blank with it, except the first word, which has none. "UN
            // DEUX TROIS" (13) cut to 9 loses 5 + 1 and becomes 7 long; a single word longer than
            // the limit leaves nothing.
            m_length -= int(m_words.last().size()) + (m_words.size() > 1 ? 1 : 0);
            m_words.removeLast();
        }
    }

    QString text() const { return m_words.join(u' '); }

private:
    QStringList m_words;
    // Kept equal to the size of text(), so length tests need no join.
    int m_length = 0;
};

QStringList wordsOf(const QString& text, const QString& allowed, bool capitals)
{
    const QString fitted = fitToCharacters(capitals ? text.toUpper() : text, allowed);
    // The fit leaves single blanks and none at the ends, so the split yields no empty words. An
    // empty text needs its own case because splitting it would give one empty string.
    return fitted.isEmpty() ? QStringList() : fitted.split(u' ');
}

struct Station
{
    QString call;
    QString name;
    bool yl = false;
    QString town;
    QString rst; // the report it gives
    QString rig;
    QString power;
    QString antenna;
    QString weather;
    int temperature = 0;
    int licensed = 0;
};

int countryOf(const QString& call)
{
    // No start is the beginning of a different one, so the first match is enough; a new prefix
    // that breaks this would need the longer one placed first. A call matching none counts as
    // French.
    for (const Prefix& p : kPrefixes)
        if (call.startsWith(QLatin1String(p.start)))
            return p.country;
    return France;
}

QString townFor(RandomSource& random, int country)
{
    switch (country) {
    case Belgium: return pick(random, kBelgianTowns);
    case Switzerland: return pick(random, kSwissTowns);
    case Quebec: return pick(random, kQuebecTowns);
    case Germany: return pick(random, kGermanTowns);
    case Luxembourg: return pick(random, kLuxembourgTowns);
    case Monaco: return pick(random, kMonacoTowns);
    default: return pick(random, kFrenchTowns);
    }
}

QString report(RandomSource& random)
{
    // The integer division gives 1 just for the draw 3, so the first digit is 4 three times in
    // four and otherwise 5. The second runs from 5 to 9 and the third is fixed: draws 3 and 4 give
    // 599.
    return QStringLiteral("%1%2%3").arg(4 + random.choose(4) / 3).arg(5 + random.choose(5)).arg(9);
}

Station station(RandomSource& random, const QString& call)
{
    Station s;
    s.call = call;
    const int country = countryOf(call);
    if (country == Germany) {
        const int k = random.choose(int(std::size(kGermanNames)));
        s.name = QString::fromLatin1(kGermanNames[k]);
        s.yl = k >= kFirstGermanYl;
    } else {
        const int k = random.choose(int(std::size(kFrenchNames)));
        s.name = QString::fromLatin1(kFrenchNames[k]);
        s.yl = k >= kFirstYl;
    }
    s.town = townFor(random, country);
    s.rst = report(random);
    s.rig = pick(random, kRigs);
    // A call ending in /P gets 5W without a draw, which shifts the draws that follow.
    s.power = call.endsWith(QLatin1String("/P")) ? QStringLiteral("5W") : pick(random, kPowers);
    s.antenna = pick(random, kAntennas);
    s.weather = pick(random, kWeathers);
    s.temperature = random.choose(31);
    s.licensed = 1970 + random.choose(55);
    return s;
}

// The contact as it goes: each over opens with its header, then optional
// phrases; its end ("+ X DE Y K") is written only when another over follows.
class QsoWriter
{
public:
    QsoWriter(RandomSource& random, int target, const QString& allowed, const QStringList& sentences)
        : m_random(random), m_bounds(boundsFor(target)), m_allowed(allowed), m_sentences(sentences)
    {
        // The signs are tested against the set and added as words of their own. A set without
        // them, or without 7 and 3, makes the opening or closing shorter or empty, which the rest
        // of the class accepts.
        const QString ka = prosign(kProsignKA);
        const QString sk = prosign(kProsignSK);
        m_closing = words(QStringLiteral("73"));
        if (!sk.isEmpty())
            m_closing << sk;
        m_opening = ka.isEmpty() ? QStringList() : QStringList{ka};
    }

    SimulatedQso write()
    {
        SimulatedQso qso;
        qso.caller = amateurCall(m_random);
        do
            qso.answerer = amateurCall(m_random);
        while (qso.answerer == qso.caller);
        Station a = station(m_random, qso.caller);
        Station b = station(m_random, qso.answerer);
        m_greeting = pick(m_random, kGreetings); // the time of day, for both

        m_text.append(m_opening);
        // A short contact starts with the first report; a longer one with the call.
        const bool withCall = m_bounds.most >= 200;
        bool open = true;
        // The upper bound reaches 200 from a target of 191 on: 191 × 1.05 = 200.55, while 190
        // gives 199.
        if (withCall) {
            open = over(words(QStringLiteral("CQ DE ") + a.call), {}, {QStringLiteral("K")}) &&
                   over(words(a.call + QStringLiteral(" DE ") + b.call), {}, {QStringLiteral("K")});
        }
        // a speaks first, since b has just answered; b replies and a speaks again. Each step needs
        // the one before, so the first over that does not fit ends the contact.
        if (open)
            open = over(header(b, a), firstReport(a, b), ender(b, a));
        if (open)
            open = over(header(a, b), secondReport(b, a), ender(a, b));
        if (open)
            open = over(header(b, a), thirdReport(a, b), ender(b, a));
        // Even turns belong to b because a gave the third report. The limit of 1000 matters when
        // the set leaves an over no words: it then adds no length and would fit forever.
        for (int turn = 0; open && turn < 1000; ++turn) {
            const Station& from = turn % 2 == 0 ? b : a;
            const Station& to = turn % 2 == 0 ? a : b;
            open = over(header(to, from), chat(to), ender(to, from));
        }
        m_pendingEnd.clear();
        finish();
        qso.text = m_text.text();
        return qso;
    }

private:
    QString prosign(char16_t c) const
    {
        return m_allowed.isEmpty() || m_allowed.contains(QChar(c)) ? QString(QChar(c)) : QString();
    }

    QStringList words(const QString& text) const { return wordsOf(text, m_allowed, true); }

    // "= " and the words, the sign left out where the set lacks it.
    QStringList phrase(const QString& text) const { return words(QStringLiteral("= ") + text); }

    QStringList header(const Station& to, const Station& from) const
    {
        return words(to.call + QStringLiteral(" DE ") + from.call);
    }

    QStringList ender(const Station& to, const Station& from) const
    {
        return words(QString(QChar(kProsignAR)) + u' ' + to.call + QStringLiteral(" DE ") + from.call +
                     QStringLiteral(" K"));
    }

    QString address(const Station& s) const
    {
        return m_random.choose(2) == 0 ? s.name : (s.yl ? QStringLiteral("YL") : QStringLiteral("OM"));
    }

    QList<QStringList> firstReport(const Station& me, const Station& other)
    {
        // The greeting says YL or OM, as b gives its name in the second report. The phrases are
        // separate entries so that over() can leave out one that is too long and still try the
        // next.
        QList<QStringList> p;
        p << phrase(m_greeting + u' ' + (other.yl ? "YL" : "OM"));
        p << phrase(pick(m_random, kThanks));
        p << phrase(QStringLiteral("UR RST ") + other.rst);
        p << phrase((m_random.choose(2) == 0 ? QStringLiteral("NAME ") : QStringLiteral("OP ")) + me.name);
        p << phrase(QStringLiteral("QTH ") + me.town);
        p << words(QStringLiteral("HW?"));
        return p;
    }

    QList<QStringList> secondReport(const Station& me, const Station& other)
    {
        QList<QStringList> p;
        p << phrase(QStringLiteral("R ") + m_greeting + u' ' + other.name);
        p << phrase(QStringLiteral("TNX FER RPRT"));
        p << phrase(QStringLiteral("UR RST ") + other.rst);
        p << phrase(QStringLiteral("NAME ") + me.name);
        p << phrase(QStringLiteral("QTH ") + me.town);
        p << phrase(QStringLiteral("RIG ") + me.rig + QStringLiteral(" PWR ") + me.power);
        p << phrase(QStringLiteral("ANT ") + me.antenna);
        p << phrase(QStringLiteral("WX ") + me.weather + QStringLiteral(" TEMP %1C").arg(me.temperature));
        p << words(QStringLiteral("HW CPY?"));
        return p;
    }

    QList<QStringList> thirdReport(const Station& me, const Station& other)
    {
        QList<QStringList> p;
        p << phrase(QStringLiteral("FB ") + address(other) + QStringLiteral(" TNX INFO"));
        p << phrase(QStringLiteral("RIG ") + me.rig + QStringLiteral(" PWR ") + me.power);
        p << phrase(QStringLiteral("ANT ") + me.antenna);
        p << phrase(QStringLiteral("WX ") + me.weather);
        p << phrase(QStringLiteral("LICENCE DEPUIS %1").arg(me.licensed));
        p << phrase(QStringLiteral("QSL VIA BURO"));
        return p;
    }

    // Further overs: a remark, a French sentence or two, a question.
    QList<QStringList> chat(const Station& other)
    {
        QList<QStringList> p;
        p << phrase(QStringLiteral("R ") + address(other));
        switch (m_random.choose(4)) {
        case 0: p << phrase(pick(m_random, kRemarks)); break;
        case 1: p << phrase(QStringLiteral("QSL OK")); break;
        case 2: p << phrase(QStringLiteral("PSE QRS")); break;
        default: p << phrase(QStringLiteral("WX ") + pick(m_random, kWeathers)); break;
        }
        for (int k = 1 + m_random.choose(2); k > 0 && !m_sentences.isEmpty(); --k)
            p << phrase(m_sentences[m_random.choose(int(m_sentences.size()))]);
        if (m_random.choose(3) == 0)
            p << phrase(QStringLiteral("QRV DEMAIN SUR %1M").arg(m_random.choose(2) == 0 ? 40 : 80));
        p << words(QStringLiteral("HW?"));
        return p;
    }

    bool fits(const QStringList& more) const
    {
        // The trial includes the held-back end of the previous over, because that is written as
        // soon as a new one opens, and it leaves room for the closing. The text itself is not
        // changed.
        Words trial = m_text;
        trial.append(m_pendingEnd);
        trial.append(more);
        return trial.lengthWith(m_closing) <= m_bounds.most;
    }

    // Writes one over as far as it fits; false when it could not even open.
    bool over(const QStringList& head, const QList<QStringList>& phrases, const QStringList& end)
    {
        // Refusing leaves the text and the held-back end untouched. An empty text takes its first
        // header whatever its length; finish() then cuts it if need be.
        if (!m_text.empty() && !fits(head))
            return false;
        m_text.append(m_pendingEnd);
        m_text.append(head);
        for (const QStringList& p : phrases) {
            Words trial = m_text;
            trial.append(p);
            // A phrase goes in whole or not at all. The test leaves out this over's own end: if no
            // room is left for it, the next over fails to open and the end is not needed.
            if (trial.lengthWith(m_closing) <= m_bounds.most)
                m_text = trial;
        }
        m_pendingEnd = end;
        return true;
    }

    // The closing, padded with short words up to the lower bound.
    void finish()
    {
        const QStringList thanks = words(QStringLiteral("TNX QSO"));
        if (m_text.lengthWith(thanks + m_closing) <= m_bounds.most)
            m_text.append(thanks);
        QStringList fillers;
        for (const char* f : kShortFillers)
            if (const QStringList w = words(QString::fromLatin1(f)); !w.isEmpty())
                fillers << w;
        // Each pass adds one word until the lower bound is met. It stops early when nothing more
        // fits, and the guard limits the padding to 100 words.
        for (int guard = 0; m_text.lengthWith(m_closing) < m_bounds.least && guard < 100; ++guard) {
            const QString next = m_closing.isEmpty() ? QString() : m_closing.first();
            const QString previous = m_text.empty() ? QString() : m_text.last();
            QString best;
            for (const QString& f : fillers) {
                // append() would drop a filler equal to the word before it, and a filler equal to
                // the next word would make the closing lose that one.
                if (f == next || f == previous)
                    continue;
                // The longest that fits wins and a tie goes to the earlier one. After QSO, with
                // ample room and a full set, the order is TNX, FB, TNX, FB.
                if (m_text.lengthWith(QStringList{f} + m_closing) <= m_bounds.most &&
                    (best.isEmpty() || f.size() > best.size()))
                    best = f;
            }
            if (best.isEmpty())
                break;
            m_text.append({best});
        }
        m_text.append(m_closing);
        // Matters for tiny targets. With a target of 5 the upper bound is 5, yet "[ 73 <" takes 6,
        // so the last sign goes and 4 characters remain, below the lower bound.
        m_text.cut(m_bounds.most);
    }

    RandomSource& m_random;
    TextBounds m_bounds;
    QString m_allowed;
    const QStringList& m_sentences;
    Words m_text;
    QStringList m_opening;
    QStringList m_closing;
    // Holds the end of the over just written until the next one opens.
    QStringList m_pendingEnd;
    QString m_greeting;
};

} // namespace

// Allows 5 % either way, rounded inwards: 150 gives 143 to 157, and 10 gives exactly 10. A target
// of 0 or less counts as 1.
TextBounds boundsFor(int target)
{
    const int t = std::max(1, target);
    const int least = std::max(1, int(std::ceil(t * 0.95)));
    return {least, std::max(least, int(std::floor(t * 1.05)))};
}

const QStringList& shippedSentenceList()
{
    static const QStringList sentences = [] {
        QStringList out;
        for (const QString& line : QString::fromUtf8(shippedSentences()).split(u'\n'))
            if (const QString s = line.trimmed(); !s.isEmpty() && !s.startsWith(u'#'))
                out << s;
        return out;
    }();
    return sentences;
}

QString fitToCharacters(const QString& text, const QString& allowed)
{
    QString out;
    out.reserve(text.size());
    auto ok = [&](QChar c) { return allowed.isEmpty() || allowed.contains(c, Qt::CaseInsensitive); };
    auto blank = [&] {
        if (!out.isEmpty() && !out.endsWith(u' '))
            out += u' ';
    };
    for (QChar c : text) {
        if (c.isSpace()) {
            blank();
        } else if (ok(c)) {
            out += c;
        } else {
            // A character outside the set is tried in plain form before it is given up. With a set
            // of A to Z, é becomes e and œ becomes oe; an apostrophe becomes a blank, so "l'ami"
            // gives "l ami". A pair needs both of its letters in the set.
            QString pair;
            const QChar plain = foldedLetter(c, &pair);
            if (!pair.isEmpty() && ok(pair[0]) && ok(pair[1]))
                out += pair;
            else if (pair.isEmpty() && plain != c && ok(plain))
                out += plain;
            else
                blank();
        }
    }
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

QString plainText(RandomSource& random, int target, const QString& allowed, const QStringList& sentences)
{
    const TextBounds bounds = boundsFor(target);
    if (sentences.isEmpty())
        return {};
    Words best;
    // A cut that falls short (a long word at the end) is drawn again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Words text;
        QSet<int> used;
        int empty = 0;
        // Runs past the upper bound so that the cut below has words to drop. The count of empty
        // results ends the loop when the set leaves nothing of the sentences.
        while (text.length() <= bounds.most && empty < 50) {
            int k = random.choose(int(sentences.size()));
            // A used index moves on to the next free one, wrapping at the end: with 5 sentences
            // and 3 and 4 used, a draw of 3 gives 0. Once all are used, repeats are allowed;
            // without this test the inner loop would then run forever.
            if (used.size() < sentences.size())
                while (used.contains(k))
                    k = (k + 1) % int(sentences.size());
            used.insert(k);
            const QStringList w = wordsOf(sentences[k], allowed, false);
            if (w.isEmpty())
                ++empty;
            text.append(w);
        }
        text.cut(bounds.most);
        // For a target of 100 the range is 95 to 105: a text of 107 ending in a 14-letter word is
        // cut to 92 and refused.
        if (text.length() >= bounds.least)
            return text.text();
        if (text.length() > best.length())
            best = text;
    }
    return best.text();
}

QString amateurCall(RandomSource& random)
{
    const Prefix& p = kPrefixes[random.choose(int(std::size(kPrefixes)))];
    QString call = QString::fromLatin1(p.start);
    if (p.digit) {
        const QString digits = QString::fromLatin1(p.digits);
        call += digits[random.choose(int(digits.size()))];
    }
    const int letters = p.fewest + random.choose(p.most - p.fewest + 1);
    for (int k = 0; k < letters; ++k)
        call += QChar(u'A' + random.choose(26));
    const int suffix = random.choose(24);
    // Of 24 equal draws, 3 give /P and 2 give /M, so 1 call in 8 and 1 in 12. station() reads the
    // /P to set the power.
    if (suffix < 3)
        call += QStringLiteral("/P");
    else if (suffix < 5)
        call += QStringLiteral("/M");
    return call;
}

SimulatedQso simulatedQso(RandomSource& random, int target, const QString& allowed,
                          const QStringList& sentences)
{
    // The writer holds references to `random` and `sentences` but ends with this expression, so
    // the caller's objects need to last just for the call.
    return QsoWriter(random, target, allowed, sentences).write();
}

} // namespace exercises
