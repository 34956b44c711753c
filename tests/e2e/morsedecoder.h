#pragma once

// Decoding of recorded Morse sound, for the end-to-end tests: what reached the
// sound server is turned back into text and timings, independently of the
// program's own code table and synthesis.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morse {

// Mono samples scaled to -1..1.
struct Pcm
{
    int rate = 0;
    std::vector<float> samples;
};

// Reads a RIFF/WAVE file holding PCM of 8, 16, 24 or 32 bits (or 32-bit float),
// any rate and any number of channels; the channels are averaged. A data chunk
// whose size runs past the end of the file (a recorder that was killed) is cut
// to what is there.
std::optional<Pcm> parseWav(const std::vector<std::uint8_t>& bytes, std::string* error);
std::optional<Pcm> readWav(const std::string& path, std::string* error);

// Code ("." and "-") to character, UTF-8.
using CodeMap = std::map<std::string, std::string>;

// International Morse: letters, digits, . , ? / + = - ( ) : ; " @ ! ' and the
// accented letters é è à ç.
const CodeMap& internationalCodes();

// Adds or replaces entries from lines "c|code" or "c<TAB>code" (the output of
// `sqlite3 db "select car, cw from ref"`). Lines that do not parse are skipped.
void addCodes(CodeMap& map, const std::string& lines);

struct Options
{
    double threshold = 0.3; // fraction of the peak amplitude that counts as tone
    double mergeMs = 4.0;   // dips shorter than this inside a tone are bridged
    double minToneMs = 3.0; // shorter bursts are clicks, not tones
    double dotHintMs = 0.0; // when > 0, used to tell dots from dashes in a one-kind text
};

struct Segment
{
    double startMs = 0;
    double lengthMs = 0;
};

struct Result
{
    std::string text;     // characters, one blank per word gap; unknown codes as [code]
    std::string codes;    // the raw elements: "." "-", " " between letters, " / " between words
    double dotMs = 0;     // mean length of the tones taken as dots
    double dashMs = 0;    // mean length of the tones taken as dashes
    double signGapMs = 0; // mean length of the gaps inside a character
    double letterGapMs = 0;
    double wordGapMs = 0;
    double toneHz = 0;       // from zero crossings inside the tones
    double firstToneMs = -1; // start of the first tone in the recording
    double lastToneEndMs = -1;
    std::vector<Segment> tones;
};

Result decode(const Pcm& pcm, const CodeMap& codes, const Options& options = {});

// Lower case (ASCII and the Latin-1 letters), CR and LF and tabs as blanks,
// runs of blanks as one, no outer blanks: the form in which a decoded text and
// an exercise text are compared.
std::string normalise(const std::string& text);

} // namespace morse
