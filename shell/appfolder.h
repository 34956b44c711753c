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
// The per-user folder is given, at first use, a copy of what the user
// changes (the word database, the sample texts); nothing already there is
// overwritten. The read-only data stays in the installed folder.
QString resolveAppFolder(const AppFolderSources& sources, QString* error);

// Where the read-only data of `appFolder` is read (the help page, the
// character and interference sounds): the installed folder for the per-user
// folder, so that an upgrade reaches every user; the program folder itself
// otherwise.
QString readOnlyDataFolder(const AppFolderSources& sources, const QString& appFolder);

// The folders copied into the per-user folder: what the user changes.
inline constexpr const char* kUserCopiedSubfolders[] = {"db", "textes"};

// The program folder of this process, from --appdir (option), TAVELIN_HOME,
// the executable's folder, the per-user copy and the installed data: the
// installed data beside the executable (../share/tavelin, a relocated
// installation) when it holds a db folder, else the installation's own
// prefix. Both the window and the command line resolve it here.
QString programFolder(const QString& option, QString* error);
// readOnlyDataFolder for this process's program folder.
QString programDataFolder(const QString& option, const QString& appFolder);

// The folders every program folder holds.
inline constexpr const char* kAppSubfolders[] = {"db", "doc", "import", "qrm", "tmp", "wav", "textes"};
