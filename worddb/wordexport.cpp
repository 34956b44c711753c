#include "worddb/wordexport.h"

#include "engine/encoding.h"
#include "engine/synthesis.h"
#include "shell/prompts.h"
#include "shell/reasons.h"
#include "worddb/boundview.h"
#include "worddb/viewwalk.h"
#include "worddb/wordtoolscontext.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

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

worddb::ExportResult failed(const QString& path, const QString& reason)
{
    return {path,
            QStringLiteral("Impossible d'écrire la sauvegarde « %1 » : %2.").arg(path, reason)};
}

QString writeReason(const QSaveFile& file)
{
    if (file.error() == QFileDevice::PermissionsError)
        return frenchReason(EACCES);
    return fileReason(file);
}

} // namespace

QString exportFileName(const QString& table, const QDateTime& when)
{
    const QString date = when.toString(QStringLiteral("dd-MM_HHmmss")) + QStringLiteral(".txt");
    return fileStem(table, kMaxFileNameBytes - date.toUtf8().size()) + date;
}

QByteArray exportFileBytes(const QStringList& words)
{
    QString text;
    qsizetype size = 0;
    for (const QString& w : words)
        size += w.size() + 2;
    text.reserve(size);
    for (const QString& w : words) {
        text += trimBlanks(w);
        text += QLatin1String("\r\n");
    }
    return textCopyBytes(text);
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, writeReason(file));
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failed(path, writeReason(file));
    return {path, {}};
}

worddb::ExportResult exportCurrentView(WordToolsContext& context, const QString& table,
                               const QString& abandonNote)
{
    context.dialogs.message(QStringLiteral("cliquez sur 'OK' et Patientez s.v.p. !"));
    // A view that cannot be read again keeps its rows: those are the words
    // the user sees and the operation after the backup acts on.
    context.view.refresh(nullptr);
    const QString name = exportFileName(table, context.now());
    QStringList words = viewWords(context.view);
    worddb::ExportResult result = writeExportFile(context.exportFolder, name, exportFileBytes(words));
    result.words = std::move(words);
    if (!result.ok()) {
        context.dialogs.message(
            abandonNote.isEmpty() ? result.error : result.error + QLatin1Char(' ') + abandonNote);
        return result;
    }
    context.dialogs.message(QStringLiteral("Table sauvegardé sous : ") + result.path);
    return result;
}
