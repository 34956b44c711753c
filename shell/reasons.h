#pragma once

#include <QString>

// The reason a file operation failed, in French, from the system's error
// number. The system's own (English) text is for standard error only.
QString frenchReason(int errorNumber);

// The system's own text for the error number, as strerror gives it.
QString systemReason(int errorNumber);

