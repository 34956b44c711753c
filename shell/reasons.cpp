/*
 * Turns error numbers from the system and from SQLite into French reasons fit for a message box,
 * while most of the original English texts go to standard error. A failed Qt file operation goes
 * through fileReason, which captures errno, then frenchReasonOf, which decides whether that number
 * can be believed, then frenchReason, which words it. SQLite codes take their own path and are
 * reduced to their primary code before being compared.
 */
#include "shell/reasons.h"

#include <QFileDevice>
#include <QFileInfo>

#include <sqlite3.h> // its result codes only: the shell does not link SQLite

#include <cerrno>
#include <cstdio>
#include <cstring>

// The results are clauses without a capital or a full stop, as callers set them after a prefix
// such as "Impossible de lire ... :".
QString frenchReason(int e)
{
    switch (e) {
    case ENOENT:
        return QStringLiteral("le fichier ou le dossier n'existe pas");
    case ENOTDIR:
        return QStringLiteral("un élément du chemin n'est pas un dossier");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission refusée");
    case EISDIR:
        return QStringLiteral("c'est un dossier");
    case ENOSPC:
        return QStringLiteral("le disque est plein");
    case EDQUOT:
        return QStringLiteral("le quota d'espace disque est atteint");
    case EFBIG:
        return QStringLiteral("le fichier dépasserait la taille maximale permise");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("le fichier est occupé par un autre programme");
    // On Linux EWOULDBLOCK has the same value, so a case of its own would be a duplicate label and
    // not compile.
    case EAGAIN:
        return QStringLiteral("le fichier est verrouillé par un autre programme");
    case EROFS:
        return QStringLiteral("le support est en lecture seule");
    case ENAMETOOLONG:
        return QStringLiteral("le nom est trop long");
    case ELOOP:
        return QStringLiteral("trop de liens symboliques dans le chemin");
    case EEXIST:
        return QStringLiteral("le fichier existe déjà");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("trop de fichiers sont ouverts");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("le périphérique est absent");
    case ENOTTY:
        return QStringLiteral("ce n'est pas un port série");
    case EPIPE:
        return QStringLiteral("le programme qui lisait la sortie s'est arrêté");
    case EIO:
        return QStringLiteral("erreur d'entrée-sortie sur le support");
    case EINVAL:
        return QStringLiteral("opération impossible sur ce fichier");
    case EXDEV:
        return QStringLiteral("le fichier est sur un autre disque");
    case ENOMEM:
        return QStringLiteral("la mémoire manque");
    default:
        // The number is kept so that a failure without a wording can still be looked up.
        return QStringLiteral("erreur du système n° %1").arg(e);
    }
}

QString systemReason(int e)
{
    // strerror may reuse its buffer at the next call; the QString made here is a copy that stays
    // valid.
    return QString::fromLocal8Bit(std::strerror(e));
}

QString sqliteReason(int code, const QString& engineText)
{
    QString reason;
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY. Without the mask extended codes would fall to the default case.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        reason = QStringLiteral("la base de données est occupée (verrouillée par un autre "
                                "programme ou une autre fenêtre)");
        break;
    case SQLITE_READONLY:
        reason = QStringLiteral("la base de données est en lecture seule");
        break;
    case SQLITE_NOTADB:
        reason = QStringLiteral("ce fichier n'est pas une base de données");
        break;
    case SQLITE_CORRUPT:
        reason = QStringLiteral("la base de données est endommagée");
        break;
    case SQLITE_CANTOPEN:
        reason = QStringLiteral("le fichier ne peut pas être ouvert");
        break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        reason = QStringLiteral("accès refusé");
        break;
    case SQLITE_FULL:
        reason = QStringLiteral("le disque est plein");
        break;
    case SQLITE_IOERR:
        reason = QStringLiteral("erreur de lecture ou d'écriture sur le disque");
        break;
    case SQLITE_NOMEM:
        reason = QStringLiteral("mémoire insuffisante");
        break;
    case SQLITE_TOOBIG:
        reason = QStringLiteral("une valeur de la requête est trop grande");
        break;
    case SQLITE_INTERRUPT:
        reason = QStringLiteral("opération interrompue");
        break;
    case SQLITE_CONSTRAINT:
        reason = QStringLiteral("une contrainte de la base de données est violée");
        break;
    case SQLITE_ERROR:
        // A mistake in a query: the engine's text names what is wrong.
        return engineText;
    default:
        reason = QStringLiteral("erreur SQLite n° %1").arg(code);
        break;
    }
    // The whole code is written, not the masked one, so the extended detail lost in the French
    // reason can be found here.
    std::fprintf(stderr, "tavelin : SQLite : %s (code %d)\n", qUtf8Printable(engineText), code);
    return reason;
}

bool sqliteDamage(int code)
{
    // Masked as in sqliteReason: SQLITE_CORRUPT_VTAB, 267, gives 11 and counts as damage.
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

bool sqliteBusy(int code)
{
    // Covers both a lock held by another connection to the file (BUSY) and a conflict within the
    // same connection or a shared cache (LOCKED).
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

QString frenchReasonOf(const QString& what, const QString& systemText, int e,
                       const QString& fallback)
{
    std::fprintf(stderr, "tavelin : %s : %s\n", what.toLocal8Bit().constData(),
                 systemText.toLocal8Bit().constData());
    // errno is often left over from an unrelated call: only Qt's own text
    // tells that it is the failure's.
    if (e != 0 && systemText.contains(systemReason(e), Qt::CaseInsensitive))
        return frenchReason(e);
    return fallback;
}

QString fileReason(const QFileDevice& file)
{
    // Saved before anything else: the isDir() test below queries the file system and may change
    // errno.
    const int e = errno;
    // Qt refuses a directory itself, with no error number.
    const QString fallback = QFileInfo(file.fileName()).isDir()
                                 ? frenchReason(EISDIR)
                                 : QStringLiteral("le fichier ne peut pas être lu ou écrit");
    return frenchReasonOf(file.fileName(), file.errorString(), e, fallback);
}
