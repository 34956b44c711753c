#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct WordToolsContext;

// The export file's name: the table's name in a form that stays inside the
// export folder, then DD-MM_hhmmss.txt ("mot17-02_143052.txt").
QString exportFileName(const QString& table, const QDateTime& when);

// The text of an export file, built from the words as the engine holds them
// (UTF-8): one line per word, blanks at both ends removed, each ended by
// CR LF; in Windows-1252, or all in UTF-8 when a word has a character
// Windows-1252 lacks. Bytes that are not UTF-8 stand for U+FFFD.
class ExportText
{
public:
    void addWord(const char* utf8, qsizetype size);
    // The file's bytes; the text is empty afterwards.
    QByteArray take();

private:
    QByteArray m_utf8;
    bool m_fitsWindows1252 = true;
};

// The same for a list of words.
QByteArray exportFileBytes(const QStringList& words);

namespace worddb {

struct ExportResult
{
    QString path;  // full path of the file, written or not
    QString error; // French, naming the file and the reason; empty when written
    bool ok() const { return error.isEmpty(); }
};

} // namespace worddb

// Writes `bytes` as `fileName` in `folder`, which is created when missing. The
// file appears complete or not at all, and reaches the disk first; a file of
// that name is kept, the new one taking a number ("mot17-02_143052-2.txt").
worddb::ExportResult writeExportFile(const QString& folder, const QString& fileName,
                                     const QByteArray& bytes);

// exportmot_Click: refreshes the current view and writes its words to a new
// dated file, with the two messages. A failure is shown, followed by
// `abandonNote` (what the operation that asked for the backup did not do).
worddb::ExportResult exportCurrentView(WordToolsContext& context, const QString& table,
                                       const QString& abandonNote = {});
