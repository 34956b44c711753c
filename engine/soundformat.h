#pragma once

#include <QString>

#include <optional>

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
};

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
