#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line without any window: the commands that run in
// the terminal (--render, --help, --version) and the check of the options.
// Returns the exit status of what ran, or nullopt when the window is to
// start, with the --appdir folder given (empty if none). The arguments come
// without the program's name.
std::optional<int> runCommandLine(const QStringList& args, QString* appdir);

// The process's arguments, without the program's name.
QStringList commandArguments(int argc, char* argv[]);
