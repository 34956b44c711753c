#pragma once

#include "sending/analysis.h"
#include "sending/debouncer.h"
#include "sending/decoder.h"
#include "sending/keyer.h"

#include <QObject>

#include <optional>

class CodeTable;

namespace sending {

// The key lines an input gives: a straight key, or the two paddles.
enum class KeyLine : quint8 { Straight, Dot, Dash };

// One attempt at sending: the key lines (debounced) drive the key directly
// or through the keyer, the key drives the decoder, and what went wrong is
// said in French. Told the time like its parts: lines and advance() carry
// the moment in milliseconds of the attempt's clock.
class SendingSession : public QObject
{
    Q_OBJECT
public:
    enum class Input : quint8 { StraightKey, Paddles };

    // A key held down longer than this, or both paddles, is reported.
    static constexpr double kHeldNoticeMs = 5000;
    static constexpr double kSqueezeNoticeMs = 3000;

    SendingSession(const CodeTable& table, QObject* parent = nullptr);

    void setInput(Input input) { m_input = input; }
    Input input() const { return m_input; }
    Keyer& keyer() { return m_keyer; }

    // A line changed; a change to the state it has (key repeat) is ignored.
    void setLine(KeyLine line, bool down, double atMs);
    // The input went away at atMs: every line is released there.
    void inputLost(const QString& why, double atMs);
    void advance(double nowMs);
    std::optional<double> nextEventMs() const;
    // Ends the attempt: releases the key, closes the last character.
    TimingAnalysis finish(double atMs);

    bool keyDown() const { return m_keyDown; }
    QString text() const { return m_decoder.text(); }
    const Decoder& decoder() const { return m_decoder; }
    bool started() const { return m_started; }

Q_SIGNALS:
    // The key (sidetone, transmitter) follows these.
    void keyChanged(bool down, double atMs);
    void textChanged(const QString& text);
    // Something went wrong with the input, said in French.
    void notice(const QString& message);

private:
    Debouncer& debouncer(KeyLine line) { return m_lines[int(line)]; }
    void run(double nowMs);
    void keyTo(bool down, double atMs);
    void checkTrouble(double nowMs);

    Input m_input = Input::StraightKey;
    Debouncer m_lines[3];
    Keyer m_keyer;
    Decoder m_decoder;
    bool m_keyDown = false;
    bool m_started = false;
    double m_keyDownSince = 0;
    double m_squeezeSince = -1;
    bool m_heldSaid = false;
    bool m_squeezeSaid = false;
    bool m_chatterSaid[3] = {false, false, false};
    QString m_lastText;
};

} // namespace sending
