#include "engine/soundwriter.h"

#include "engine/safefile.h"
#include "engine/sndfileapi.h"
#include "engine/upsampler.h"
#include "engine/wavfile.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstdio>

#include <vector>

namespace {

// The largest data length a wave file's 32-bit sizes can state.
constexpr qint64 kMaxWavDataBytes = qint64(0xffffffffu) - 36;
// Small enough to stay in the cache between the copy and the write.
constexpr qint64 kChunkBytes = 128 * 1024;

// A sink that writes one file through a SafeFile, and says its failure.
class FileSink : public SoundSink
{
public:
    // A durable file is synced, with its folder, before it replaces another.
    FileSink(const QString& target, bool durable) : m_file(target) { m_file.setDurable(durable); }
    QString error() const override { return m_file.error(); }
    int systemError() const override { return m_file.systemError(); }

protected:
    // A file error already said is kept; otherwise the encoder's refusal.
    bool failed()
    {
        m_file.fail(QStringLiteral("Impossible d'encoder le son du fichier %1 : l'encodeur "
                                   "l'a refusé.")
                        .arg(m_file.target()));
        return false;
    }

    SafeFile m_file;
};

// The samples go to the file as they come, gathered into large writes; the
// header is first, since the length is known before the first sample.
class OriginalWavWriter : public FileSink
{
public:
    OriginalWavWriter(const QString& target, bool durable) : FileSink(target, durable)
    {
        m_buffer.reserve(kChunkBytes);
    }

    bool begin(qint64 samples) override
    {
        if (samples > kMaxWavDataBytes) {
            m_file.fail(soundTooLongMessage(m_file.target()));
            return false;
        }
        m_expected = samples;
        if (!m_file.open())
            return false;
        m_buffer.append(wavHeader(quint32(samples)));
        return true;
    }
    // Every write but the last is a whole number of blocks at a multiple of
    // the block size: a write that starts inside a page (after the 44-byte
    // header) makes the kernel's copy several times slower.
    bool write(const char* samples, qint64 count) override
    {
        m_written += count;
        while (count > 0) {
            if (m_buffer.isEmpty() && count >= kChunkBytes) {
                const qint64 whole = count - count % kChunkBytes;
                if (!m_file.write(samples, whole))
                    return false;
                samples += whole;
                count -= whole;
                continue;
            }
            const qint64 n = std::min(count, kChunkBytes - m_buffer.size());
            m_buffer.append(samples, n);
            samples += n;
            count -= n;
            if (m_buffer.size() == kChunkBytes && !flush())
                return false;
        }
        return true;
    }
    bool finish() override
    {
        if (m_written != m_expected)
            m_file.fail(QStringLiteral("Le son du fichier %1 n'a pas la longueur prévue.")
                            .arg(m_file.target()));
        return flush() && m_file.commit();
    }

private:
    bool flush()
    {
        const bool ok = m_file.write(m_buffer.constData(), m_buffer.size());
        m_buffer.resize(0); // keeps the block: clear() would free it at every write
        return ok;
    }

    QByteArray m_buffer;
    qint64 m_expected = 0;
    qint64 m_written = 0;
};

// A synthesis sample as a 16-bit one.
short toShort(uchar sample)
{
    return short((int(sample) - wav::kSilence) * 256);
}

// MP3 through LAME: variable rate at its lowest quality, at most 16 kbit/s
// (about 14 on a lesson: a tone and its gaps come through as from the wave),
// and encoder quality 7 of 0 to 9, a fraction of the time of LAME's default
// 3 for the same copy. A constant 16 kbit/s at 8000 samples per second has
// no room for the frame that tells players the encoder's delay.
class LameWriter : public FileSink
{
public:
    LameWriter(const QString& target, bool durable, const SoundTags& tags)
        : FileSink(target, durable), m_tags(tags)
    {
    }
    ~LameWriter() override
    {
        if (m_lame)
            m_api->close(m_lame);
    }

    bool begin(qint64) override
    {
        QString missing;
        m_api = lameApi(&missing);
        if (!m_api) {
            m_file.fail(missing);
            return false;
        }
        if (!m_file.open())
            return false;
        m_lame = m_api->init();
        if (!m_lame)
            return failed();
        m_api->set_in_samplerate(m_lame, wav::kRate);
        m_api->set_out_samplerate(m_lame, wav::kRate);
        m_api->set_num_channels(m_lame, 1);
        m_api->set_mode(m_lame, LameApi::kMono);
        m_api->set_VBR(m_lame, LameApi::kVbrMtrh);
        m_api->set_VBR_q(m_lame, 9);
        m_api->set_VBR_max_bitrate_kbps(m_lame, kMaxKbps);
        m_api->set_quality(m_lame, kQuality);
        m_api->set_write_id3tag_automatic(m_lame, 0);
        // The frame that gives players the length and the encoder's delay
        // is written last, over its place at the start: not on a pipe.
        m_lameTag = !m_file.writesInPlace();
        m_api->set_bWriteVbrTag(m_lame, m_lameTag ? 1 : 0);
        m_api->id3tag_init(m_lame);
        m_api->id3tag_v2_only(m_lame); // version 1 holds only 30 Latin-1 characters
        setTag("TIT2", m_tags.title);
        setTag("TPE1", m_tags.artist);
        if (m_api->init_params(m_lame) < 0)
            return failed();
        std::vector<unsigned char> tag(m_api->get_id3v2_tag(m_lame, nullptr, 0));
        if (!tag.empty()) {
            m_api->get_id3v2_tag(m_lame, tag.data(), tag.size());
            if (!m_file.write(reinterpret_cast<const char*>(tag.data()), qint64(tag.size())))
                return false;
        }
        m_audioStart = m_file.position();
        return true;
    }
    bool write(const char* samples, qint64 count) override
    {
        const auto* in = reinterpret_cast<const uchar*>(samples);
        while (count > 0) {
            const int n = int(std::min<qint64>(count, kChunkSamples));
            m_shorts.resize(size_t(n));
            for (int i = 0; i < n; ++i)
                m_shorts[size_t(i)] = toShort(in[i]);
            m_out.resize(size_t(n) * 5 / 4 + 7200); // LAME's own bound
            const int bytes = m_api->encode_buffer(m_lame, m_shorts.data(), nullptr, n,
                                                   m_out.data(), int(m_out.size()));
            if (bytes < 0)
                return failed();
            if (!m_file.write(reinterpret_cast<const char*>(m_out.data()), bytes))
                return false;
            in += n;
            count -= n;
        }
        return true;
    }
    bool finish() override
    {
        m_out.resize(7200);
        const int bytes = m_api->encode_flush(m_lame, m_out.data(), int(m_out.size()));
        if (bytes < 0)
            return failed();
        if (!m_file.write(reinterpret_cast<const char*>(m_out.data()), bytes))
            return false;
        if (m_lameTag) {
            m_out.resize(m_api->get_lametag_frame(m_lame, nullptr, 0));
            const size_t n = m_api->get_lametag_frame(m_lame, m_out.data(), m_out.size());
            if (n > 0 && !(m_file.seek(m_audioStart) &&
                           m_file.write(reinterpret_cast<const char*>(m_out.data()), qint64(n))))
                return false;
        }
        return m_file.commit();
    }

private:
    static constexpr int kMaxKbps = 16;
    static constexpr int kQuality = 7;
    static constexpr qint64 kChunkSamples = 8192;

    // ID3v2 text frames in UTF-16, so that accents survive.
    void setTag(const char* frame, const QString& text)
    {
        std::vector<unsigned short> utf16{0xFEFF};
        for (QChar c : text)
            utf16.push_back(c.unicode());
        utf16.push_back(0);
        m_api->id3tag_set_textinfo_utf16(m_lame, frame, utf16.data());
    }
    SoundTags m_tags;
    const LameApi* m_api = nullptr;
    LameApi::Handle m_lame = nullptr;
    bool m_lameTag = false;
    qint64 m_audioStart = 0;
    std::vector<short> m_shorts;
    std::vector<unsigned char> m_out;
};

// Opus in Ogg through libopus: libsndfile leaves the encoder at complexity
// 10, three to ten times slower for the same copy. The CELT coder alone
// (restricted low delay) at complexity 0 and 12 kbit/s is the fastest, and
// a tone comes through it as from the wave.
class OpusWriter : public FileSink
{
public:
    OpusWriter(const QString& target, bool durable, const SoundTags& tags)
        : FileSink(target, durable), m_tags(tags)
    {
    }
    ~OpusWriter() override
    {
        if (m_encoder)
            m_api->encoder_destroy(m_encoder);
        if (m_streamOpen)
            m_api->stream_clear(&m_stream);
    }

    bool begin(qint64 samples) override
    {
        m_total = samples;
        QString missing;
        m_api = opusApi(&missing);
        if (!m_api) {
            m_file.fail(missing);
            return false;
        }
        if (!m_file.open())
            return false;
        int status = 0;
        m_encoder = m_api->encoder_create(wav::kRate, 1, OPUS_APPLICATION_RESTRICTED_LOWDELAY,
                                          &status);
        if (!m_encoder || status != OPUS_OK)
            return failed();
        m_api->encoder_ctl(m_encoder, OPUS_SET_COMPLEXITY(0));
        m_api->encoder_ctl(m_encoder, OPUS_SET_BITRATE(12000));
        opus_int32 lookahead = 0;
        m_api->encoder_ctl(m_encoder, OPUS_GET_LOOKAHEAD(&lookahead));
        m_preSkip = int(lookahead) * kGranuleScale;
        m_lookahead = lookahead;
        if (m_api->stream_init(&m_stream, int(QRandomGenerator::global()->generate() >> 1)) != 0)
            return failed();
        m_streamOpen = true;
        return header(headPacket(), true) && header(tagsPacket(), false) && flushPages();
    }
    bool write(const char* samples, qint64 count) override
    {
        const auto* in = reinterpret_cast<const uchar*>(samples);
        for (qint64 i = 0; i < count; ++i) {
            m_frame[m_filled++] = toShort(in[i]);
            if (m_filled == kFrame && !encodeFrame(false))
                return false;
        }
        return true;
    }
    bool finish() override
    {
        // Silence to the end of the last frame and over the encoder's delay.
        // At least one packet, which ends the stream.
        const qint64 needed = m_total + m_lookahead;
        do {
            std::fill(m_frame.begin() + m_filled, m_frame.end(), short(0));
            if (!encodeFrame(m_fed + kFrame >= needed))
                return false;
        } while (m_fed < needed);
        return flushPages() && m_file.commit();
    }

private:
    static constexpr int kFrame = wav::kRate / 50; // 20 ms
    static constexpr int kGranuleScale = 48000 / wav::kRate;

    QByteArray headPacket() const
    {
        QByteArray p("OpusHead");
        p.append(char(1)); // version
        p.append(char(1)); // channels
        appendLe(p, quint32(m_preSkip), 2);
        appendLe(p, quint32(wav::kRate), 4); // the rate of the source
        appendLe(p, 0, 2);                   // gain
        p.append(char(0));                   // mapping family: mono or stereo
        return p;
    }
    QByteArray tagsPacket() const
    {
        QByteArray p("OpusTags");
        const QByteArray vendor("Tavelin");
        appendLe(p, quint32(vendor.size()), 4);
        p.append(vendor);
        const QByteArray comments[] = {"TITLE=" + m_tags.title.toUtf8(),
                                       "ARTIST=" + m_tags.artist.toUtf8()};
        appendLe(p, quint32(std::size(comments)), 4);
        for (const QByteArray& c : comments) {
            appendLe(p, quint32(c.size()), 4);
            p.append(c);
        }
        return p;
    }
    static void appendLe(QByteArray& out, quint32 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i, value >>= 8)
            out.append(char(value & 0xff));
    }
    bool header(QByteArray packet, bool first)
    {
        ogg_packet p{};
        p.packet = reinterpret_cast<unsigned char*>(packet.data());
        p.bytes = long(packet.size());
        p.b_o_s = first ? 1 : 0;
        p.packetno = m_packetNo++;
        return m_api->stream_packetin(&m_stream, &p) == 0 || failed();
    }
    bool encodeFrame(bool last)
    {
        unsigned char out[1500];
        const opus_int32 bytes = m_api->encode(m_encoder, m_frame.data(), kFrame, out, sizeof out);
        if (bytes < 0)
            return failed();
        m_fed += kFrame;
        m_filled = 0;
        ogg_packet p{};
        p.packet = out;
        p.bytes = long(bytes);
        p.e_o_s = last ? 1 : 0;
        // What a decoder has made so far, at 48 kHz; the last packet's
        // position cuts the sound to its true length after the delay.
        p.granulepos = last ? m_preSkip + m_total * kGranuleScale : m_fed * kGranuleScale;
        p.packetno = m_packetNo++;
        if (m_api->stream_packetin(&m_stream, &p) != 0)
            return failed();
        ogg_page page;
        while (m_api->stream_pageout(&m_stream, &page) != 0)
            if (!writePage(page))
                return false;
        return true;
    }
    bool flushPages()
    {
        ogg_page page;
        while (m_api->stream_flush(&m_stream, &page) != 0)
            if (!writePage(page))
                return false;
        return true;
    }
    bool writePage(const ogg_page& page)
    {
        return m_file.write(reinterpret_cast<const char*>(page.header), page.header_len) &&
               m_file.write(reinterpret_cast<const char*>(page.body), page.body_len);
    }
    SoundTags m_tags;
    const OpusApi* m_api = nullptr;
    OpusEncoder* m_encoder = nullptr;
    ogg_stream_state m_stream{};
    bool m_streamOpen = false;
    qint64 m_total = 0;
    qint64 m_lookahead = 0;
    int m_preSkip = 0;
    std::array<short, kFrame> m_frame{};
    int m_filled = 0;
    qint64 m_fed = 0;
    ogg_int64_t m_packetNo = 0;
};

// libsndfile writes through the SafeFile.
sf_count_t fileLength(void* file)
{
    return static_cast<SafeFile*>(file)->size();
}
sf_count_t fileSeek(sf_count_t offset, int whence, void* user)
{
    auto* file = static_cast<SafeFile*>(user);
    const qint64 base = whence == SEEK_CUR ? file->position() : whence == SEEK_END ? file->size() : 0;
    return file->seek(base + offset) ? base + offset : -1;
}
sf_count_t fileRead(void* data, sf_count_t count, void* file)
{
    return std::max<qint64>(static_cast<SafeFile*>(file)->read(static_cast<char*>(data), count), 0);
}
sf_count_t fileWrite(const void* data, sf_count_t count, void* file)
{
    return static_cast<SafeFile*>(file)->write(static_cast<const char*>(data), count) ? count : 0;
}
sf_count_t fileTell(void* file)
{
    return static_cast<SafeFile*>(file)->position();
}

// Every other format. At 8000 per second the samples go over unchanged as
// 16-bit values; at 48 000 they are upsampled as floats.
class SndfileWriter : public FileSink
{
public:
    SndfileWriter(const QString& target, const SoundFormat& format, const SoundTags& tags)
        : FileSink(target, format.durable), m_format(format), m_tags(tags)
    {
    }
    ~SndfileWriter() override
    {
        if (m_sound)
            m_api->close(m_sound);
    }

    bool begin(qint64 samples) override
    {
        const qint64 bytes = samples * Upsampler6::kFactor * 2;
        if (m_format.kind == SoundFormat::Kind::Wav && bytes > kMaxWavDataBytes) {
            m_file.fail(soundTooLongMessage(m_file.target()));
            return false;
        }
        QString missing;
        m_api = sndfileApi(&missing);
        if (!m_api) {
            m_file.fail(missing);
            return false;
        }
        if (!m_file.open())
            return false;
        SF_INFO info{};
        info.samplerate = m_format.sampleRate();
        info.channels = 1;
        info.format = m_format.sndfileFormat();
        m_io = {fileLength, fileSeek, fileRead, fileWrite, fileTell};
        m_sound = m_api->open_virtual(&m_io, SFM_WRITE, &info, &m_file);
        if (!m_sound)
            return encoderFailed(nullptr);
        m_api->command(m_sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        if (m_format.kind == SoundFormat::Kind::Vorbis) {
            // Vorbis quality 0, its lowest: a tone and its gaps need no more.
            double level = 1.0;
            m_api->command(m_sound, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
        }

        m_api->set_string(m_sound, SF_STR_TITLE, m_tags.title.toUtf8().constData());
        m_api->set_string(m_sound, SF_STR_ARTIST, m_tags.artist.toUtf8().constData());
        return true;
    }
    bool write(const char* samples, qint64 count) override
    {
        const auto* in = reinterpret_cast<const uchar*>(samples);
        while (count > 0) {
            const qint64 n = std::min<qint64>(count, kChunkSamples);
            if (!(m_format.high ? writeUpsampled(in, n) : writeAsIs(in, n)))
                return false;
            in += n;
            count -= n;
        }
        return true;
    }
    bool finish() override
    {
        if (m_format.high) {
            m_upsampled.clear();
            m_upsampler.finish(m_upsampled);
            if (!writeFloats())
                return false;
        }
        const int status = m_api->close(m_sound);
        m_sound = nullptr;
        if (status != 0)
            return encoderFailed(nullptr);
        return m_file.commit();
    }

private:
    // libvorbis moves its whole analysis buffer at every call: small calls
    // keep that buffer, and the copy, small.
    static constexpr qint64 kChunkSamples = 1024;

    bool writeAsIs(const uchar* in, qint64 n)
    {
        m_shorts.resize(size_t(n));
        for (qint64 i = 0; i < n; ++i)
            m_shorts[size_t(i)] = toShort(in[i]);
        if (m_api->writef_short(m_sound, m_shorts.data(), n) != n)
            return encoderFailed(m_sound);
        return true;
    }
    bool writeUpsampled(const uchar* in, qint64 n)
    {
        m_floats.resize(size_t(n));
        for (qint64 i = 0; i < n; ++i)
            m_floats[size_t(i)] = float(int(in[i]) - wav::kSilence) / 128.0f;
        m_upsampled.clear();
        m_upsampler.push(m_floats.data(), m_floats.size(), m_upsampled);
        return writeFloats();
    }
    bool writeFloats()
    {
        const auto n = sf_count_t(m_upsampled.size());
        if (m_api->writef_float(m_sound, m_upsampled.data(), n) != n)
            return encoderFailed(m_sound);
        return true;
    }
    // A file error already said is kept; otherwise the encoder's own reason.
    bool encoderFailed(SNDFILE* sound)
    {
        std::fprintf(stderr, "libsndfile : %s\n", m_api->strerror(sound));
        return failed();
    }

    SoundFormat m_format;
    SoundTags m_tags;
    SF_VIRTUAL_IO m_io{};
    const SndfileApi* m_api = nullptr;
    SNDFILE* m_sound = nullptr;
    Upsampler6 m_upsampler;
    std::vector<short> m_shorts;
    std::vector<float> m_floats;
    std::vector<float> m_upsampled;
};

} // namespace

QString soundTooLongMessage(const QString& target)
{
    return QStringLiteral("Le son du fichier %1 serait trop long (plus de 4 Go) : "
                          "raccourcissez le texte ou les espaces.")
        .arg(target);
}

std::unique_ptr<SoundSink> makeSoundWriter(const QString& target, const SoundFormat& format,
                                           const SoundTags& tags)
{
    if (format.isOriginalWav())
        return std::make_unique<OriginalWavWriter>(target, format.durable);
    if (format.kind == SoundFormat::Kind::Mp3 && !format.high)
        return std::make_unique<LameWriter>(target, format.durable, tags);
    if (format.kind == SoundFormat::Kind::Opus && !format.high)
        return std::make_unique<OpusWriter>(target, format.durable, tags);
    return std::make_unique<SndfileWriter>(target, format, tags);
}
