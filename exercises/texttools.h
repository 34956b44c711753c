#pragma once

#include <QString>

// The tools that rework whatever the exercise text holds. A character here is
// one code point: a surrogate pair is never split or turned around.
namespace exercises {

// Blanks removed, then consecutive slices of five characters, each followed by
// one blank; a last slice shorter than five is dropped.
QString textToGroups(const QString& text);

// The text without its end blanks, its characters in reverse order (a line
// break CR LF comes out as LF CR).
QString reverseText(const QString& text);

// The text without its end blanks, every character followed by one blank.
QString spaceOut(const QString& text);

} // namespace exercises
