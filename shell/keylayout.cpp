/*
 * Places keys on a grid in one pass over the table's rows, then puts two text lines below the last
 * line reached.
 */
#include "shell/keylayout.h"

namespace keylayout {

Layout layoutKeys(const QStringList& characters)
{
    Layout layout;
    int line = 1;
    int column = 0;
    for (int i = 0; i < int(characters.size()); ++i) {
        if (++column == kPerLine + 1) {
            column = 1;
            ++line;
        }
        if (!characters[i].isEmpty() && i < kKeys)
            layout.keys.append({i, characters[i], line, column});
    }
    layout.sentLine = line + 1;
    layout.waitingLine = line + 2;
    return layout;
}

} // namespace keylayout
