#pragma once

#include "correction/marking.h"

#include <QString>

// A marking written as plain text, for a terminal or a file: a wrong
// character as [X→Y] (X sent, Y copied), missing ones as [-X], extra ones as
// [+Y]; a run of missing or extra characters shares one bracket.

// "0 erreur", "1 erreur", "2 erreurs".
QString errorCountText(int errors);

// The part's sent text with its errors marked; its blanks and line breaks
// stay where they were sent.
QString markedText(const MarkedPart& part);

// Each part (its errors, its verdict, its marked text), then the overall
// verdict and the notation; the refusal message when the marking has one.
QString markingReport(const Marking& marking);
