#include "shell/textload.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    QStringDecoder cp1252("windows-1252");
    return cp1252(bytes);
}

QString joinLines(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool inBreak = false;
    for (QChar c : text) {
        if (c == '\r' || c == '\n') {
            inBreak = true;
            continue;
        }
        if (inBreak && !out.isEmpty())
            out += ' ';
        inBreak = false;
        out += c;
    }
    return out;
}

LoadedText loadTextFile(const QString& path, qint64 maxBytes)
{
    LoadedText loaded = readTextFile(path, maxBytes);
    loaded.text = joinLines(loaded.text);
    return loaded;
}

LoadedText readTextFile(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {{}, QStringLiteral("Le fichier « %1 » n'existe pas.").arg(path)};
    // Reading a pipe or a device could wait or run for ever.
    if (!info.isFile())
        return {{}, QStringLiteral("« %1 » n'est pas un fichier ordinaire.").arg(path)};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Impossible de lire le fichier « %1 » : %2")
                        .arg(path, file.errorString())};
    if (file.size() > maxBytes)
        return {{}, QStringLiteral("Le fichier « %1 » est trop gros (%2 Ko) pour un exercice : "
                                   "la limite est de %3 Ko.")
                        .arg(path)
                        .arg(file.size() / 1024)
                        .arg(maxBytes / 1024)};
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.contains('\0'))
        return {{}, QStringLiteral("Le fichier « %1 » n'est pas un fichier texte.").arg(path)};
    return {decodeText(bytes), {}};
}
