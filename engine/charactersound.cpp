#include "engine/charactersound.h"

#include "engine/codetable.h"
#include "engine/synthesis.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

namespace {

QString soundName(const QString& code, const CharacterVoice& v)
{
    const BlockLengths n = blockLengths(v.timing, 1);
    const QString key = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                            .arg(code)
                            .arg(n.dot)
                            .arg(n.dash)
                            .arg(n.signGap)
                            .arg(v.volume, 0, 'g', 17)
                            .arg(v.frequency, 0, 'g', 17)
                            .arg(v.edgeMs, 0, 'g', 17);
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("car-%1.wav").arg(QString::fromLatin1(hash.toHex().left(16)));
}

} // namespace

CharacterSound characterSound(QChar character, const CharacterVoice& voice, const CodeTable& table,
                              const QString& folder)
{
    CharacterSound res;
    const QString code = table.lookup(character.toLower());
    if (code.isEmpty() || character == u' ')
        return res;
    const QString file = QDir(folder).filePath(soundName(code, voice));
    // A sound is only ever renamed into place once complete.
    if (QFileInfo(file).isFile()) {
        res.file = file;
        return res;
    }
    SoundRequest r;
    r.exerciseText = QString(character);
    r.debfin = false;
    r.timing = voice.timing;
    r.volume = voice.volume;
    r.frequency = voice.frequency;
    r.edgeMs = voice.edgeMs;
    r.soundFile = file;
    const SoundResult built = buildSound(r, table);
    if (built.ok)
        res.file = file;
    else
        res.error = built.error;
    return res;
}
