#pragma once

#include "sending/keying.h"

#include <optional>

namespace sending {

// An electronic keyer for paddles, as a state machine told the time: the
// caller hands it each paddle change with its moment and calls advance() at
// nextEventMs(), then takes the key edges it made. A dot is one unit of key
// down, a dash three, each followed by one unit of key up.
//
// Iambic A and B alternate dots and dashes while both paddles are held, and
// remember a paddle pressed during an element (or the gap after it) so that
// its element follows. When the squeeze is let go, A ends after the element
// being sent; B also sends the opposite element when that paddle was down at
// any moment of the element. Single lever does not alternate: with both held,
// the paddle pressed first keeps sending, and only a paddle pressed while the
// other is already released is remembered.
class Keyer
{
public:
    enum class Mode : quint8 { IambicA, IambicB, SingleLever };

    struct Sent
    {
        Element element;
        double startMs;
        friend bool operator==(const Sent&, const Sent&) = default;
    };

    explicit Keyer(Mode mode = Mode::IambicB, double dotMs = 100);

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // Takes effect from the next element.
    void setDotMs(double dotMs);
    double dotMs() const { return m_dotMs; }

    // A paddle changed at atMs (not before the previous call's moment). A
    // change to the state the paddle already has, such as a key repeat, is
    // ignored.
    void setPaddle(Paddle paddle, bool down, double atMs);
    // Runs the machine up to nowMs.
    void advance(double nowMs);
    // When advance() has something to do next; nullopt while idle.
    std::optional<double> nextEventMs() const;

    bool keyDown() const { return m_phase == Phase::Mark; }
    bool paddleDown(Paddle paddle) const { return m_down[index(paddle)]; }
    bool idle() const { return m_phase == Phase::Idle; }

    // The key edges made since the last call.
    KeyEdges takeEdges();
    // Every element sent since the keyer was made.
    const QList<Sent>& sent() const { return m_sent; }
    // Releases both paddles and stops at once, key up at atMs.
    void reset(double atMs);

private:
    enum class Phase : quint8 { Idle, Mark, Gap };
    static int index(Paddle p) { return p == Paddle::Dot ? 0 : 1; }
    static int index(Element e) { return e == Element::Dot ? 0 : 1; }
    static Element elementOf(int i) { return i == 0 ? Element::Dot : Element::Dash; }

    void start(Element element, double atMs);
    std::optional<Element> choose();

    Mode m_mode;
    double m_dotMs;
    Phase m_phase = Phase::Idle;
    Element m_current = Element::Dot;
    double m_markEnd = 0;
    double m_gapEnd = 0;
    bool m_down[2] = {false, false};
    double m_pressedAt[2] = {0, 0};
    bool m_memory[2] = {false, false};
    KeyEdges m_edges;
    QList<Sent> m_sent;
};

} // namespace sending
