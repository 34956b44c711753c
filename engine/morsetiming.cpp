/*
 * Works out how many dot lengths one minute of the reference word takes, and from that the length
 * of a dot in whole milliseconds. The report that calcConfig fills is then the input of the two
 * SUP functions, which convert between the gap stretch and the speed heard. They need a report
 * with a timing; a refused one gives nullopt or passes its error on.
 */
#include "engine/morsetiming.h"

#include "engine/codetable.h"
#include "engine/encoding.h"
#include "engine/numeric.h"

#include <algorithm>
#include <cmath>

TimingReport calcConfig(const TimingInputs& in, const CodeTable& table)
{
    TimingReport r;
    const double v = readNumber(in.vitesse);
    const double ct = readNumber(in.ct);
    const double cs = readNumber(in.cs);
    const double cl = readNumber(in.cl);
    const double cm = readNumber(in.cm);

    r.speed = v;
    r.word = trimBlanks(in.mot);
    // Gaps lie between items, hence the minus one: 12 words have 11 word gaps, and PARIS has 4
    // letter gaps a word, 48 a minute.
    r.EM = v - 1;
    r.EL = (r.word.size() - 1) * v;
    for (const QChar ch : r.word) {
        const QString code = table.lookup(ch.toLower());
        // A character without a code adds no sign and so no inner gap.
        if (code.isEmpty())
            continue;
        for (const QChar s : code) {
            if (s == u'.')
                r.NP += 1;
            else if (s == u'-')
                r.NT += 1;
            r.ES += 1;
        }
        // A code of n signs has n - 1 gaps inside it.
        r.ES -= 1;
    }
    // Up to here the counts are for one word. PARIS in standard Morse has 10 dots, 4 dashes and 9
    // inner gaps; at 12 words a minute that makes 120, 48 and 108.
    r.NP *= v;
    r.NT *= v;
    r.ES *= v;
    r.VP = r.NP;
    r.VT = r.NT * ct;
    r.VS = r.ES * cs;
    r.VL = r.EL * cl;
    r.VM = r.EM * cm;
    r.TT = r.VP + r.VT + r.VS + r.VL + r.VM;

    // Tested only after the totals are stored, so a refused report still carries its figures.
    if (ct < 0 || cs < 0 || cl < 0 || cm < 0) {
        r.error = QStringLiteral("Configuration refusée : un nombre de points ne peut pas être "
                                 "négatif.");
        return r;
    }
    // Written as a negation so that a NaN total is refused too.
    if (!(r.TT > 0)) {
        r.error = QStringLiteral("Configuration refusée : le total des points (%1) doit être "
                                 "supérieur à 0.")
                      .arg(numberText(r.TT));
        return r;
    }
    // With the default inputs TT is 120 + 144 + 108 + 144 + 99 = 615, and 60000 / 615 = 97.56
    // gives a dot of 97 ms.
    const double dot = std::floor(60000 / r.TT);
    if (dot < 1) {
        r.error = QStringLiteral("Configuration refusée : un point durerait moins d'une "
                                 "milliseconde (total des points %1).")
                      .arg(numberText(r.TT));
        return r;
    }
    r.MS = QStringLiteral("Soit ") + numberText(dot) +
           QStringLiteral(" Millièmes de secondes pour un point (arrondie à l'unité inférieure)");
    MorseTiming t;
    t.dot = dot;
    t.dash = ct * dot;
    t.signGap = cs * dot;
    t.letterGap = cl * dot;
    t.wordGap = cm * dot;
    r.timing = t;
    return r;
}

namespace {

constexpr double kSpeedTolerance = 0.05; // words per minute

// The parts of the report's minute that SUP leaves alone and that it lengthens, in ms.
struct MinuteParts
{
    double fixed = 0, gaps = 0;
};
// Dereferences r.timing: callers must have checked that it is set.
MinuteParts minuteParts(const TimingReport& r)
{
    const double dot = r.timing->dot;
    return {dot * (r.VP + r.VT + r.VS), dot * (r.VL + r.VM)};
}

// Relative to the minute at SUP 1, so that SUP 1 gives the speed typed
// exactly: the dot's rounding to the millisecond is not a change of speed.
double speedWith(const TimingReport& r, const MinuteParts& m, double sup)
{
    // The default inputs have 372 fixed dots and 243 of gaps, so SUP 2 gives 12 * 615 / 858 = 8.6
    // words per minute.
    return r.speed * (m.fixed + m.gaps) / (m.fixed + sup * m.gaps);
}

} // namespace

std::optional<double> effectiveSpeed(const TimingReport& report, double sup)
{
    if (!report.timing)
        return std::nullopt;
    return speedWith(report, minuteParts(report), sup);
}

SupForSpeed supForEffectiveSpeed(const TimingReport& report, const QString& typedSpeed)
{
    SupForSpeed res;
    if (!report.timing) {
        res.error = report.error;
        return res;
    }
    const double wanted = readNumber(typedSpeed);
    // Text that is not a number reads as 0 and is refused here.
    if (!(wanted >= 1)) {
        res.error = QStringLiteral("La vitesse effective doit être d'au moins 1 mot par minute.");
        return res;
    }
    const MinuteParts m = minuteParts(report);
    const double fastest = speedWith(report, m, 1);
    if (wanted > fastest + kSpeedTolerance) {
        // Rounded down to one decimal, so the message does not name a speed above the real limit.
        res.error = QStringLiteral("La vitesse effective ne peut pas dépasser %1 mots par minute, "
                                   "celle que donne SUP 1 à cette vitesse.")
                        .arg(numberText(std::floor(fastest * 10) / 10));
        return res;
    }
    if (wanted >= fastest) {
        res.sup = QStringLiteral("1");
        return res;
    }
    // Without gaps the formula below would divide by zero.
    if (!(m.gaps > 0)) {
        res.error = QStringLiteral("SUP ne change pas cette vitesse : la configuration n'a aucun "
                                   "espace entre lettres ni entre mots.");
        return res;
    }
    // speedWith solved for SUP.
    const double sup = (report.speed * (m.fixed + m.gaps) / wanted - m.fixed) / m.gaps;
    // Tries 0 to 4 decimals and stops at the first that comes close enough. For 10 words per
    // minute with the default inputs sup is 1.506: 2 gives 8.6, too far off, then 1.5 gives 10.02
    // and is kept. If none is close enough, the value with 4 decimals stands.
    double rounded = sup;
    for (int decimals = 0; decimals <= 4; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        rounded = std::max(1.0, std::round(sup * scale) / scale);
        if (std::abs(speedWith(report, m, rounded) - wanted) <= kSpeedTolerance)
            break;
    }
    res.sup = numberText(rounded);
    return res;
}
