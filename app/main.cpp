// `tavelin`: the command line runs here, with Qt Core, QtSql and libsndfile
// only, so that a render starts in a few milliseconds; the window is the
// program beside it, tavelin-fenetre, which this one becomes.
#include "app/commandline.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char* argv[])
{
    QString appdir;
    if (const std::optional<int> status = runCommandLine(commandArguments(argc, argv), &appdir))
        return *status;
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const QByteArray window =
        QFile::encodeName(QFileInfo(self).dir().filePath(QStringLiteral("tavelin-fenetre")));
    ::execv(window.constData(), argv);
    std::fprintf(stderr, "tavelin : impossible de lancer la fenêtre du programme %s (%s)\n",
                 window.constData(), std::strerror(errno));
    return 1;
}
