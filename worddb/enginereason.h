#pragma once

#include <QString>

// The database engine's error text as a French reason for the user; a text
// with no known meaning is kept as it is.
QString frenchEngineReason(const QString& engineText);
