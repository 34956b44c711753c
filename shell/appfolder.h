#pragma once

#include <QString>

// Where the program folder is looked for, in this order.
struct AppFolderSources
{
    QString option;        // --appdir DIR
    QString environment;   // TAVELIN_HOME
    QString executableDir; // the program's own folder
    QString userDir;       // the per-user copy (~/.local/share/tavelin)
    QString installedDir;  // the installed read-only data
};

// The program folder, or an empty string with a French reason in error.
// The per-user folder is filled from the installed data at first use;
// nothing already there is overwritten.
QString resolveAppFolder(const AppFolderSources& sources, QString* error);

// The program folder of this process, from --appdir (option), TAVELIN_HOME,
// the executable's folder, the per-user copy and the installed data: the
// installed data beside the executable (../share/tavelin, a relocated
// installation) when it holds a db folder, else the installation's own
// prefix. Both the window and the command line resolve it here.
QString programFolder(const QString& option, QString* error);

// The folders every program folder holds.
inline constexpr const char* kAppSubfolders[] = {"db", "doc", "import", "qrm", "tmp", "wav", "textes"};
