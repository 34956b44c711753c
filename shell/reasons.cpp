#include "shell/reasons.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
        return QStringLiteral("erreur du système n° %1").arg(e);
    }
}

QString systemReason(int e)
{
    return QString::fromLocal8Bit(std::strerror(e));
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
    const int e = errno;
    // Qt refuses a directory itself, with no error number.
    const QString fallback = QFileInfo(file.fileName()).isDir()
                                 ? frenchReason(EISDIR)
                                 : QStringLiteral("le fichier ne peut pas être lu ou écrit");
    return frenchReasonOf(file.fileName(), file.errorString(), e, fallback);
}
