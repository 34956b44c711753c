// Builds the shipped word database from data/ref.tsv and data/mots.txt.
// Usage: tavelin_mkdb REF_TSV WORDS_TXT OUTPUT_DB
// The sources are checked first; any fault stops the build with a message.

#include "worddb/database.h"
#include "worddb/jet.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// Checks two text sources in memory, then writes their rows to a temporary database that takes the
// place of the output. Control runs from main to build, which has readRef and readWords parse the
// files, both on top of readLines. The function that finds a fault reports it through fail, which
// prints it and returns false, so callers only pass the false on. Nothing is written until both
// sources have passed.
bool fail(const QString& message)
{
    std::fprintf(stderr, "tavelin_mkdb: %s\n", qPrintable(message));
    return false;
}

bool readLines(const QString& path, QStringList* lines)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // The decoder works when its result is converted to a QString, so the error flag means
    // something only after that line.
    if (utf8.hasError())
        return fail(QStringLiteral("%1: UTF-8 incorrect").arg(path));
    *lines = text.split(QLatin1Char('\n'));
    // CR LF files read like LF ones. A CR left in place would end the third column and fail the
    // wav pattern. A final line break still leaves one empty last line.
    for (QString& l : *lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return true;
}

struct RefRow
{
    QString car, cw, wav;
};

bool readRef(const QString& path, QList<RefRow>* rows)
{
    QStringList lines;
    if (!readLines(path, &lines))
        return false;
    static const QRegularExpression code(QStringLiteral("^[.-]+$"));
    static const QRegularExpression wavName(QStringLiteral("^[a-z0-9_]+\\.wav$"));
    QSet<QString> cars, codes, wavs;
    bool header = true;
    for (int n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        // A comment needs the hash and a space, so a row for the character # itself, followed by a
        // tab, is still read as data.
        if (line.isEmpty() || line.startsWith(QLatin1String("# ")))
            continue;
        const QStringList cols = line.split(QLatin1Char('\t'));
        const QString where = QStringLiteral("%1:%2").arg(path).arg(n + 1);
        if (cols.size() != 3)
            return fail(where + QStringLiteral(": trois colonnes attendues"));
        // The first line not skipped must be the header. The column count is checked before this,
        // which makes cols[0] to cols[2] valid below.
        if (header) {
            if (cols != QStringList{"car", "cw", "wav"})
                return fail(where + QStringLiteral(": en-tête car, cw, wav attendu"));
            header = false;
            continue;
        }
        const RefRow row{cols[0], cols[1], cols[2]};
        // The size counts UTF-16 units, so a character outside the basic plane is refused. Digits
        // and punctuation pass, as toLower leaves them unchanged.
        if (row.car.size() != 1 || row.car != row.car.toLower())
            return fail(where + QStringLiteral(": un caractère en minuscule attendu"));
        if (!code.match(row.cw).hasMatch())
            return fail(where + QStringLiteral(": code Morse incorrect"));
        if (!wavName.match(row.wav).hasMatch())
            return fail(where + QStringLiteral(": nom de fichier son incorrect"));
        // Each column must be unique by itself: "a .- a.wav" followed by "b .- b.wav" stops on the
        // code alone.
        if (cars.contains(row.car) || codes.contains(row.cw) || wavs.contains(row.wav))
            return fail(where + QStringLiteral(": caractère, code ou fichier en double"));
        cars.insert(row.car);
        codes.insert(row.cw);
        wavs.insert(row.wav);
        rows->append(row);
    }
    return true;
}

bool readWords(const QString& path, QStringList* words)
{
    QStringList lines;
    if (!readLines(path, &lines))
        return false;
    QSet<QString> seen;
    for (int n = 0; n < lines.size(); ++n) {
        const QString& w = lines[n];
        if (w.isEmpty() && n == lines.size() - 1)
            break;
        const QString where = QStringLiteral("%1:%2").arg(path).arg(n + 1);
        if (w.isEmpty() || w.trimmed() != w || w.contains(QLatin1Char(' ')))
            return fail(where + QStringLiteral(": mot vide ou avec des blancs"));
        if (w != w.toLower())
            return fail(where + QStringLiteral(": majuscule dans « %1 »").arg(w));
        if (seen.contains(w))
            return fail(where + QStringLiteral(": « %1 » en double").arg(w));
        seen.insert(w);
        words->append(w);
    }
    return true;
}

bool build(const QString& refPath, const QString& wordsPath, const QString& output)
{
    QList<RefRow> ref;
    QStringList words;
    if (!readRef(refPath, &ref) || !readWords(wordsPath, &words))
        return false;

    // Built beside the target, then moved in place in one step.
    const QString temp = output + QStringLiteral(".tmp");
    // Tables left by an interrupted run would make the create statements fail.
    QFile::remove(temp);
    {
        QFile create(temp);
        if (!create.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("%1: %2").arg(temp, create.errorString()));
    }
    QString error;
    {
        // This block destroys the queries and the database object before the rename, since Windows
        // may refuse to move an open file.
        Database db;
        if (!db.open(temp, &error))
            return fail(error);
        if (!db.createWordTable(QStringLiteral("mot"), &error) ||
            !db.execute(QStringLiteral("create table ref (car TEXT COLLATE %1, cw TEXT, wav TEXT)")
                            .arg(jet::kNoCase),
                        &error) ||
            !db.execute(QStringLiteral("begin"), &error))
            return fail(error);
        // The inserts share one transaction; otherwise SQLite would commit each row separately,
        // which is far slower.
        QSqlQuery insertRef(db.connection());
        insertRef.prepare(QStringLiteral("insert into ref (car, cw, wav) values (?, ?, ?)"));
        for (const RefRow& r : ref) {
            insertRef.addBindValue(r.car);
            insertRef.addBindValue(r.cw);
            insertRef.addBindValue(r.wav);
            if (!insertRef.exec())
                return fail(insertRef.lastError().text());
        }
        QSqlQuery insertWord(db.connection());
        insertWord.prepare(QStringLiteral("insert into mot (mot) values (?)"));
        for (const QString& w : words) {
            insertWord.addBindValue(w);
            if (!insertWord.exec())
                return fail(insertWord.lastError().text());
        }
        // Both statements are reset before the commit and the journal change, which SQLite can
        // refuse while a statement is active.
        insertRef.finish();
        insertWord.finish();
        // Shipped in the plain journal mode, so that a read-only copy opens;
        // the program's connections switch the user's copy to WAL.
        if (!db.execute(QStringLiteral("commit"), &error) ||
            !db.execute(QStringLiteral("pragma journal_mode=delete"), &error))
            return fail(error);
    }
    // QFile::rename does not overwrite, so the old output goes first. If it cannot be removed, the
    // rename fails and reports it.
    QFile::remove(output);
    if (!QFile::rename(temp, output))
        return fail(QStringLiteral("%1: impossible de remplacer le fichier").arg(output));
    std::printf("%s: %lld caractères, %lld mots\n", qPrintable(output),
                static_cast<long long>(ref.size()), static_cast<long long>(words.size()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as an argument, hence 4. Exit codes are 2 for wrong usage, 1 for a
    // failed build and 0 for success.
    if (args.size() != 4) {
        fail(QStringLiteral("usage: tavelin_mkdb REF_TSV WORDS_TXT OUTPUT_DB"));
        return 2;
    }
    return build(args[1], args[2], args[3]) ? 0 : 1;
}
