#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// The sound file formats of an export, chosen by the target's extension.
struct SoundFormat
{
    enum class Kind
    {
        Wav,
        Flac,
        Vorbis,
        Opus,
        Mp3
    };
    Kind kind = Kind::Wav;
    // 16 bits at 48 000 samples per second instead of the synthesis's own
    // 8 bits at 8000 (WAV and FLAC only).
    bool high = false;
    // The file reaches the disk before it replaces the previous one (a file
    // the user named; the program's own scratch sound is not synced).
    bool durable = false;

    int sampleRate() const { return high ? 48000 : 8000; }
    // Today's wave file, byte for byte.
    bool isOriginalWav() const { return kind == Kind::Wav && !high; }
    // The libsndfile format (major | subtype) that writes it; unused for the
    // original wave, which the program writes itself.
    int sndfileFormat() const;
};

// The sound formats, one row each: every list of formats (the extensions,
// the export dialog's filters, the --render help, the writer) comes from
// here. Adding a format: its Kind and its row.
struct SoundFormatRow
{
    SoundFormat::Kind kind;
    const char* extension; // without the dot
    const char* filter;    // the file dialog's filter
    const char* help;      // --render's help, lines joined by "\n"
    bool twoQualities;     // --qualite 8k8|48k16 applies
    int writer;            // libsndfile major | subtype at 8000 per second (0: the original wave)
    int highWriter;        // and at 48 000 (two qualities only)
};
std::span<const SoundFormatRow> soundFormats();

// ".wav", ".flac": the formats --qualite applies to.
QStringList twoQualityExtensions();
// The export dialog's filters, in the order of the rows.
QStringList soundFileFilters();
// The --render help lines of the formats.
QString soundFormatsHelp();

// The format for target, with the --qualite value ("8k8" or "48k16") when one
// is given; a target that exists and is not a regular file (/dev/stdout)
// takes the original wave when its extension is not known. nullopt with a
// French error for an unknown extension or quality.
std::optional<SoundFormat> soundFormatFor(const QString& target,
                                          const std::optional<QString>& quality,
                                          QString* error);

// ".wav, .flac, .ogg, .opus, .mp3"
QString knownSoundExtensions();

// The tags of an exported sound.
struct SoundTags
{
    QString title;
    QString artist = QStringLiteral("Tavelin");
};

// The start of the exercise text as a title: blanks and line breaks as one
// blank, cut after a whole word at about 60 characters.
QString soundTitle(const QString& exerciseText);
