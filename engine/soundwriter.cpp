#include "engine/soundwriter.h"

#include "engine/safefile.h"
#include "engine/sndfileapi.h"
#include "engine/upsampler.h"
#include "engine/wavfile.h"

#include <algorithm>
#include <cstdio>

#include <vector>

namespace {

// The largest data length a wave file's 32-bit sizes can state.
constexpr qint64 kMaxWavDataBytes = qint64(0xffffffffu) - 36;
// Small enough to stay in the cache between the copy and the write.
constexpr qint64 kChunkBytes = 128 * 1024;

// The samples go to the file as they come, gathered into large writes; the
// header is first, since the length is known before the first sample.
class OriginalWavWriter : public SoundSink
{
public:
    explicit OriginalWavWriter(const QString& target) : m_file(target)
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
    QString error() const override { return m_file.error(); }
    int systemError() const override { return m_file.systemError(); }

private:
    bool flush()
    {
        const bool ok = m_file.write(m_buffer.constData(), m_buffer.size());
        m_buffer.resize(0); // keeps the block: clear() would free it at every write
        return ok;
    }

    SafeFile m_file;
    QByteArray m_buffer;
    qint64 m_expected = 0;
    qint64 m_written = 0;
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

int sndfileFormat(const SoundFormat& f)
{
    switch (f.kind) {
    case SoundFormat::Kind::Wav:
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SoundFormat::Kind::Flac:
        return SF_FORMAT_FLAC | (f.high ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_S8);
    case SoundFormat::Kind::Vorbis:
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundFormat::Kind::Opus:
        return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case SoundFormat::Kind::Mp3:
        break;
    }
    return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
}

// Every other format. At 8000 per second the samples go over unchanged as
// 16-bit values; at 48 000 they are upsampled as floats.
class SndfileWriter : public SoundSink
{
public:
    SndfileWriter(const QString& target, const SoundFormat& format, const SoundTags& tags)
        : m_file(target), m_format(format), m_tags(tags)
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
        info.format = sndfileFormat(m_format);
        m_io = {fileLength, fileSeek, fileRead, fileWrite, fileTell};
        m_sound = m_api->open_virtual(&m_io, SFM_WRITE, &info, &m_file);
        if (!m_sound)
            return encoderFailed(nullptr);
        m_api->command(m_sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);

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
    QString error() const override { return m_file.error(); }
    int systemError() const override { return m_file.systemError(); }

private:
    static constexpr qint64 kChunkSamples = 64 * 1024;

    bool writeAsIs(const uchar* in, qint64 n)
    {
        m_shorts.resize(size_t(n));
        for (qint64 i = 0; i < n; ++i)
            m_shorts[size_t(i)] = short((int(in[i]) - wav::kSilence) * 256);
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
        m_file.fail(QStringLiteral("Impossible d'encoder le son du fichier %1 : l'encodeur "
                                   "l'a refusé.")
                        .arg(m_file.target()));
        return false;
    }

    SafeFile m_file;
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
        return std::make_unique<OriginalWavWriter>(target);
    return std::make_unique<SndfileWriter>(target, format, tags);
}
