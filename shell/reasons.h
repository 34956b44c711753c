#pragma once

#include <QString>

// The reason a file operation failed, in French, from the system's error
// number. The system's own (English) text is for standard error only.
QString frenchReason(int errorNumber);

// The system's own text for the error number, as strerror gives it.
QString systemReason(int errorNumber);

// The reason, in French, of an SQLite failure from its result code (primary
// or extended); the engine's own (English) text goes to standard error only,
// except for a mistake in a query (SQLITE_ERROR), which that text names.
QString sqliteReason(int code, const QString& engineText);
// SQLite found the file damaged or not a database at all.
bool sqliteDamage(int code);
// SQLite could not get at the file for now: locked by another program.
bool sqliteBusy(int code);

class QFileDevice;

// The French reason of a failure Qt reported with the system's English text.
// errorNumber is errno as it was just after the failure; it is used only when
// Qt's text is that number's own, otherwise the reason is `fallback`. The
// English text goes to standard error, after `what`.
QString frenchReasonOf(const QString& what, const QString& systemText, int errorNumber,
                       const QString& fallback);

// The French reason a QFile operation has just failed: call it at once, as it
// reads errno.
QString fileReason(const QFileDevice& file);
