#pragma once

// Keyings made from a text, as a learner with a given speed, weighting and
// unsteadiness would key them: the key edges in time, for the decoder.

#include "engine/codetable.h"
#include "sending/keying.h"

#include <QString>

#include <algorithm>
#include <random>

namespace synthetic {

struct Style
{
    double dotMs = 100;
    double dashDots = 3;     // dash length in dots
    double jitter = 0;       // standard deviation of each length, as a fraction of it
    unsigned seed = 1;
    // From this character on, the dot becomes laterDotMs (0: never).
    qsizetype changeAt = -1;
    double laterDotMs = 0;
};

// Key edges for text (characters the table holds, blanks between words),
// starting at startMs.
inline sending::KeyEdges keyText(const QString& text, const CodeTable& table, const Style& style,
                                 double startMs = 0)
{
    std::mt19937 random(style.seed);
    std::normal_distribution<double> normal(0, 1);
    double dot = style.dotMs;
    auto length = [&](double units) {
        const double ideal = units * dot;
        return std::max(ideal * 0.2, ideal * (1 + style.jitter * normal(random)));
    };
    sending::KeyEdges edges;
    double t = startMs;
    bool first = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == style.changeAt)
            dot = style.laterDotMs;
        const QChar c = text[i];
        if (c == u' ')
            continue;
        if (!first)
            t += length(i > 0 && text[i - 1] == u' ' ? 7 : 3);
        first = false;
        const QString code = table.lookup(c);
        for (qsizetype k = 0; k < code.size(); ++k) {
            if (k > 0)
                t += length(1);
            edges.append({t, true});
            t += length(code[k] == u'-' ? style.dashDots : 1);
            edges.append({t, false});
        }
    }
    return edges;
}

} // namespace synthetic
