#pragma once

#include "engine/coderow.h"

#include <QList>
#include <QString>

#include <optional>

// The rows of the code table, in "select * from ref order by car" order.
// Nothing on failure, with the French reason in *error.
std::optional<QList<CodeRow>> readRefRows(const QString& databaseFile, QString* error);
