// e2e_settings: writes a user's settings into a settings file before the
// program starts, through the program's own store (so that user names are
// escaped exactly as the program escapes them).
//
//   e2e_settings FILE USER key=value...
//
// USER also becomes the last user.

#include "engine/settingsstore.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: e2e_settings FILE USER key=value...\n");
        return 2;
    }
    SettingsStore store(QString::fromLocal8Bit(argv[1]));
    const QString user = QString::fromLocal8Bit(argv[2]);
    store.setLastUser(user);
    for (int i = 3; i < argc; ++i) {
        const QString pair = QString::fromLocal8Bit(argv[i]);
        const qsizetype eq = pair.indexOf('=');
        if (eq <= 0) {
            std::fprintf(stderr, "e2e_settings: not key=value: %s\n", argv[i]);
            return 2;
        }
        store.save(user, pair.left(eq), pair.mid(eq + 1));
    }
    return 0;
}
