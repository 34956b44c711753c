/*
 * Exports short Morse texts to real files, reads them back with libsndfile and decodes the audio
 * to text again, so the whole path from text to file is checked by its result. Other tests look at
 * one stage each: the block writer, the title, the choice of format by extension and the change of
 * rate. All the files go to one temporary folder, and a test removes its file at the end.
 * Cancelling is checked by what remains in that folder.
 */
#include "engine/codetable.h"
#include "engine/morsetiming.h"
#include "engine/soundexport.h"
#include "engine/soundwriter.h"
#include "engine/wavfile.h"
#include "engine/upsampler.h"

#include "e2e/morsedecoder.h"
#include "support/shippedtable.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

namespace {

SoundRequest request(const QString& text, const QString& file)
{
    SoundRequest r;
    r.exerciseText = text;
    // The sound then carries the exercise text alone, which is what the decoded text is compared
    // with.
    r.debfin = false;
    TimingInputs in;
    in.vitesse = "20";
    r.timing = *calcConfig(in, shippedCodeTable()).timing;
    r.soundFile = file;
    return r;
}

struct ReadBack
{
    SF_INFO info{};
    QString title;
    QString artist;
    morse::Pcm pcm;
};

// Gives nothing when libsndfile cannot open the file. Otherwise it reads the title, the artist and
// all the samples, keeping only the first channel.
std::optional<ReadBack> readBack(const QString& path)
{
    ReadBack r;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_READ, &r.info);
    if (!f)
        return std::nullopt;
    // A missing tag comes back from libsndfile as a null pointer, which fromUtf8 turns into an
    // empty string.
    auto tag = [f](int id) { return QString::fromUtf8(sf_get_string(f, id)); };
    r.title = tag(SF_STR_TITLE);
    r.artist = tag(SF_STR_ARTIST);
    r.pcm.rate = r.info.samplerate;
    std::vector<float> buffer(size_t(r.info.channels) * 4096);
    sf_count_t n;
    // sf_readf_float counts in frames, not in single values, so the buffer holds 4096 times the
    // number of channels, and frame i begins at i times that number. It returns 0 at the end of
    // the file.
    while ((n = sf_readf_float(f, buffer.data(), 4096)) > 0)
        for (sf_count_t i = 0; i < n; ++i)
            r.pcm.samples.push_back(buffer[size_t(i * r.info.channels)]);
    sf_close(f);
    return r;
}

// Whatever is in dir besides the names given.
QStringList strays(const QDir& dir, const QStringList& expected)
{
    // Hidden files count too, since a temporary file left behind may have a name that begins with
    // a dot.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : expected)
        names.removeAll(e);
    return names;
}

} // namespace

class TestSoundExport : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void formatsDecodeToTheirText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("tagged");
        // Every format of the registry, at each of its qualities; only the
        // original wave carries no tags.
        for (const SoundFormatRow& f : soundFormats()) {
            const QString ext = QString::fromLatin1(f.extension);
            QTest::newRow(f.extension) << "a." + ext << "" << 8000 << (f.kind != SoundFormat::Kind::Wav);
            // A format with two qualities gets a second row at 48000 Hz. That row is tagged even
            // for wave files, unlike the 8000 Hz one.
            if (f.twoQualities)
                QTest::newRow(qPrintable(ext + " 48k16")) << "b." + ext << "48k16" << 48000 << true;
        }
    }
    void formatsDecodeToTheirText()
    {
        QFETCH(QString, name);
        QFETCH(QString, quality);
        QFETCH(int, rate);
        QFETCH(bool, tagged);
        const QString text = QStringLiteral("cq de f5abc 73");
        const QString path = m_dir.filePath(name);
        QString error;
        // No quality and an empty quality are different arguments: the empty text of the row is
        // turned into nullopt, which asks for the default.
        const auto format = soundFormatFor(
            path, quality.isEmpty() ? std::nullopt : std::optional<QString>(quality), &error);
        QVERIFY2(format, qPrintable(error));
        const engine::ExportResult res = exportSound(request(text, path), shippedCodeTable(), *format);
        QVERIFY2(res.sound.ok, qPrintable(res.sound.error));

        const auto back = readBack(path);
        QVERIFY2(back, sf_strerror(nullptr));
        QCOMPARE(back->info.channels, 1);
        QCOMPARE(back->info.samplerate, rate);
        // Lossy coders may pad a little; the length stays that of the sound.
        const double expected = double(res.sound.dataLength) * rate / 8000;
        QVERIFY2(std::abs(double(back->info.frames) - expected) <= rate / 50.0,
                 qPrintable(QStringLiteral("%1 frames, %2 expected").arg(back->info.frames).arg(expected)));
        if (tagged) {
            QCOMPARE(back->title, text);
            QCOMPARE(back->artist, QStringLiteral("Tavelin"));
        }
        const morse::Result decoded = morse::decode(back->pcm, morse::internationalCodes());
        QCOMPARE(QString::fromStdString(morse::normalise(decoded.text)), text);
        // The export must leave its target and no working file beside it.
        QVERIFY(strays(m_dir.path(), {name}).isEmpty());
        QFile::remove(path);
    }

    // The original wave writer gathers the samples into aligned blocks: the
    // file is the header then every sample in order, whatever the sizes of
    // the writes that bring them.
    void originalWavKeepsEverySampleInOrder_data()
    {
        QTest::addColumn<QList<int>>("writes");
        QTest::newRow("one sample") << QList<int>{1};
        QTest::newRow("synthesis blocks") << QList<int>{65536, 65536, 65536, 65536, 1000};
        QTest::newRow("exactly one block") << QList<int>{131072};
        // 131028 and the 44 bytes of the header make exactly 131072, so the first write ends on a
        // block boundary and the next one begins on it.
        QTest::newRow("block less header") << QList<int>{131028, 44, 131072};
        QTest::newRow("large then small") << QList<int>{400000, 3, 131071, 2, 262144};
        // Parentheses matter: this is 3000 writes of 97 bytes, while braces would make a list of
        // two numbers. The 291000 bytes cross two block boundaries without any single write being
        // large.
        QTest::newRow("many small") << QList<int>(3000, 97);
    }
    void originalWavKeepsEverySampleInOrder()
    {
        QFETCH(QList<int>, writes);
        // The bytes follow a pattern that a lost or swapped block would break. Multiples of 7
        // alone repeat every 256 bytes, so the second term shifts them every 251: the byte at 0 is
        // 0, but the one at 131072 is 10, from 522 modulo 256.
        QByteArray samples;
        for (int n : writes)
            for (int i = 0; i < n; ++i)
                samples.append(char((samples.size() * 7 + samples.size() / 251) & 0xff));
        const QString path = m_dir.filePath("blocks.wav");
        {
            const auto writer = makeSoundWriter(path, SoundFormat());
            // The total is announced before the first sample, as the header at the front of the
            // file states the length.
            QVERIFY(writer->begin(samples.size()));
            qsizetype at = 0;
            for (int n : writes) {
                QVERIFY(writer->write(samples.constData() + at, n));
                at += n;
            }
            // The file is read only after finish, which must bring out the samples still waiting
            // for a full block.
            QVERIFY2(writer->finish(), qPrintable(writer->error()));
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes.size(), samples.size() + wav::kHeaderSize);
        // Header and samples are compared as one piece, so a gap, a repeat or padding anywhere
        // would show.
        QVERIFY(bytes == wavHeader(quint32(samples.size())) + samples);
        f.close();
        QFile::remove(path);
    }

    // The title keeps its accents in every tagged format.
    void accentedTitleReadsBack_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"t.flac", "t.ogg", "t.opus", "t.mp3"})
            QTest::newRow(name) << name;
    }
    void accentedTitleReadsBack()
    {
        QFETCH(QString, name);
        const QString text = QStringLiteral("élève à côté");
        const QString path = m_dir.filePath(name);
        QString error;
        const auto format = soundFormatFor(path, std::nullopt, &error);
        QVERIFY2(format, qPrintable(error));
        const engine::ExportResult res = exportSound(request(text, path), shippedCodeTable(), *format);
        QVERIFY2(res.sound.ok, qPrintable(res.sound.error));
        const auto back = readBack(path);
        QVERIFY(back);
        QCOMPARE(back->title, text);
        QFile::remove(path);
    }

    void unknownExtensionNamesTheKnownOnes()
    {
        QString error;
        QVERIFY(!soundFormatFor(m_dir.filePath("x.mp4"), std::nullopt, &error));
        // The message must list each known extension, so the user can correct the name without
        // looking elsewhere.
        for (const char* ext : {".wav", ".flac", ".ogg", ".opus", ".mp3"})
            QVERIFY2(error.contains(ext), qPrintable(error));
        QVERIFY(!soundFormatFor(m_dir.filePath("x"), std::nullopt, &error));
        // A known extension is not enough: this format does not offer the quality asked for.
        QVERIFY(!soundFormatFor(m_dir.filePath("x.ogg"), QString("48k16"), &error));
        // A name without an extension is refused above, yet the null device is accepted as a
        // target.
        QVERIFY(soundFormatFor(QStringLiteral("/dev/null"), std::nullopt, &error));
    }

    // Cancelled halfway through a long text, in each kind of writer: the
    // previous file stays and nothing else is left in the folder.
    void cancelledExportLeavesThePreviousFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("wav") << "long.wav";
        QTest::newRow("ogg") << "long.ogg";
    }
    void cancelledExportLeavesThePreviousFile()
    {
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        {
            QFile previous(path);
            QVERIFY(previous.open(QIODevice::WriteOnly));
            // Known contents, to tell an untouched file from one that was rewritten or cut short.
            previous.write("previous");
        }
        QString error;
        const auto format = soundFormatFor(path, std::nullopt, &error);
        QVERIFY(format);
        QList<double> seen;
        const engine::ExportResult res =
            exportSound(request(QString("paris ").repeated(200), path), shippedCodeTable(), *format,
                        [&seen](double done) {
                            seen << done;
                            return done < 0.5;
                        });
        QVERIFY(res.cancelled);
        QVERIFY(!res.sound.ok);
        QVERIFY(res.sound.error.contains(QStringLiteral("annulé")));
        // At least one report let the export continue before the one that stopped it, so the
        // cancelling really came midway. The fractions must never go back.
        QVERIFY(seen.size() >= 2);
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("previous"));
        QCOMPARE(strays(m_dir.path(), {name}), QStringList());
        QFile::remove(path);
    }

    // A tone fed in blocks of odd sizes comes out as the same tone at six
    // times the rate, in step with the input: no image, no delay, no seam.
    void upsampledToneIsTheSameTone()
    {
        constexpr double f = 700;
        const auto tone = [](double t) { return 0.8 * std::sin(2 * M_PI * f * t); };
        std::vector<float> in(8000);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = float(tone(double(i) / 8000));
        Upsampler6 up;
        std::vector<float> out;
        // 8000 samples make ten blocks of 777 and a last one of 230, so the joins fall at uneven
        // places and a filter that lost its state between calls would show there.
        for (size_t at = 0; at < in.size(); at += 777)
            up.push(in.data() + at, std::min<size_t>(777, in.size() - at), out);
        // The length is checked after finish: 8000 samples in must give 48000 out, with nothing
        // missing for the delay of the filter.
        up.finish(out);
        QCOMPARE(out.size(), in.size() * 6);
        double worst = 0;
        // Leaves out 960 samples, or 20 ms, at each end, where the filter has no tone on one side.
        // Output j is compared with the tone at j/48000 s, so a shift in time counts as an error
        // too.
        for (size_t j = 48 * 20; j + 48 * 20 < out.size(); ++j) // away from both ends
            worst = std::max(worst, std::abs(out[j] - tone(double(j) / 48000)));
        QVERIFY2(worst < 0.005, qPrintable(QString::number(worst)));
    }

    void titleIsTheStartOfTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("short") << "cq de f5abc" << "cq de f5abc";
        // A run of line ends becomes a single space.
        QTest::newRow("lines") << "abc\r\n\r\ndef" << "abc def";
        // The text is cut at 60 characters, then cleared of its last blank: fifteen times four is
        // 60, which leaves 59 and the ellipsis.
        QTest::newRow("cut after a word")
            << QString("mot ").repeated(20) << QString("mot ").repeated(15).trimmed() + "…";
        // Without a blank to cut at, the word itself is cut after 60 letters.
        QTest::newRow("one long word") << QString(70, 'a') << QString(60, 'a') + "…";
    }
    void titleIsTheStartOfTheText()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QCOMPARE(soundTitle(text), title);
    }
};

QTEST_GUILESS_MAIN(TestSoundExport)
#include "tst_soundexport.moc"
