// morse_decode: prints the text and the timings heard in a recording.
//
//   morse_decode [--table FILE] [--dot-hint MS] [--threshold F]
//                [--expect TEXT | --expect-file FILE] IN.wav
//
// With --expect or --expect-file, the decoded text is compared with the
// expected one (case and runs of blanks and line breaks ignored) and the exit
// status is 1 when they differ. An expected file that is not valid UTF-8 is
// read as Windows-1252. Exit status 2: bad arguments or unreadable file.

#include "morsedecoder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// `ok` reflects the opening alone, so an empty file counts as read and gives an empty string.
std::string readAll(const std::string& path, bool* ok)
{
    std::ifstream in(path, std::ios::binary);
    *ok = bool(in);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool validUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of bytes that must follow, from 0 to 3, and -1 when no
        // sequence can start with it. For C3, c >> 5 is 6, so one byte follows.
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Tests the last byte of the sequence before the loop below reads it; a sequence cut off
        // by the end of the text is refused. An é stored as the single byte E9 asks for two
        // continuation bytes, and ordinary letters after it fail that test, so the file is taken
        // for Windows-1252.
        if (n < 0 || (n > 0 && i + std::size_t(n) >= s.size()))
            return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + std::size_t(k)]) >> 6) != 2)
                return false;
        i += std::size_t(n) + 1;
    }
    return true;
}

// Stops at three bytes, which is enough here: the values come from fromWindows1252() and do not
// exceed FFFD. For example 20AC becomes E2 82 AC.
void appendUtf8(std::string& out, unsigned cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string fromWindows1252(const std::string& s)
{
    // Holds the code points for bytes 80 to 9F, the range where Windows-1252 departs from Latin-1.
    // Outside it the byte value is the code point. FFFD marks bytes without a character.
    static const unsigned high[32] = {
        0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
    };
    std::string out;
    for (char ch : s) {
        // Goes through unsigned char because char may be signed; a negative value would miss the
        // range test below and convert to a huge code point.
        unsigned c = static_cast<unsigned char>(ch);
        appendUtf8(out, c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c);
    }
    return out;
}

// Returns the exit status for bad arguments, so that main can return the call itself.
int usage()
{
    std::fprintf(stderr, "usage: morse_decode [--table FILE] [--dot-hint MS] [--threshold F] "
                         "[--expect TEXT | --expect-file FILE] IN.wav\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    morse::CodeMap codes = morse::internationalCodes();
    morse::Options options;
    std::string input;
    std::string expected;
    bool haveExpected = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option given last, without its value, fails its own branch and falls through to the
        // "--" test, which prints the usage.
        bool hasValue = i + 1 < argc;
        if (a == "--table" && hasValue) {
            bool ok;
            std::string lines = readAll(argv[++i], &ok);
            if (!ok) {
                std::fprintf(stderr, "morse_decode: cannot read %s\n", argv[i]);
                return 2;
            }
            // Added on top of the international codes, so an entry of the file replaces the
            // built-in one with the same signs. Several tables can be given, and the later one
            // wins.
            morse::addCodes(codes, lines);
        } else if (a == "--dot-hint" && hasValue) {
            // Text that is not a number gives 0, which the decoder treats as no hint.
            options.dotHintMs = std::atof(argv[++i]);
        } else if (a == "--threshold" && hasValue) {
            options.threshold = std::atof(argv[++i]);
        } else if (a == "--expect" && hasValue) {
            expected = argv[++i];
            haveExpected = true;
        } else if (a == "--expect-file" && hasValue) {
            bool ok;
            expected = readAll(argv[++i], &ok);
            if (!ok) {
                std::fprintf(stderr, "morse_decode: cannot read %s\n", argv[i]);
                return 2;
            }
            // Text from the command line is not converted; this applies to files alone. Plain
            // ASCII is valid UTF-8 and stays as it is.
            if (!validUtf8(expected))
                expected = fromWindows1252(expected);
            haveExpected = true;
        } else if (a.rfind("--", 0) == 0 || !input.empty()) {
            // Reached by an unknown option, an option lacking its value, or a second input file.
            return usage();
        } else {
            input = a;
        }
    }
    if (input.empty())
        return usage();

    std::string error;
    auto pcm = morse::readWav(input, &error);
    if (!pcm) {
        std::fprintf(stderr, "morse_decode: %s: %s\n", input.c_str(), error.c_str());
        return 2;
    }
    // A recording without tones still gives a result: empty text, and 0 for the timings. The
    // figures are printed before any comparison, so they are there even when the text does not
    // match.
    morse::Result r = morse::decode(*pcm, codes, options);
    std::printf("text: %s\n", r.text.c_str());
    std::printf("codes: %s\n", r.codes.c_str());
    std::printf("tones: %zu\n", r.tones.size());
    std::printf("dot_ms: %.1f\n", r.dotMs);
    std::printf("dash_ms: %.1f\n", r.dashMs);
    std::printf("sign_gap_ms: %.1f\n", r.signGapMs);
    std::printf("letter_gap_ms: %.1f\n", r.letterGapMs);
    std::printf("word_gap_ms: %.1f\n", r.wordGapMs);
    std::printf("tone_hz: %.1f\n", r.toneHz);
    std::printf("first_tone_ms: %.1f\n", r.firstToneMs);
    std::printf("last_tone_end_ms: %.1f\n", r.lastToneEndMs);
    // The first and the last tone show a sound cut at its start or its end.
    std::printf("first_tone_len_ms: %.1f\n", r.tones.empty() ? 0.0 : r.tones.front().lengthMs);
    std::printf("last_tone_len_ms: %.1f\n", r.tones.empty() ? 0.0 : r.tones.back().lengthMs);
    if (!haveExpected)
        return 0;
    // Both texts go through the same function, so differences in case and spacing vanish on both
    // sides. What is printed on a mismatch is this normalised form, not the text as given.
    std::string want = morse::normalise(expected);
    std::string got = morse::normalise(r.text);
    if (want == got) {
        std::printf("match: yes\n");
        return 0;
    }
    std::printf("match: no\nexpected: %s\ndecoded:  %s\n", want.c_str(), got.c_str());
    return 1;
}
