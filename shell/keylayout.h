#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Where the keyboard window puts its keys: one key per row of the code table,
// 14 a line, in the table's order; a row with no character keeps its place
// empty. Lines and columns count from 1.
namespace keylayout {

inline constexpr int kKeys = 108;
inline constexpr int kPerLine = 14;
// Pitch and size of a key in pixels (345 and 375 twips apart, 375 × 300 twips).
inline constexpr int kLinePitch = 23;
inline constexpr int kColumnPitch = 25;
inline constexpr int kKeyWidth = 25;
inline constexpr int kKeyHeight = 20;

struct Key
{
    int index; // of the code-table row, and of the key
    QString caption;
    int line;
    int column;
};

struct Layout
{
    QList<Key> keys;
    int sentLine;    // the characters last sent from the queue
    int waitingLine; // the queue
};

// `characters` holds column `car` of the rows in order, a null or empty one
// for a row with no character.
Layout layoutKeys(const QStringList& characters);

// Top and left of a line and a column, in pixels from the window's corner.
inline int topOf(int line) { return line * kLinePitch - 22; }
inline int leftOf(int column) { return column * kColumnPitch - 24; }

} // namespace keylayout
