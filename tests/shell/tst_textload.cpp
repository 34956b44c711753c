/*
 * Writes small files and checks what loadTextFile makes of them: a text with an empty error, or an
 * empty text with an error that names the path. Runs of line breaks become one blank, and those at
 * either end vanish. The bytes are read as UTF-8 where they are valid, otherwise as windows-1252.
 * Files that are binary, too big, missing or not regular are refused.
 */
#include "shell/textload.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestTextLoad : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // The file is closed, and so flushed, when f goes out of scope, before the caller loads it.
    // Opening for writing empties an older file, so rows can share one name.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private Q_SLOTS:
    void loading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("crlf lines") << QByteArray("ABC\r\nDEF") << "ABC DEF";
        QTest::newRow("lf lines") << QByteArray("ABC\nDEF\n") << "ABC DEF";
        QTest::newRow("cr lines") << QByteArray("ABC\rDEF") << "ABC DEF";
        // Three breaks in a row still give a single blank.
        QTest::newRow("blank lines") << QByteArray("ABC\r\n\r\n\r\nDEF") << "ABC DEF";
        QTest::newRow("leading breaks") << QByteArray("\n\nABC") << "ABC";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("utf-8") << QByteArray("\xc3\xa9t\xc3\xa9 \xc3\xa0 No\xc3\xabl") << "été à Noël";
        // The three bytes of the mark must not show up as a character in front of the text.
        QTest::newRow("utf-8 bom") << QByteArray("\xef\xbb\xbf\xc3\xa9") << "é";
        // E9 opens a three-byte sequence in UTF-8 but "t" cannot continue it, so the decoding
        // falls back. Byte 9C tells windows-1252 from Latin-1: it is "œ" in the first and a
        // control character in the second.
        QTest::newRow("windows-1252") << QByteArray("\xe9t\xe9 \x9c") << "été œ";
    }
    void loading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const LoadedText loaded = loadTextFile(write("t.txt", bytes));
        QVERIFY(loaded.error.isEmpty());
        QCOMPARE(loaded.text, text);
    }

    void refusals_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("limit");
        // The explicit length keeps the zero byte and what follows it; that byte is what makes the
        // file binary.
        QTest::newRow("binary") << QByteArray("ab\0cd", 5) << qint64(100);
        // One byte over the limit of 100.
        QTest::newRow("too big") << QByteArray(101, 'a') << qint64(100);
    }
    void refusals()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, limit);
        const QString path = write("bad.txt", bytes);
        const LoadedText loaded = loadTextFile(path, limit);
        QVERIFY(loaded.text.isEmpty());
        QVERIFY(loaded.error.contains(path));
    }

    void missingFileNamesIt()
    {
        const LoadedText loaded = loadTextFile(m_dir.filePath("absent.txt"));
        QVERIFY(loaded.error.contains("absent.txt"));
        QVERIFY2(loaded.error.contains("n'existe pas"), qPrintable(loaded.error));
    }

    // Refused by what they are, before any open: a FIFO would block until a
    // writer came, a device would never end.
    void notRegularFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "FIFO" << "un tube";
        QTest::newRow("directory") << "DIR" << "un dossier";
        QTest::newRow("device") << "/dev/zero" << "un périphérique";
    }
    void notRegularFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        // FIFO and DIR are marks replaced here by real paths in the temporary folder; the device's
        // path is used as it stands.
        if (path == "FIFO") {
            path = m_dir.filePath("tube");
            // mkfifo fails if the name already exists.
            QFile::remove(path);
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (path == "DIR") {
            path = m_dir.path();
        }
        const LoadedText loaded = loadTextFile(path);
        QVERIFY(loaded.text.isEmpty());
        QVERIFY2(loaded.error.contains(path) && loaded.error.contains(kind),
                 qPrintable(loaded.error));
    }
};

QTEST_APPLESS_MAIN(TestTextLoad)
#include "tst_textload.moc"
