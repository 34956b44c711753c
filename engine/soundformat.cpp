#include "engine/soundformat.h"

#include <QFileInfo>

#include <array>

namespace {

struct Extension
{
    const char* suffix;
    SoundFormat::Kind kind;
};
constexpr std::array<Extension, 5> kExtensions{{{"wav", SoundFormat::Kind::Wav},
                                                {"flac", SoundFormat::Kind::Flac},
                                                {"ogg", SoundFormat::Kind::Vorbis},
                                                {"opus", SoundFormat::Kind::Opus},
                                                {"mp3", SoundFormat::Kind::Mp3}}};

constexpr qsizetype kTitleLength = 60;

} // namespace

QString knownSoundExtensions()
{
    QStringList names;
    for (const Extension& e : kExtensions)
        names << QLatin1Char('.') + QLatin1String(e.suffix);
    return names.join(QStringLiteral(", "));
}

std::optional<SoundFormat> soundFormatFor(const QString& target,
                                          const std::optional<QString>& quality, QString* error)
{
    const QString suffix = QFileInfo(target).suffix().toLower();
    const Extension* found = nullptr;
    for (const Extension& e : kExtensions)
        if (suffix == QLatin1String(e.suffix))
            found = &e;
    // A device, a FIFO or a directory is named without an extension: the
    // original wave goes to it (or its refusal comes from the writer).
    const QFileInfo node(target);
    const QString absolute = node.absoluteFilePath();
    const bool system = absolute.startsWith(QLatin1String("/dev/")) ||
                        absolute.startsWith(QLatin1String("/proc/"));
    // /dev/stdout redirected to a file is such a name too.
    if (!found && node.exists() && (!node.isFile() || system))
        found = &kExtensions[0];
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
        if (f.kind != SoundFormat::Kind::Wav && f.kind != SoundFormat::Kind::Flac) {
            *error = QStringLiteral("--qualite ne s'applique qu'aux fichiers .wav et .flac.");
            return std::nullopt;
        }
        f.high = *quality == u"48k16";
    }
    return f;
}

QString soundTitle(const QString& exerciseText)
{
    const QString text = exerciseText.simplified();
    if (text.size() <= kTitleLength)
        return text;
    const qsizetype cut = text.lastIndexOf(u' ', kTitleLength);
    return (cut > 0 ? text.left(cut) : text.left(kTitleLength)) + QStringLiteral("…");
}
