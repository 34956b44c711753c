#pragma once

#include <QString>

// A text file read for the exercise: UTF-8 when it is valid UTF-8, otherwise
// Windows-1252; each run of line breaks becomes one blank so that the words
// at the ends of lines stay apart.
struct LoadedText
{
    QString text;
    QString error; // French, naming the file; empty on success
};

inline constexpr qint64 kMaxTextFileBytes = 1024 * 1024;

// A path that is not a regular file (a FIFO would wait for a writer, a
// device never end) is refused before it is opened.
LoadedText loadTextFile(const QString& path, qint64 maxBytes = kMaxTextFileBytes);

// The same limits for what an open descriptor gives (standard input): at
// most maxBytes + 1 bytes are read.
LoadedText loadTextStream(int fd, qint64 maxBytes = kMaxTextFileBytes);

// The same file read with its lines kept as they are, under the same limits.
LoadedText readTextFile(const QString& path, qint64 maxBytes = kMaxTextFileBytes);

// Empty when path names a regular file (or nothing); otherwise the French
// refusal naming it.
QString notARegularFile(const QString& path);

// Bytes as text: UTF-8 when valid, otherwise Windows-1252.
QString decodeText(const QByteArray& bytes);

// Every run of CR and LF becomes one blank; runs at either end are dropped.
QString joinLines(const QString& text);
