/*
 * Turns a WAV recording into text by measuring how long its tones and silences last. parseWav()
 * mixes the channels down to one row of samples between about -1 and 1; decode() finds the
 * stretches above a threshold, sorts tones into dots and dashes and gaps into three classes, and
 * looks up each group of signs in a CodeMap. The limits come from the recording itself where its
 * lengths fall into clear groups, and from fixed multiples of the dot elsewhere. addCodes()
 * extends the map before decoding, and normalise() prepares texts for comparison afterwards.
 */
#include "morsedecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace morse {

namespace {

std::uint32_t le32(const std::uint8_t* p)
{
    // Built byte by byte, so the result depends neither on the byte order of the machine nor on
    // the alignment of p.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// Callers may pass a null `error` when they do not want the message.
bool fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

double sampleAt(const std::uint8_t* p, int bits, bool isFloat)
{
    switch (bits) {
    case 8:
        // 8-bit samples are unsigned with silence at 128; the wider ones are signed.
        return (double(p[0]) - 128.0) / 128.0;
    case 16:
        return double(std::int16_t(le16(p))) / 32768.0;
    case 24: {
        // The three bytes go into the upper part of the word, so their sign bit becomes the sign
        // bit of the 32-bit value and the 32-bit scale applies. The bytes 00 00 80 give -1.0.
        std::int32_t v = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 |
                                      std::uint32_t(p[2]) << 24);
        return double(v) / 2147483648.0;
    }
    default:
        // What remains is 32 bits, because parseWav() refuses other widths. The bits are copied
        // into the float, since reading them through a cast pointer would break the aliasing
        // rules.
        if (isFloat) {
            float f;
            std::uint32_t u = le32(p);
            std::memcpy(&f, &u, 4);
            return f;
        }
        return double(std::int32_t(le32(p))) / 2147483648.0;
    }
}

// Splits sorted values at their largest ratio between neighbours, when that
// ratio reaches minRatio. Returns the first index of the upper class, or 0
// when the values form one class.
std::size_t splitIndex(const std::vector<double>& sorted, double minRatio)
{
    // For 50, 55, 150, 160 and a minimum of 1.7 the ratios are 1.1, 2.7 and 1.07, so the result is
    // 2. Index 0 is free to mean "one class", because an upper class cannot start there.
    std::size_t best = 0;
    double bestRatio = minRatio;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        // The floor avoids a division by zero when a length is 0.
        double lo = std::max(sorted[i - 1], 1e-9);
        double r = sorted[i] / lo;
        if (r >= bestRatio) {
            bestRatio = r;
            best = i;
        }
    }
    return best;
}

double mean(const std::vector<double>& v)
{
    // An empty class gives 0, which is how a recording without dashes, say, reports its dash
    // length.
    if (v.empty())
        return 0;
    double s = 0;
    for (double x : v)
        s += x;
    return s / double(v.size());
}

} // namespace

std::optional<Pcm> parseWav(const std::vector<std::uint8_t>& bytes, std::string* error)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        fail(error, "not a RIFF/WAVE file");
        return std::nullopt;
    }
    int format = 0, channels = 0, rate = 0, bits = 0, blockAlign = 0;
    bool haveFmt = false;
    std::size_t dataOffset = 0, dataSize = 0;
    bool haveData = false;
    std::size_t pos = 12;
    // Walks the chunks, each with an 8-byte header, and passes over those it does not know. The
    // condition guarantees a whole header, so `left` below cannot go under zero.
    while (pos + 8 <= bytes.size()) {
        const std::uint8_t* h = bytes.data() + pos;
        std::size_t size = le32(h + 4);
        std::size_t body = pos + 8;
        std::size_t left = bytes.size() - body;
        if (std::memcmp(h, "fmt ", 4) == 0) {
            if (size < 16 || left < 16) {
                fail(error, "format chunk too short");
                return std::nullopt;
            }
            const std::uint8_t* f = bytes.data() + body;
            format = le16(f);
            channels = le16(f + 2);
            rate = int(le32(f + 4));
            blockAlign = le16(f + 12);
            bits = le16(f + 14);
            if (format == 0xFFFE && size >= 40 && left >= 40)
                format = le16(f + 24); // sub-format of WAVE_FORMAT_EXTENSIBLE
            haveFmt = true;
        } else if (std::memcmp(h, "data", 4) == 0) {
            dataOffset = body;
            // A recorder stopped the hard way leaves 0 or a size past the end.
            dataSize = (size == 0 || size > left) ? left : size;
            haveData = true;
            // Nothing after the samples is read, so the format chunk has to come before the data
            // chunk.
            break;
        }
        // Chunks start at even offsets: one of 5 bytes is followed by a padding byte that its size
        // does not count.
        pos = body + size + (size & 1);
    }
    if (!haveFmt || !haveData) {
        fail(error, haveFmt ? "no data chunk" : "no format chunk");
        return std::nullopt;
    }
    bool isFloat = format == 3;
    // Format 1 is whole-number PCM and 3 is floating point, which is accepted in 32 bits only.
    if (!(format == 1 || (isFloat && bits == 32))) {
        fail(error, "unsupported sample format " + std::to_string(format));
        return std::nullopt;
    }
    // A frame must have room for one sample of each channel. This keeps the reads inside the frame
    // and also makes blockAlign at least 1, so the division below cannot be by zero.
    if (channels < 1 || rate < 1 || !(bits == 8 || bits == 16 || bits == 24 || bits == 32) ||
        blockAlign < channels * bits / 8) {
        fail(error, "inconsistent format chunk");
        return std::nullopt;
    }
    Pcm pcm;
    pcm.rate = rate;
    // Rounds down, so an incomplete frame at the end is left out.
    std::size_t frames = dataSize / std::size_t(blockAlign);
    pcm.samples.resize(frames);
    int width = bits / 8;
    for (std::size_t i = 0; i < frames; ++i) {
        // Advances by blockAlign and not by the width of the samples, as a frame may carry
        // padding.
        const std::uint8_t* frame = bytes.data() + dataOffset + i * std::size_t(blockAlign);
        double s = 0;
        for (int c = 0; c < channels; ++c)
            s += sampleAt(frame + c * width, bits, isFloat);
        // The average of the channels, so a tone present in one of two channels comes out at half
        // its height. The decoder's threshold follows the peak and adapts to that.
        pcm.samples[i] = float(s / channels);
    }
    return pcm;
}

std::optional<Pcm> readWav(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(error, "cannot open " + path);
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    return parseWav(bytes, error);
}

const CodeMap& internationalCodes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Callers who want to add codes work on a copy.
    static const CodeMap map = [] {
        CodeMap m;
        const char* pairs[][2] = {
            {"A", ".-"},     {"B", "-..."},   {"C", "-.-."},    {"D", "-.."},    {"E", "."},
            {"F", "..-."},   {"G", "--."},    {"H", "...."},    {"I", ".."},     {"J", ".---"},
            {"K", "-.-"},    {"L", ".-.."},   {"M", "--"},      {"N", "-."},     {"O", "---"},
            {"P", ".--."},   {"Q", "--.-"},   {"R", ".-."},     {"S", "..."},    {"T", "-"},
            {"U", "..-"},    {"V", "...-"},   {"W", ".--"},     {"X", "-..-"},   {"Y", "-.--"},
            {"Z", "--.."},   {"0", "-----"},  {"1", ".----"},   {"2", "..---"},  {"3", "...--"},
            {"4", "....-"},  {"5", "....."},  {"6", "-...."},   {"7", "--..."},  {"8", "---.."},
            {"9", "----."},  {".", ".-.-.-"}, {",", "--..--"},  {"?", "..--.."}, {"/", "-..-."},
            {"+", ".-.-."},  {"=", "-...-"},  {"-", "-....-"},  {"(", "-.--."},  {")", "-.--.-"},
            {":", "---..."}, {";", "-.-.-."}, {"\"", ".-..-."}, {"@", ".--.-."}, {"!", "-.-.--"},
            {"'", ".----."}, {"é", "..-.."},  {"è", ".-..-"},   {"à", ".--.-"},  {"ç", "-.-.."},
        };
        // The pairs are written character first, but the map is keyed by the signs, which is the
        // direction decoding needs.
        for (auto& p : pairs)
            m[p[1]] = p[0];
        return m;
    }();
    return map;
}

void addCodes(CodeMap& map, const std::string& lines)
{
    std::size_t start = 0;
    while (start < lines.size()) {
        std::size_t end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        std::string line = lines.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Searches from the end, so the character itself may be a separator: "||.-" gives "|" for
        // ".-".
        std::size_t sep = line.find_last_of("|\t");
        if (sep == std::string::npos || sep == 0 || sep + 1 >= line.size())
            continue;
        std::string car = line.substr(0, sep);
        std::string code = line.substr(sep + 1);
        // Lines whose last field holds anything but dots and dashes are skipped without a message,
        // which lets headings and remarks stand in the table.
        if (code.find_first_not_of(".-") != std::string::npos)
            continue;
        map[code] = car;
    }
}

Result decode(const Pcm& pcm, const CodeMap& codes, const Options& options)
{
    Result result;
    const auto& x = pcm.samples;
    if (x.empty() || pcm.rate <= 0)
        return result;
    const double msPerSample = 1000.0 / pcm.rate;

    // Peak from a high percentile, so one click does not set the scale.
    std::vector<float> mags(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        mags[i] = std::fabs(x[i]);
    // With 48000 samples k is about 47952, so some 47 louder samples can be present without
    // raising the peak. nth_element then puts the right value at k without sorting the rest.
    std::size_t k = std::min(mags.size() - 1, std::size_t(double(mags.size()) * 0.999));
    std::nth_element(mags.begin(), mags.begin() + std::ptrdiff_t(k), mags.end());
    const double peak = mags[k];
    // Below one hundredth of full scale the recording counts as silent. Without this, faint noise
    // would be measured against its own peak and read as tones.
    if (peak < 0.01)
        return result;
    const float thr = float(options.threshold * peak);
    // A tone passes through zero twice in each cycle, so even a steady one dips below the
    // threshold all the time; mergeMs has to be longer than those dips and shorter than the gap
    // between signs. The minimum is 1 because neighbouring samples are 1 apart, and 0 would split
    // a run at each sample.
    const std::size_t merge = std::max<std::size_t>(1, std::size_t(options.mergeMs / msPerSample));

    // Runs of samples above the threshold, with short dips bridged.
    std::vector<std::pair<std::size_t, std::size_t>> runs; // first, last sample above
    bool inRun = false;
    std::size_t first = 0, last = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) <= thr)
            continue;
        // A run is closed when the next loud sample comes too late, but it ends at the last loud
        // one, so the silence is not counted as tone. The final run has no such successor and is
        // added after the loop.
        if (inRun && i - last > merge) {
            runs.emplace_back(first, last);
            inRun = false;
        }
        if (!inRun) {
            first = i;
            inRun = true;
        }
        last = i;
    }
    if (inRun)
        runs.emplace_back(first, last);

    std::size_t crossings = 0;
    double toneSamples = 0;
    for (auto [a, b] : runs) {
        double len = double(b - a + 1) * msPerSample;
        // Short clicks are dropped here, before the gaps are measured, so the silences on both
        // sides of a click join into one gap.
        if (len < options.minToneMs)
            continue;
        result.tones.push_back({double(a) * msPerSample, len});
        for (std::size_t i = a + 1; i <= b; ++i)
            if ((x[i - 1] < 0) != (x[i] < 0))
                ++crossings;
        // One less than the number of samples, to match the pairs of neighbours compared above.
        toneSamples += double(b - a);
    }
    if (result.tones.empty())
        return result;
    result.firstToneMs = result.tones.front().startMs;
    result.lastToneEndMs = result.tones.back().startMs + result.tones.back().lengthMs;
    // Two changes of sign make one cycle: 1200 of them in one second of tone give 600 Hz. Tones of
    // a single sample leave toneSamples at 0 and the frequency is not computed.
    if (toneSamples > 0)
        result.toneHz = double(crossings) / 2.0 / (toneSamples / pcm.rate);

    // Dots and dashes.
    std::vector<double> lengths;
    for (const Segment& s : result.tones)
        lengths.push_back(s.lengthMs);
    std::vector<double> sorted = lengths;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> gaps;
    for (std::size_t i = 1; i < result.tones.size(); ++i) {
        const Segment& p = result.tones[i - 1];
        // gaps[i] lies between tone i and tone i + 1, so there is one gap fewer than there are
        // tones.
        gaps.push_back(result.tones[i].startMs - (p.startMs + p.lengthMs));
    }
    std::size_t split = splitIndex(sorted, 1.7);
    double dashFrom; // a tone at least this long is a dash
    if (split > 0) {
        // The geometric mean lies at an equal ratio from both classes: dots of 60 ms and dashes of
        // 180 ms give a limit of about 104 ms.
        dashFrom = std::sqrt(sorted[split - 1] * sorted[split]);
    } else if (options.dotHintMs > 0) {
        // Halfway between a dot and a dash of three dots. The hint counts only when the lengths
        // form one class; a clear split in the recording goes before it.
        dashFrom = 2.0 * options.dotHintMs;
    } else {
        // One kind of tone: dashes when they are much longer than the shortest
        // gap, which is at least one dot ("0" is five dashes, "eee" three dots).
        // "ttt" and "iii" have the same rhythm; without a hint they read as dots.
        double shortestGap = gaps.empty() ? 0 : *std::min_element(gaps.begin(), gaps.end());
        bool dashes = shortestGap > 0 && sorted.front() >= 2.0 * shortestGap;
        // A limit of 0 makes each tone a dash, and one above the longest makes each a dot. Five
        // tones of 180 ms with gaps of 60 ms pass the test, since 180 is at least 120, and read as
        // "0".
        dashFrom = dashes ? 0.0 : sorted.back() * 2.0 + 1.0;
    }
    std::vector<double> dots, dashes;
    for (double l : lengths)
        (l < dashFrom ? dots : dashes).push_back(l);
    result.dotMs = mean(dots);
    result.dashMs = mean(dashes);
    // The dot is the measure for the gaps. When there are dashes alone, a third of their mean
    // takes its place.
    const double unit = dots.empty() ? result.dashMs / 3.0 : result.dotMs;

    // Gaps: inside a character below two dots; letter or word above.
    std::vector<double> longGaps;
    for (double g : gaps)
        if (g >= 2.0 * unit)
            longGaps.push_back(g);
    std::sort(longGaps.begin(), longGaps.end());
    // Halfway between the usual 3 dots between letters and 7 between words, used when the long
    // gaps show no clear split.
    double wordFrom = 5.0 * unit;
    // Gaps of 180 and 420 ms have a ratio of 2.3, so the limit becomes about 275 ms. Taking it
    // from the recording keeps letters apart from words when the spacing is stretched but the
    // signs are not.
    if (std::size_t s = splitIndex(longGaps, 1.6); s > 0)
        wordFrom = std::sqrt(longGaps[s - 1] * longGaps[s]);
    std::vector<double> signGaps, letterGaps, wordGaps;

    std::string code;
    auto flush = [&] {
        if (code.empty())
            return;
        auto it = codes.find(code);
        // A group the map does not know is kept in brackets, such as "[......-]", so that it shows
        // in the text instead of vanishing.
        result.text += it != codes.end() ? it->second : "[" + code + "]";
        code.clear();
    };
    for (std::size_t i = 0; i < result.tones.size(); ++i) {
        bool dash = result.tones[i].lengthMs >= dashFrom;
        code += dash ? '-' : '.';
        result.codes += dash ? '-' : '.';
        // No gap follows the last tone, and gaps[i] would be out of range.
        if (i + 1 == result.tones.size())
            break;
        double g = gaps[i];
        if (g < 2.0 * unit) {
            signGaps.push_back(g);
        } else if (g < wordFrom) {
            letterGaps.push_back(g);
            flush();
            result.codes += ' ';
        } else {
            wordGaps.push_back(g);
            // The character has to be written before the space, or the space would land in front
            // of it.
            flush();
            result.text += ' ';
            result.codes += " / ";
        }
    }
    // The last character has no gap after it to end it.
    flush();
    result.signGapMs = mean(signGaps);
    result.letterGapMs = mean(letterGaps);
    result.wordGapMs = mean(wordGaps);
    return result;
}

std::string normalise(const std::string& text)
{
    std::string out;
    bool blank = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Remembers the blank without writing it. At the start `out` is empty, so leading
            // blanks disappear, and trailing ones do too, because a space is written only when
            // another character follows.
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        if (c >= 'A' && c <= 'Z') {
            // Handles ASCII alone and does not depend on the locale; the accented capitals that
            // start with C3 are treated below.
            out += char(c + 32);
        } else if (c == 0xC3 && i + 1 < text.size()) {
            // Latin-1 capitals À..Þ (not ×) are U+00C0..U+00DE: C3 80..9E.
            unsigned char d = static_cast<unsigned char>(text[++i]);
            // In this block the small letter lies 0x20 above its capital: É, C3 89, becomes é, C3
            // A9. The second byte is consumed here together with the first, so it is not looked at
            // again on its own.
            if (d >= 0x80 && d <= 0x9E && d != 0x97)
                d = static_cast<unsigned char>(d + 0x20);
            out += char(c);
            out += char(d);
        } else {
            out += char(c);
        }
    }
    return out;
}

} // namespace morse
