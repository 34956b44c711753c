/*
 * Builds the sounds of single characters and reads the WAV files back to check what is heard: the
 * text, pitch, dot and dash lengths and peak level. The other checks cover the silence that closes
 * a sound, the reuse of a file already built, characters that give no sound and a folder that does
 * not exist. The tests share one code table and one temporary folder, so a file built by one test
 * is found again by a later one that asks for the same character and voice.
 */
#include "engine/charactersound.h"
#include "engine/codetable.h"
#include "engine/morsetiming.h"
#include "engine/synthesis.h"
#include "engine/wavfile.h"
#include "morsedecoder.h"
#include "tst_morsefixture.h"

#include <QtTest>

class TestCharacterSound : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void heardAtTheVoice_data();
    void heardAtTheVoice();
    void builtOnceAndReused();
    void endsWithALetterGap_data();
    void endsWithALetterGap();
    void nothingToSound();
    void missingFolder();

private:
    CharacterVoice voice(const QString& wpm, double frequency, double edgeMs = 0) const;
    CodeTable m_table{internationalRows()};
    QTemporaryDir m_dir;
};

// The timing is dereferenced directly, so wpm must be a speed that calcConfig accepts. The volume
// keeps its default, and a test that needs another sets it afterwards.
CharacterVoice TestCharacterSound::voice(const QString& wpm, double frequency, double edgeMs) const
{
    TimingInputs in;
    in.vitesse = wpm;
    CharacterVoice v;
    v.timing = *calcConfig(in, m_table).timing;
    v.frequency = frequency;
    v.edgeMs = edgeMs;
    return v;
}

void TestCharacterSound::heardAtTheVoice_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QString>("wpm");
    QTest::addColumn<double>("frequency");
    QTest::addColumn<double>("edgeMs");
    QTest::addColumn<double>("volume");

    QTest::newRow("a, the defaults") << "a"
                                     << "12" << 700.0 << 0.0 << 127.0;
    QTest::newRow("k, 25 wpm, 1000 Hz, 5 ms edges") << "k"
                                                    << "25" << 1000.0 << 5.0 << 127.0;
    QTest::newRow("Q, 6 wpm, 450 Hz, quiet") << "Q"
                                             << "6" << 450.0 << 2.0 << 40.0;
    QTest::newRow("?, 40 wpm") << "?"
                               << "40" << 800.0 << 3.0 << 127.0;
}

void TestCharacterSound::heardAtTheVoice()
{
    QFETCH(QString, character);
    QFETCH(QString, wpm);
    QFETCH(double, frequency);
    QFETCH(double, edgeMs);
    QFETCH(double, volume);
    CharacterVoice v = voice(wpm, frequency, edgeMs);
    v.volume = volume;

    const CharacterSound s = characterSound(character[0], v, m_table, m_dir.path());
    QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
    QVERIFY(s.file.startsWith(m_dir.path()));
    std::string error;
    // The decoder's own reader, not the engine's readWav used for the letter gap.
    const auto pcm = morse::readWav(s.file.toStdString(), &error);
    QVERIFY2(pcm, error.c_str());
    const morse::Result heard = morse::decode(*pcm, morse::internationalCodes());
    // The decoder gives capitals, so the lower-case rows are raised before comparing.
    QCOMPARE(QString::fromStdString(heard.text), character.toUpper());
    QVERIFY2(qAbs(heard.toneHz - frequency) < frequency * 0.02,
             qPrintable(QString::number(heard.toneHz)));
    // Shaped edges are heard a little shorter: the decoder cuts at 30 % of the peak.
    QVERIFY2(qAbs(heard.dotMs - v.timing.dot) < 1 + edgeMs,
             qPrintable(QString::number(heard.dotMs)));
    QVERIFY2(qAbs(heard.dashMs - v.timing.dash) < 1 + edgeMs,
             qPrintable(QString::number(heard.dashMs)));
    // Samples are fractions of full scale, so times 128 gives steps from silence, the unit of the
    // volume. At volume 40 the peak must lie above 37.6 and at most at 41.
    float peak = 0;
    for (const float x : pcm->samples)
        peak = std::max(peak, std::abs(x));
    // Sampled sines miss their crest by up to 5 % at these tones.
    QVERIFY2(peak * 128 <= volume + 1 && peak * 128 > 0.94 * volume,
             qPrintable(QString::number(peak * 128)));
}

void TestCharacterSound::endsWithALetterGap_data()
{
    QTest::addColumn<QString>("file"); // empty: built at the voice
    QTest::addColumn<QString>("wpm");
    // Same character, voice and folder as in builtOnceAndReused, which runs earlier: this row gets
    // the file with the mark at its end, and those four bytes must not be read as samples.
    QTest::newRow("built, 12 wpm") << QString() << "12";
    QTest::newRow("built, 25 wpm") << QString() << "25";
    QTest::newRow("shipped e") << QStringLiteral(TAVELIN_APPDIR "/wav/e.wav") << "12";
    QTest::newRow("shipped t") << QStringLiteral(TAVELIN_APPDIR "/wav/t.wav") << "12";
}

// Played one after the other, as the correction replay plays them, two
// characters are a letter gap apart at least: each sound ends with one.
void TestCharacterSound::endsWithALetterGap()
{
    QFETCH(QString, file);
    QFETCH(QString, wpm);
    const CharacterVoice v = voice(wpm, 700);
    if (file.isEmpty())
        file = characterSound(u'e', v, m_table, m_dir.path()).file;
    const std::optional<WavData> w = readWav(file);
    QVERIFY2(w, qPrintable(file));
    qint64 silent = 0;
    // Counts back from the last sample; the size test ends the loop if the whole sound is silent.
    while (silent < w->pcm.size() && quint8(w->pcm[w->pcm.size() - 1 - silent]) == wav::kSilence)
        ++silent;
    const qint64 gap = blockLengths(v.timing, 1).letterGap;
    // With a gap of zero, the lower bound below would hold for any sound.
    QVERIFY(gap > 0);
    QVERIFY2(silent >= gap && silent < gap + 20,
             qPrintable(QStringLiteral("%1 silent samples, letter gap %2").arg(silent).arg(gap)));
}

void TestCharacterSound::builtOnceAndReused()
{
    const CharacterVoice v = voice("12", 700);
    const CharacterSound first = characterSound(u'e', v, m_table, m_dir.path());
    QVERIFY(!first.file.isEmpty());
    // Found again, not rebuilt: a mark put in the file stays.
    {
        // The inner scope closes the file, so the mark is written out before the size is read.
        QFile f(first.file);
        QVERIFY(f.open(QIODevice::Append));
        f.write("mark");
    }
    const qint64 marked = QFileInfo(first.file).size();
    // The capital must lead to the same file as the small letter, and the unchanged size shows
    // that it was not written again.
    QCOMPARE(characterSound(u'E', v, m_table, m_dir.path()).file, first.file);
    QCOMPARE(QFileInfo(first.file).size(), marked);

    // Any setting that changes a sample gives another file; the same code, the same file.
    CharacterVoice other = v;
    other.frequency = 701;
    QVERIFY(characterSound(u'e', other, m_table, m_dir.path()).file != first.file);
    // Back to the first voice, so that each check differs from it in one setting only.
    other = v;
    other.edgeMs = 4;
    QVERIFY(characterSound(u'e', other, m_table, m_dir.path()).file != first.file);
    other = v;
    other.timing = voice("13", 700).timing;
    QVERIFY(characterSound(u'e', other, m_table, m_dir.path()).file != first.file);
    QVERIFY(characterSound(u't', v, m_table, m_dir.path()).file != first.file);
}

void TestCharacterSound::nothingToSound()
{
    // A character with nothing to sound is no failure: both the file and the error stay empty.
    for (const QChar c : {QChar(u'#'), QChar(u' '), QChar(u'\r')}) {
        const CharacterSound s = characterSound(c, voice("12", 700), m_table, m_dir.path());
        QVERIFY(s.file.isEmpty());
        QVERIFY(s.error.isEmpty());
    }
}

void TestCharacterSound::missingFolder()
{
    const QString folder = m_dir.filePath("missing");
    const CharacterSound s = characterSound(u'a', voice("12", 700), m_table, folder);
    QVERIFY(s.file.isEmpty());
    QVERIFY2(s.error.contains(folder), qPrintable(s.error));
    // The folder must be reported, not created on the way.
    QVERIFY(!QDir(folder).exists());
}

QTEST_GUILESS_MAIN(TestCharacterSound)
#include "tst_charactersound.moc"
