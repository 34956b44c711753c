#pragma once

#include "sending/decoder.h"

#include <QList>
#include <QString>

namespace sending {

// The spread of one kind of element or gap.
struct SpanSpread
{
    int count = 0;
    double meanMs = 0;
    double deviationMs = 0; // standard deviation
    double relative() const { return meanMs > 0 ? deviationMs / meanMs : 0; }
};

// One element or gap against the length it should have had, for the chart.
struct ElementPoint
{
    Span kind;
    double startMs;
    double lengthMs;
    double idealMs;
};

struct CharacterTiming
{
    int character;  // index in the decoded characters
    QString text;   // the character as decoded
    double offBy;   // mean distance of its elements and gaps from their ideal, relative
};

// The timing of an attempt, measured after it.
struct TimingAnalysis
{
    bool empty = true;
    double unitMs = 0;       // one dot as keyed (elements and the gaps inside characters)
    double wpm = 0;          // the speed of that unit, in words per minute of PARIS
    double effectiveWpm = 0; // the whole text's units over the time it took, pauses left out
    double dotToDash = 0;    // mean dash over mean dot: 3 for clean Morse
    double elementToGap = 0; // mean dot over mean gap inside characters: 1 for clean Morse
    double letterGapUnits = 0; // mean gap between letters, in dots: 3 for clean Morse
    double wordGapUnits = 0;   // mean gap between words, in dots: 7 for clean Morse
    SpanSpread spread[5];      // by Span: Dot, Dash, SignGap, LetterGap, WordGap
    QList<ElementPoint> points;
    QList<CharacterTiming> furthestOff; // worst first
    int heldTones = 0;
    int notDecoded = 0;
};

// The ideal length of a kind in dots (1, 3, 1, 3, 7); 0 for a pause or a held key.
double idealUnits(Span kind);

TimingAnalysis analyseTiming(const QList<TimedSpan>& spans, const QList<DecodedCharacter>& characters,
                             int worstCount = 5);

} // namespace sending
