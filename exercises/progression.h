#pragma once

#include <QStringList>

namespace exercises {

// The list of the progression box, in order: the full character set, then two
// cumulative learning series.
QStringList progressionEntries();

} // namespace exercises
