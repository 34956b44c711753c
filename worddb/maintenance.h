#pragma once

#include <QString>

#include <optional>

struct WordToolsContext;

// The maintenance buttons of the main window, over the current view as it
// stands (not refreshed before; the banner is not rebuilt after). A failing
// change is shown and ends the walk; the rows changed so far stay changed.

// Command10 "doublons": deletes each row whose word equals exactly the word
// of the row before, keeping the first of each run.
void removeNeighbourRepeats(WordToolsContext& context);

// Command8 "blanc": deletes the rows whose word is empty; a word of blanks
// stays.
void removeEmptyWords(WordToolsContext& context);

// Command9 "correc acc": every "¯" (code 175 in Windows-1252) of every word
// becomes "è".
void repairMacronAccents(WordToolsContext& context);

// Command7 "asc": the Windows-1252 code of the character just after `caret`
// in `text` (63, a question mark, for a character the code page lacks);
// nothing with the caret at the end.
std::optional<int> windows1252CodeAfter(const QString& text, qsizetype caret);
