/*
 * Keeps the table of sound formats and answers from it: the extension list, the dialog filters,
 * the help text and the libsndfile code are all read from its rows, so a new row reaches each of
 * them. soundFormatFor picks a row from the target's name and checks the requested quality against
 * it. soundTitle stands apart and shortens an exercise text to a title.
 */
#include "engine/soundformat.h"

#include <QFileInfo>

#include <sndfile.h>

namespace {

using Kind = SoundFormat::Kind;

// The first row is the format of a target without an extension (a device).
constexpr SoundFormatRow kFormats[] = {
    {Kind::Wav, "wav", "Son WAV (*.wav)",
     "PCM mono, 8 bits à 8000 échantillons par seconde (le fichier du\nprogramme), ou 16 bits "
     "à 48 000 avec --qualite 48k16",
     true, 0, SF_FORMAT_WAV | SF_FORMAT_PCM_16}, // 8000 per second: the program's own writer
    {Kind::Flac, "flac", "Son FLAC (*.flac)",
     "sans perte, 8 bits à 8000 ou 16 bits à 48 000 (--qualite)", true,
     SF_FORMAT_FLAC | SF_FORMAT_PCM_S8, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {Kind::Vorbis, "ogg", "Ogg Vorbis (*.ogg)", "Ogg Vorbis", false,
     SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0},
    {Kind::Opus, "opus", "Ogg Opus (*.opus)", "Ogg Opus", false, SF_FORMAT_OGG | SF_FORMAT_OPUS,
     0},
    {Kind::Mp3, "mp3", "MP3 (*.mp3)", "MPEG Layer III", false,
     SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0},
};

// A kind without a row falls back to the first one, WAV.
const SoundFormatRow& rowOf(Kind kind)
{
    for (const SoundFormatRow& r : kFormats)
        if (r.kind == kind)
            return r;
    return kFormats[0];
}

constexpr qsizetype kTitleLength = 60;

} // namespace

QString knownSoundExtensions()
{
    QStringList names;
    for (const SoundFormatRow& r : kFormats)
        names << QLatin1Char('.') + QLatin1String(r.extension);
    return names.join(QStringLiteral(", "));
}

std::span<const SoundFormatRow> soundFormats()
{
    return kFormats;
}

// The high code counts only where the row has two qualities: WAV gives 0 or its 16-bit code, while
// Vorbis gives its single code even with high set, never the 0 in its last column.
int SoundFormat::sndfileFormat() const
{
    const SoundFormatRow& r = rowOf(kind);
    return high && r.twoQualities ? r.highWriter : r.writer;
}

QStringList twoQualityExtensions()
{
    QStringList two;
    for (const SoundFormatRow& r : kFormats)
        if (r.twoQualities)
            two << QLatin1Char('.') + QLatin1String(r.extension);
    return two;
}

QStringList soundFileFilters()
{
    QStringList filters;
    for (const SoundFormatRow& r : kFormats)
        filters << QString::fromUtf8(r.filter);
    return filters;
}

QString soundFormatsHelp()
{
    QString out;
    for (const SoundFormatRow& r : kFormats) {
        const QStringList lines = QString::fromUtf8(r.help).split(u'\n');
        // The extension is padded to 10 columns, the same width as the indent of the continuation
        // lines below, so the help texts align.
        out += QStringLiteral("  .%1").arg(QLatin1String(r.extension)).leftJustified(10) +
               lines.first() + u'\n';
        for (qsizetype i = 1; i < lines.size(); ++i)
            out += QString(10, u' ') + lines[i] + u'\n';
    }
    return out;
}

// error must not be null: each refusal writes to it before returning nullopt.
std::optional<SoundFormat> soundFormatFor(const QString& target,
                                          const std::optional<QString>& quality, QString* error)
{
    // The last suffix decides, in any case: "take.1.FLAC" is FLAC.
    const QString suffix = QFileInfo(target).suffix().toLower();
    const SoundFormatRow* found = nullptr;
    for (const SoundFormatRow& r : kFormats)
        if (suffix == QLatin1String(r.extension))
            found = &r;
    // A device, a FIFO or a directory is named without an extension: the
    // original wave goes to it (or its refusal comes from the writer).
    const QFileInfo node(target);
    const QString absolute = node.absoluteFilePath();
    // These paths are tested by name because a redirected /dev/stdout can look like a regular file
    // to isFile().
    const bool system = absolute.startsWith(QLatin1String("/dev/")) ||
                        absolute.startsWith(QLatin1String("/proc/"));
    // /dev/stdout redirected to a file is such a name too.
    if (!found && node.exists() && (!node.isFile() || system))
        found = &kFormats[0];
    if (!found) {
        *error = QStringLiteral("le format du fichier « %1 » est inconnu : son nom doit finir "
                                "par l'une des extensions %2.")
                     .arg(target, knownSoundExtensions());
        return std::nullopt;
    }
    SoundFormat f;
    f.kind = found->kind;
    f.durable = true;
    if (quality) {
        if (*quality != u"8k8" && *quality != u"48k16") {
            *error = QStringLiteral("--qualite vaut 8k8 ou 48k16, pas « %1 ».").arg(*quality);
            return std::nullopt;
        }
        // Even 8k8 is refused for a format with a single quality, so the option is never silently
        // ignored.
        if (!found->twoQualities) {
            *error = QStringLiteral("--qualite ne s'applique qu'aux fichiers %1.")
                         .arg(twoQualityExtensions().join(QStringLiteral(" et ")));
            return std::nullopt;
        }
        f.high = *quality == u"48k16";
    }
    return f;
}

QString soundTitle(const QString& exerciseText)
{
    // Line breaks and runs of blanks become single spaces, and the ends are trimmed, before the
    // length is measured.
    const QString text = exerciseText.simplified();
    if (text.size() <= kTitleLength)
        return text;
    // The search runs backwards from index 60, so a word ending exactly at 60 characters is kept
    // whole. With groups of five letters the last space found is at 59, which keeps ten groups.
    // Without any space the text is cut at 60. The ellipsis comes on top of that length.
    const qsizetype cut = text.lastIndexOf(u' ', kTitleLength);
    return (cut > 0 ? text.left(cut) : text.left(kTitleLength)) + QStringLiteral("…");
}
