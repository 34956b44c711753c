/*
 * Reads an exercise text from a file or an open descriptor, with a limit on its size, and returns
 * either the text or a French refusal. Bytes pass through readUpTo, then checkedText, which
 * refuses what is too long or not text and decodes the rest. The load functions also join the
 * lines into one; readTextFile keeps the line breaks.
 */
#include "shell/textload.h"

#include "shell/reasons.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString decodeText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of waiting for more bytes. So
    // "caf" followed by the lone byte E9 is not taken for UTF-8 and goes to windows-1252, where E9
    // is "é".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // A leading byte-order mark is dropped, or it would count as a character of the exercise.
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
        // The space is added when the next character comes, so a run of breaks gives one space and
        // breaks at either end give none: "ab\r\n\r\ncd\n" becomes "ab cd".
        if (inBreak && !out.isEmpty())
            out += ' ';
        inBreak = false;
        out += c;
    }
    return out;
}

namespace {

QByteArray readUpTo(int fd, qint64 limit, int* error)
{
    QByteArray bytes;
    qint64 done = 0;
    while (done < limit) {
        // Grows by at most 64 KB a turn, so memory follows what is really read and not the limit.
        bytes.resize(std::min<qint64>(limit, done + 64 * 1024));
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(bytes.size() - done));
        // A signal interrupted the read before any byte came: it is tried again, not reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            *error = errno;
        if (n <= 0)
            break;
        done += n;
    }
    // Cuts off the part of the last block that was not filled; after an error, the bytes read so
    // far remain.
    bytes.resize(done);
    return bytes;
}

// What: "Le fichier « x »" or "L'entrée standard".
LoadedText checkedText(const QByteArray& bytes, qint64 maxBytes, const QString& what)
{
    if (qint64(bytes.size()) > maxBytes)
        return {{}, QStringLiteral("%1 dépasse la taille permise pour un exercice (%2 Ko).")
                        .arg(what)
                        .arg(maxBytes / 1024)};
    // Tested before decoding, as a null byte is valid UTF-8 and would pass. UTF-16 text with plain
    // Latin letters is refused here too.
    if (bytes.contains('\0'))
        return {{}, QStringLiteral("%1 contient des octets nuls : ce n'est pas un texte.").arg(what)};
    return {decodeText(bytes), {}};
}

QString unreadable(const QString& what, int error)
{
    return QStringLiteral("Impossible de lire %1 : %2").arg(what, frenchReason(error));
}

} // namespace

namespace {

QString notRegularRefusal(const QString& path, mode_t mode)
{
    const QString kind = S_ISDIR(mode)    ? QStringLiteral("un dossier")
                         : S_ISFIFO(mode) ? QStringLiteral("un tube")
                         : S_ISSOCK(mode) ? QStringLiteral("une prise réseau")
                                          : QStringLiteral("un périphérique");
    return QStringLiteral("« %1 » n'est pas un fichier ordinaire mais %2 : il ne peut pas servir "
                          "de texte d'exercice.")
        .arg(path, kind);
}

} // namespace

QString notARegularFile(const QString& path)
{
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is accepted. When stat fails
    // nothing is refused here: readTextFile's open then fails in turn and gives the reason.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return notRegularRefusal(path, st.st_mode);
}

LoadedText loadTextFile(const QString& path, qint64 maxBytes)
{
    LoadedText loaded = readTextFile(path, maxBytes);
    loaded.text = joinLines(loaded.text);
    return loaded;
}

LoadedText readTextFile(const QString& path, qint64 maxBytes)
{
    if (const QString refusal = notARegularFile(path); !refusal.isEmpty())
        return {{}, refusal};
    // Small "le" because this follows "Impossible de lire"; checkedText gets a capital as its
    // sentences begin with it.
    const QString what = QStringLiteral("le fichier « %1 »").arg(path);
    // Without waiting, in case a FIFO took the file's place since the check.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {{}, unreadable(what, errno)};
    struct stat st {};
    // Checks the descriptor itself, which cannot be swapped for another file as the path can.
    if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
        ::close(fd);
        return {{}, notRegularRefusal(path, st.st_mode)};
    }
    int error = 0;
    // One byte more than allowed tells a text that just fits from one too long: with a limit of
    // 1000, a file of 5000 bytes is read up to 1001 and refused.
    const QByteArray bytes = readUpTo(fd, maxBytes + 1, &error);
    ::close(fd);
    if (error != 0)
        return {{}, unreadable(what, error)};
    return checkedText(bytes, maxBytes, QStringLiteral("Le fichier « %1 »").arg(path));
}

// No check for a regular file, as standard input may well be a pipe. The descriptor stays open and
// remains the caller's.
LoadedText loadTextStream(int fd, qint64 maxBytes)
{
    int error = 0;
    const QByteArray bytes = readUpTo(fd, maxBytes + 1, &error);
    if (error != 0)
        return {{}, unreadable(QStringLiteral("l'entrée standard"), error)};
    LoadedText loaded = checkedText(bytes, maxBytes, QStringLiteral("L'entrée standard"));
    loaded.text = joinLines(loaded.text);
    return loaded;
}
