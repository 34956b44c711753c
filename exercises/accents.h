#pragma once

#include <QString>

namespace exercises {

// Folds the lower-case accented letters of French (à â ä é è ê ë ï î ô ö ù û
// ü ñ ç) to their plain letter and the hyphen to "/", which Morse sends;
// capitals and every other character stay. The length never changes.
QString acc(const QString& text);

} // namespace exercises
