/*
 * Chooses the folder the program works in and the one its read-only data comes from. The sources
 * are tried in order, and the first usable one ends the search; falling back to the per-user
 * folder also fills it from the installed data. The process-level functions gather the real
 * sources and pass them to the two functions that decide, which depend on nothing but their
 * arguments and the disk.
 */
#include "shell/appfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool holdsDatabase(const QString& dir)
{
    // Without the first test an empty name would look for /db at the root. The folder's presence
    // is enough: its contents are not looked at.
    return !dir.isEmpty() && QFileInfo(dir + "/db").isDir();
}

// Copies what the per-user folder lacks; the copies are made writable, as
// the user's database and files are edited in place.
bool fillFrom(const QString& source, const QString& target, QString* error)
{
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = QDir(source).relativeFilePath(from);
        const QString to = target + '/' + relative;
        // Skipping what exists keeps the user's changes, and lets a filling that stopped on a
        // failed copy go on with the rest at the next call.
        if (QFileInfo::exists(to))
            continue;
        QDir().mkpath(QFileInfo(to).absolutePath());
        if (!QFile::copy(from, to)) {
            *error = QStringLiteral("Impossible de copier « %1 » vers « %2 ».").arg(from, to);
            return false;
        }
        // QFile::copy carries the source's permissions over, so a copy of read-only data could not
        // be edited without this.
        QFile(to).setPermissions(QFile(to).permissions() | QFileDevice::WriteOwner);
    }
    return true;
}

} // namespace

QString resolveAppFolder(const AppFolderSources& sources, QString* error)
{
    for (const QString& given : {sources.option, sources.environment}) {
        if (given.isEmpty())
            continue;
        // A folder named explicitly but missing is an error: going on to the next source would
        // silently open other data.
        if (!QFileInfo(given).isDir()) {
            *error = QStringLiteral("Le dossier du programme « %1 » n'existe pas.").arg(given);
            return {};
        }
        return QDir(given).absolutePath();
    }
    if (holdsDatabase(sources.executableDir))
        return QDir(sources.executableDir).absolutePath();

    if (!QDir().mkpath(sources.userDir)) {
        *error = QStringLiteral("Impossible de créer le dossier « %1 ».").arg(sources.userDir);
        return {};
    }
    // Tested before the subfolders are made below: an empty db created first would satisfy
    // holdsDatabase and hide that there is no data.
    if (!holdsDatabase(sources.installedDir) && !holdsDatabase(sources.userDir)) {
        *error = QStringLiteral("Les données du programme sont introuvables : ni « %1 » ni « %2 » "
                                "ne contiennent de dossier db.")
                     .arg(sources.installedDir, sources.userDir);
        return {};
    }
    if (holdsDatabase(sources.installedDir))
        for (const char* sub : kUserCopiedSubfolders) {
            const QString from = sources.installedDir + '/' + QLatin1String(sub);
            if (QFileInfo(from).isDir() &&
                !fillFrom(from, sources.userDir + '/' + QLatin1String(sub), error))
                return {};
        }
    for (const char* sub : kAppSubfolders)
        QDir(sources.userDir).mkpath(QString::fromLatin1(sub));
    return QDir(sources.userDir).absolutePath();
}

QString readOnlyDataFolder(const AppFolderSources& sources, const QString& appFolder)
{
    // QDir of an empty string means the current directory, so an empty userDir has to be ruled out
    // before the paths are compared.
    const bool perUser = !sources.userDir.isEmpty() &&
                         QDir(appFolder).absolutePath() == QDir(sources.userDir).absolutePath();
    return perUser && holdsDatabase(sources.installedDir) ? QDir(sources.installedDir).absolutePath()
                                                         : appFolder;
}

namespace {

AppFolderSources processSources(const QString& option)
{
    // Needs the QCoreApplication object to exist already.
    const QString exeDir = QCoreApplication::applicationDirPath();
    AppFolderSources sources;
    sources.option = option;
    sources.environment = qEnvironmentVariable("TAVELIN_HOME");
    sources.executableDir = exeDir;
    sources.userDir =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/tavelin";
    // An executable in /opt/x/bin gives /opt/x/share/tavelin, as absolutePath() resolves the "..".
    const QString relocated = QDir(exeDir + "/../share/tavelin").absolutePath();
    sources.installedDir =
        holdsDatabase(relocated) ? relocated : QStringLiteral(TAVELIN_INSTALLED_DATADIR);
    return sources;
}

} // namespace

QString programFolder(const QString& option, QString* error)
{
    return resolveAppFolder(processSources(option), error);
}

QString programDataFolder(const QString& option, const QString& appFolder)
{
    return readOnlyDataFolder(processSources(option), appFolder);
}
