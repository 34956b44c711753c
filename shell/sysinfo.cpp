/*
 * Looks for the known programs on a given search path.
 */
#include "shell/sysinfo.h"

#include <QStandardPaths>

QStringList sysInfoCandidates()
{
    return {QStringLiteral("hardinfo2"), QStringLiteral("hardinfo"),
            QStringLiteral("kinfocenter"), QStringLiteral("gnome-system-monitor"),
            QStringLiteral("xfce4-taskmanager"), QStringLiteral("lxtask")};
}

QString findSysInfoProgram(const QString& searchPath, const QStringList& candidates)
{
    const QStringList dirs = searchPath.split(':', Qt::SkipEmptyParts);
    // Names are the outer loop, so the order of the candidates outweighs that of the directories:
    // hardinfo2 in the last directory wins over hardinfo in the first.
    for (const QString& name : candidates) {
        const QString found = QStandardPaths::findExecutable(name, dirs);
        if (!found.isEmpty())
            return found;
    }
    return {};
}
