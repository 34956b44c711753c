#pragma once

#include <QList>

namespace sending {

// The two elements of Morse.
enum class Element : quint8 { Dot, Dash };
// The two paddles of a keyer; the dot paddle is usually the left one.
enum class Paddle : quint8 { Dot, Dash };

// The key closing (down) or opening at a moment, in milliseconds of the
// attempt's clock.
struct KeyEdge
{
    double atMs = 0;
    bool down = false;
    friend bool operator==(const KeyEdge&, const KeyEdge&) = default;
};

using KeyEdges = QList<KeyEdge>;

} // namespace sending
