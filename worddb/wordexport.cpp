#include "worddb/wordexport.h"

#include "engine/safefile.h"
#include "shell/prompts.h"
#include "shell/reasons.h"
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/jet.h"
#include "worddb/viewwalk.h"
#include "worddb/wordtoolscontext.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>

namespace {

// The longest file name the usual file systems take, in bytes.
constexpr qsizetype kMaxFileNameBytes = 255;

bool isControl(char16_t u)
{
    return u < 0x20 || (u >= 0x7F && u <= 0x9F);
}

// The table's name as the start of a file name: no separator, no control
// character, no broken UTF-16, no leading dot (which would hide the file or
// name a folder), and short enough to leave room for the date.
QString fileStem(const QString& table, qsizetype maxBytes)
{
    QString stem;
    qsizetype bytes = 0;
    bool leading = true;
    for (qsizetype i = 0; i < table.size(); ++i) {
        QString piece(table[i]);
        const char16_t u = table[i].unicode();
        if (table[i].isHighSurrogate() && i + 1 < table.size() && table[i + 1].isLowSurrogate())
            piece += table[++i];
        else if (u == '/' || u == '\\' || isControl(u) || table[i].isSurrogate() ||
                 (u == '.' && leading))
            piece = QStringLiteral("_");
        leading = leading && u == '.';
        const qsizetype pieceBytes = piece.toUtf8().size();
        if (bytes + pieceBytes > maxBytes)
            break;
        stem += piece;
        bytes += pieceBytes;
    }
    return stem.isEmpty() ? QStringLiteral("_") : stem;
}

// The length of the UTF-8 sequence at p (non-ASCII lead byte) and its
// character; 0 when it is not well-formed UTF-8 (as Qt reads it: no
// overlong form, no surrogate, nothing beyond U+10FFFF).
int decodeUtf8(const uchar* p, qsizetype n, char32_t* u)
{
    const uchar c = p[0];
    int length;
    uchar low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        *u = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        *u = c & 0x0F;
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        *u = c & 0x07;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (n < length || p[1] < low || p[1] > high)
        return 0;
    for (int k = 1; k < length; ++k) {
        if (k > 1 && (p[k] & 0xC0) != 0x80)
            return 0;
        *u = (*u << 6) | (p[k] & 0x3F);
    }
    return length;
}

// The Windows-1252 byte of a character, -1 when it has none (as Qt's
// windows-1252 codec reads it back: 0x81, 0x8D, 0x8F, 0x90 and 0x9D stand
// for themselves).
int windows1252Byte(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return int(u);
    switch (u) {
    case 0x81: case 0x8D: case 0x8F: case 0x90: case 0x9D: return int(u);
    case 0x20AC: return 0x80;
    case 0x201A: return 0x82;
    case 0x0192: return 0x83;
    case 0x201E: return 0x84;
    case 0x2026: return 0x85;
    case 0x2020: return 0x86;
    case 0x2021: return 0x87;
    case 0x02C6: return 0x88;
    case 0x2030: return 0x89;
    case 0x0160: return 0x8A;
    case 0x2039: return 0x8B;
    case 0x0152: return 0x8C;
    case 0x017D: return 0x8E;
    case 0x2018: return 0x91;
    case 0x2019: return 0x92;
    case 0x201C: return 0x93;
    case 0x201D: return 0x94;
    case 0x2022: return 0x95;
    case 0x2013: return 0x96;
    case 0x2014: return 0x97;
    case 0x02DC: return 0x98;
    case 0x2122: return 0x99;
    case 0x0161: return 0x9A;
    case 0x203A: return 0x9B;
    case 0x0153: return 0x9C;
    case 0x017E: return 0x9E;
    case 0x0178: return 0x9F;
    default: return -1;
    }
}

// Only reading is allowed: a filter typed by the user can only narrow what
// is written.
int readOnly(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// The words of the view's statement, in its order, taken as the engine holds
// them on a connection of its own that can only read; false when the
// statement cannot run there.
bool addViewWords(const BoundView& view, ExportText& text)
{
    const QString source = view.recordSource();
    if (source.trimmed().isEmpty())
        return true;
    Database db;
    if (!db.open(view.database(), nullptr))
        return false;
    sqlite3* h = db.handle();
    sqlite3_exec(h, "pragma query_only = 1", nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(h, readOnly, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // Ordered as the view orders it, equal words by exact spelling.
    for (const QString& sql : {jet::withExactTieBreak(source), source}) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(h, utf8.constData(), int(utf8.size()), &stmt, nullptr) == SQLITE_OK &&
            stmt)
            break;
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    if (!stmt)
        return false;
    int column = -1;
    for (int c = 0; c < sqlite3_column_count(stmt) && column < 0; ++c)
        if (QString::fromUtf8(sqlite3_column_name(stmt, c)).compare(u"mot", Qt::CaseInsensitive) == 0)
            column = c;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (column < 0) {
            text.addWord("", 0); // a view without words: one empty line per row
            continue;
        }
        const auto* word = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        text.addWord(word ? word : "", sqlite3_column_bytes(stmt, column));
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

worddb::ExportResult failed(const QString& path, const QString& reason)
{
    return {path,
            QStringLiteral("Impossible d'écrire la sauvegarde « %1 » : %2.").arg(path, reason)};
}

// "mot17-02_143052.txt", then "mot17-02_143052-2.txt", "-3"...
QString numberedName(const QString& fileName, int n)
{
    if (n == 1)
        return fileName;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString number = QStringLiteral("-%1").arg(n);
    return dot > 0 ? fileName.left(dot) + number + fileName.mid(dot) : fileName + number;
}

constexpr int kMaxNumberedNames = 1000;

} // namespace

QString exportFileName(const QString& table, const QDateTime& when)
{
    const QString date = when.toString(QStringLiteral("dd-MM_HHmmss")) + QStringLiteral(".txt");
    return fileStem(table, kMaxFileNameBytes - date.toUtf8().size()) + date;
}

void ExportText::addWord(const char* utf8, qsizetype size)
{
    qsizetype begin = 0;
    while (begin < size && utf8[begin] == ' ')
        ++begin;
    while (size > begin && utf8[size - 1] == ' ')
        --size;
    const auto* p = reinterpret_cast<const uchar*>(utf8) + begin;
    const qsizetype n = size - begin;
    bool valid = true;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t u = 0;
        const int length = decodeUtf8(p + i, n - i, &u);
        if (length == 0) {
            valid = false;
            break;
        }
        m_fitsWindows1252 = m_fitsWindows1252 && windows1252Byte(u) >= 0;
        i += length;
    }
    if (valid) {
        m_utf8.append(utf8 + begin, n);
    } else {
        m_utf8.append(QString::fromUtf8(utf8 + begin, n).toUtf8());
        m_fitsWindows1252 = false; // U+FFFD
    }
    m_utf8.append("\r\n", 2);
}

QByteArray ExportText::take()
{
    QByteArray out = std::move(m_utf8);
    m_utf8 = QByteArray();
    if (!m_fitsWindows1252) {
        m_fitsWindows1252 = true;
        return out;
    }
    // Each character to its byte, in place: never longer than its UTF-8.
    auto* p = reinterpret_cast<uchar*>(out.data());
    const qsizetype n = out.size();
    qsizetype to = 0;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            p[to++] = p[i++];
            continue;
        }
        char32_t u = 0;
        i += decodeUtf8(p + i, n - i, &u);
        p[to++] = uchar(windows1252Byte(u));
    }
    out.truncate(to);
    return out;
}

QByteArray exportFileBytes(const QStringList& words)
{
    ExportText text;
    for (const QString& w : words) {
        const QByteArray utf8 = w.toUtf8();
        text.addWord(utf8.constData(), utf8.size());
    }
    return text.take();
}

worddb::ExportResult writeExportFile(const QString& folder, const QString& fileName,
                             const QByteArray& bytes)
{
    const QString path = QDir(folder).absoluteFilePath(fileName);
    const QFileInfo folderInfo(QDir::cleanPath(folder)); // "x/" of a file x does not exist
    if (folderInfo.exists() && !folderInfo.isDir())
        return failed(path,
                      QStringLiteral("« %1 » n'est pas un dossier").arg(folderInfo.filePath()));
    if (!QDir().mkpath(folder))
        return failed(path, QStringLiteral("le dossier « %1 » ne peut pas être créé").arg(folder));
    if (QFileInfo(path).isDir())
        return failed(path, QStringLiteral("un dossier porte déjà ce nom"));
    // A backup never replaces another: two within one second both stay.
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const QString name = QDir(folder).absoluteFilePath(numberedName(fileName, n));
        SafeFile file(name, SafeFile::Existing::Keep);
        file.setDurable(true);
        if (file.open() && file.write(bytes.constData(), bytes.size()) && file.commit())
            return {name, {}};
        if (file.systemError() != EEXIST && !QFileInfo(name).isDir())
            return file.systemError() != 0 ? failed(name, frenchReason(file.systemError()))
                                           : worddb::ExportResult{name, file.error()};
    }
    return failed(path, frenchReason(EEXIST));
}

worddb::ExportResult exportCurrentView(WordToolsContext& context, const QString& table,
                               const QString& abandonNote)
{
    context.dialogs.message(QStringLiteral("cliquez sur 'OK' et Patientez s.v.p. !"));
    // A view that cannot be read again keeps its rows: those are the words
    // the user sees and the operation after the backup acts on.
    context.view.refresh(nullptr);
    const QString name = exportFileName(table, context.now());
    // Straight from the engine's bytes to the file's, with no string per word.
    ExportText text;
    const QByteArray bytes = addViewWords(context.view, text)
                                 ? text.take()
                                 : exportFileBytes(viewWords(context.view));
    worddb::ExportResult result = writeExportFile(context.exportFolder, name, bytes);
    if (!result.ok()) {
        context.dialogs.message(
            abandonNote.isEmpty() ? result.error : result.error + QLatin1Char(' ') + abandonNote);
        return result;
    }
    context.dialogs.message(QStringLiteral("Table sauvegardé sous : ") + result.path);
    return result;
}
