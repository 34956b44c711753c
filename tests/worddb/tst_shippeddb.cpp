/*
 * Checks the word database that ships with the program, in the application folder or on a copy of
 * it. The tests cover the format of the file and its two tables: ref, which gives a Morse code and
 * a sound file for each character, and mot, the word list. Most checks are about data and not
 * code, so a failure often points to a bad entry, which the message then names.
 */
#include "worddb/boundview.h"
#include "worddb/database.h"
#include "worddb/reftable.h"
#include "worddb/sqlquote.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// The word database the build puts in the program folder.
class TestShippedDb : public QObject
{
    Q_OBJECT

    const QString path_ = QStringLiteral(TAVELIN_APPDIR "/db/tvmot.db");

private Q_SLOTS:
    void valid()
    {
        QString error;
        QVERIFY2(validateDatabaseFile(path_, &error), qPrintable(error));
        // The first 20 bytes are enough to reach the write version at offset 18 of the file
        // header, where SQLite puts 1 for a rollback journal and 2 for WAL.
        const QByteArray header = [&] {
            QFile f(path_);
            f.open(QIODevice::ReadOnly);
            return f.read(20);
        }();
        // Rollback journal as shipped: opens even from a read-only folder.
        QCOMPARE(int(header.at(18)), 1);
        QStringList tables;
        QSqlDatabase db = Database::openConnection(path_, &error, Database::Access::AsItIs);
        QSqlQuery q(db);
        QVERIFY(q.exec("select name from sqlite_schema where type = 'table' order by rowid"));
        while (q.next())
            tables << q.value(0).toString();
        // The query must let go of its result before its connection is closed.
        q.finish();
        Database::closeConnection(db);
        QCOMPARE(tables, QStringList({"mot", "ref"}));
    }

    void codeTable()
    {
        QString error;
        const auto rows = readRefRows(path_, &error);
        QVERIFY2(rows, qPrintable(error));
        QHash<QString, QString> code;
        QSet<QString> codes, files;
        static const QRegularExpression safeFile("^[a-z0-9_]+\\.wav$");
        // Character, code and sound file must each be unique. Characters are compared in lower
        // case, so A and a would count as the same entry.
        for (const CodeRow& r : *rows) {
            QCOMPARE(r.car.size(), 1);
            QVERIFY2(!code.contains(r.car.toLower()), qPrintable(r.car));
            QVERIFY2(!codes.contains(r.cw), qPrintable(r.cw));
            QVERIFY2(!files.contains(r.wav), qPrintable(r.wav));
            QVERIFY2(QRegularExpression("^[.-]+$").match(r.cw).hasMatch(), qPrintable(r.cw));
            QVERIFY2(safeFile.match(r.wav).hasMatch(), qPrintable(r.wav));
            code.insert(r.car.toLower(), r.cw);
            codes.insert(r.cw);
            files.insert(r.wav);
        }
        // Every character of the progression lists.
        for (QChar c : QString("abcdefghijklmnopqrstuvwxyz0123456789.,?/+'<*"))
            QVERIFY2(code.contains(c), qPrintable(QString(c)));
        const QList<QPair<QString, QString>> known = {
            {"a", ".-"},     {"q", "--.-"},   {"0", "-----"},   {"9", "----."},  {".", ".-.-.-"},
            {",", "--..--"}, {"?", "..--.."}, {"/", "-..-."},   {"+", ".-.-."},  {"'", ".----."},
            {"<", "...-.-"}, {"*", ".-..."},  {"é", "..-.."},   {"è", ".-..-"},  {"à", ".--.-"},
            {"ç", "-.-.."},  {"=", "-...-"},  {"\"", ".-..-."}, {"@", ".--.-."}, {"-", "-....-"}};
        // value() gives an empty string for a missing character, so an absent entry fails here as
        // a wrong one does.
        for (const auto& [car, cw] : known)
            QCOMPARE(code.value(car), cw);
        // In the order of "order by car": letters after digits, é among the e's.
        QStringList order;
        for (const CodeRow& r : *rows)
            order << r.car;
        QVERIFY(order.indexOf("9") < order.indexOf("a"));
        // Sorting by bytes would put é after z, so this place between e and f shows that the rows
        // come in an order that knows accents.
        QVERIFY(order.indexOf("é") > order.indexOf("e") && order.indexOf("é") < order.indexOf("f"));
    }

    void readRefRowsFailure()
    {
        QString error;
        QVERIFY(!readRefRows("/nulle/part/tvmot.db", &error));
        QVERIFY(error.contains("/nulle/part/tvmot.db"));
    }

    void words()
    {
        // On a copy: a view's connection may switch the file's journal mode.
        QTemporaryDir dir;
        const QString copy = dir.filePath("tvmot.db");
        QVERIFY(QFile::copy(path_, copy));
        BoundView view;
        view.setDatabase(copy);
        view.setRecordSource(wordTableQuery("mot"));
        QString error;
        QVERIFY2(view.refresh(&error), qPrintable(error));
        // The lower bound catches a list cut short, which the checks in the loop would let pass.
        QVERIFY(view.recordCount() >= 3000);
        QSet<QString> seen;
        for (view.moveFirst(); !view.eof(); view.moveNext()) {
            const QString w = view.value("mot");
            // A word must equal its own lower-case and trimmed forms, so Chat or a word with a
            // blank at its end fails.
            QVERIFY2(!w.isEmpty() && w == w.toLower() && w.trimmed() == w, qPrintable(w));
            QVERIFY2(!seen.contains(w), qPrintable(w));
            seen.insert(w);
        }
        QVERIFY(seen.contains("élève"));
    }
};

QTEST_GUILESS_MAIN(TestShippedDb)
#include "tst_shippeddb.moc"
