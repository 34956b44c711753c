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

// The folders every program folder holds.
inline constexpr const char* kAppSubfolders[] = {"db", "doc", "import", "qrm", "tmp", "wav", "textes"};
