/*
 * Measures a finished attempt from its classified spans. A first pass gathers counts and lengths
 * per kind, from which the unit, the speeds and the proportions follow; a second pass holds each
 * span against that measured unit, so it can only run once the first is complete. Pauses and held
 * tones have an ideal of 0, which keeps them out of both passes, apart from the count of held
 * tones.
 */
#include "sending/analysis.h"

#include <algorithm>
#include <cmath>

namespace sending {

double idealUnits(Span kind)
{
    switch (kind) {
    case Span::Dot:
    case Span::SignGap:
        return 1;
    case Span::Dash:
    case Span::LetterGap:
        return 3;
    case Span::WordGap:
        return 7;
    case Span::Pause:
    case Span::Held:
        break;
    }
    return 0;
}

TimingAnalysis analyseTiming(const QList<TimedSpan>& spans, const QList<DecodedCharacter>& characters,
                             int worstCount)
{
    TimingAnalysis a;
    double elementLength = 0, elementUnits = 0, allLength = 0, allUnits = 0;
    double sum[5] = {}, squares[5] = {};
    for (const TimedSpan& s : spans) {
        const double ideal = idealUnits(s.kind);
        if (s.kind == Span::Held)
            ++a.heldTones;
        if (ideal == 0)
            continue;
        // Pause and Held have been skipped, so k is at most 4 and fits the five-entry arrays.
        const int k = int(s.kind);
        ++a.spread[k].count;
        sum[k] += s.lengthMs;
        squares[k] += s.lengthMs * s.lengthMs;
        allLength += s.lengthMs;
        allUnits += ideal;
        if (s.kind == Span::Dot || s.kind == Span::Dash || s.kind == Span::SignGap) {
            elementLength += s.lengthMs;
            elementUnits += ideal;
        }
    }
    for (const DecodedCharacter& c : characters)
        if (!c.known && !c.held)
            ++a.notDecoded;
    // Without a dot, dash or inner gap there is no unit to divide by: empty stays true, though the
    // counts gathered so far are returned.
    if (elementUnits == 0)
        return a;
    a.empty = false;
    a.unitMs = elementLength / elementUnits;
    // PARIS is 50 units, so a minute of 60000 ms gives 1200 / unit: 60 ms is 20 wpm.
    a.wpm = 1200 / a.unitMs;
    a.effectiveWpm = 1200 * allUnits / allLength;
    for (int k = 0; k < 5; ++k) {
        SpanSpread& sp = a.spread[k];
        if (sp.count == 0)
            continue;
        sp.meanMs = sum[k] / sp.count;
        // Rounding can bring the variance of near-equal lengths just below 0, which would make the
        // root NaN.
        sp.deviationMs = std::sqrt(std::max(0.0, squares[k] / sp.count - sp.meanMs * sp.meanMs));
    }
    const double dot = a.spread[int(Span::Dot)].meanMs;
    const double dash = a.spread[int(Span::Dash)].meanMs;
    const double sign = a.spread[int(Span::SignGap)].meanMs;
    if (dot > 0) {
        a.dotToDash = dash / dot;
        a.elementToGap = sign > 0 ? dot / sign : 0;
        a.letterGapUnits = a.spread[int(Span::LetterGap)].meanMs / dot;
        a.wordGapUnits = a.spread[int(Span::WordGap)].meanMs / dot;
    }

    // Each character's distance from clean timing: its elements and inner gaps.
    QList<double> off(characters.size(), 0);
    QList<int> parts(characters.size(), 0);
    for (const TimedSpan& s : spans) {
        const double ideal = idealUnits(s.kind);
        if (ideal == 0)
            continue;
        a.points.append({s.kind, s.startMs, s.lengthMs, ideal * a.unitMs});
        // Gaps between characters carry -1: they are charted but charged to no character.
        if (s.character >= 0 && s.character < off.size()) {
            // With a 100 ms unit, a dash of 240 ms is 60 off 300, which adds 0.2.
            off[s.character] += std::abs(s.lengthMs - ideal * a.unitMs) / (ideal * a.unitMs);
            ++parts[s.character];
        }
    }
    for (int i = 0; i < characters.size(); ++i)
        if (parts[i] > 0)
            a.furthestOff.append({i, characters[i].text, off[i] / parts[i]});
    std::stable_sort(a.furthestOff.begin(), a.furthestOff.end(),
                     [](const CharacterTiming& x, const CharacterTiming& y) { return x.offBy > y.offBy; });
    if (a.furthestOff.size() > worstCount)
        a.furthestOff.resize(worstCount);
    return a;
}

} // namespace sending
