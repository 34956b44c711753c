#pragma once

#include "sending/keying.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class CodeTable;

namespace sending {

// What one stretch of key down or key up was taken for.
enum class Span : quint8 {
    Dot,
    Dash,
    SignGap,   // inside a character
    LetterGap, // between two characters of a word
    WordGap,   // between two words
    Pause,     // a silence much longer than a word gap
    Held,      // a tone much longer than any dash: the key held down
};

struct TimedSpan
{
    Span kind;
    double startMs;
    double lengthMs;
    int character; // index in characters(); -1 for a gap between characters
};

struct DecodedCharacter
{
    QString code; // "." and "-" as keyed
    QString text; // the character, or kUnknown when the code is in no row
    bool known = false;
    bool held = false; // a held tone, not a character
    bool wordStart = false;
    double startMs = 0;
    double endMs = 0;
};

// Decodes a keying live, learning its speed from the lengths of its elements
// as they come: no speed is set, and it follows a learner who slows down or
// speeds up. Like the keyer it is told the time: key() at each edge,
// advance() at nextEventMs() to close a character or a word once the silence
// is long enough, finish() at the end of the attempt.
class Decoder
{
public:
    // Stands for a code that the table does not hold.
    static constexpr char16_t kUnknown = u'\u25A1';
    // Elements in one character beyond which it cannot be one (both paddles
    // held): what came is closed as not decoded.
    static constexpr int kLongestCode = 12;
    // A tone of at least this many dashes, and at least kHeldMinMs, is a key
    // held down.
    static constexpr double kHeldDashes = 6;
    static constexpr double kHeldMinMs = 1500;

    explicit Decoder(const CodeTable& table);

    void key(bool down, double atMs);
    void advance(double nowMs);
    std::optional<double> nextEventMs() const;
    // Closes what is open; a key still down is released at atMs.
    void finish(double atMs);

    // The text so far: characters, one blank between words.
    QString text() const;
    const QList<DecodedCharacter>& characters() const { return m_characters; }
    const QList<TimedSpan>& spans() const { return m_spans; }
    bool keyDown() const { return m_down; }
    bool learned() const { return m_learned; }

    // The current estimate of one unit (a dot), and its speed.
    double unitMs() const { return m_unit; }
    double wpm() const { return 1200.0 / m_unit; }
    // The expected length of a span kind (Dot to WordGap) at the current estimate.
    double expectedMs(Span kind) const;

private:
    struct Raw
    {
        bool mark;
        double startMs;
        double lengthMs;
    };

    void onMark(double startMs, double lengthMs);
    void onSpace(double startMs, double lengthMs);
    void learn();
    void closeCharacter();
    void closeWord();
    double signLetterThreshold() const;
    double letterWordThreshold() const;
    double heldThreshold() const;
    void updateUnit(double observedUnit, double weight);
    void updateRatio(int kind, double lengthMs);

    QHash<QString, QString> m_byCode;

    bool m_down = false;
    bool m_started = false;
    double m_lastEdge = 0;

    // Before the speed is known, the first stretches wait here.
    bool m_learned = false;
    QList<Raw> m_waiting;

    // The character being keyed: its marks and inner gaps, not yet classified.
    QList<double> m_marks;
    QList<double> m_markStarts;
    QList<double> m_gaps;
    bool m_open = false;      // a character is being keyed
    bool m_wordOpen = false;  // a word has characters and no closing gap yet
    bool m_nextStartsWord = true;

    double m_unit = 100;
    double m_ratio[5] = {1, 3, 1, 3, 7}; // Dot, Dash, SignGap, LetterGap, WordGap

    QList<DecodedCharacter> m_characters;
    QList<TimedSpan> m_spans;
};

} // namespace sending
