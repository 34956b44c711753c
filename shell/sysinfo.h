#pragma once

#include <QString>
#include <QStringList>

// System-information programs known on Linux desktops, the first found wins.
QStringList sysInfoCandidates();

// The full path of the first candidate found on the search path (a PATH
// value), or an empty string.
QString findSysInfoProgram(const QString& searchPath, const QStringList& candidates = sysInfoCandidates());
