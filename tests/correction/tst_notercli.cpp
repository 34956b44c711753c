/*
 * Drives the marking command the way a command line would: texts are written to a temporary
 * folder, their paths and options go to markingCommand, and the exit status and both output
 * streams are checked. Status 0 means admitted, 1 marked but not admitted, and 2 that the input or
 * the options were refused. A marked copy leaves the error stream empty, and a refusal leaves the
 * output empty.
 */
#include "correction/notercli.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Two parts cut by a CRLF empty line. The copies below use plain LF, so both kinds of line end
// meet in one marking.
const QByteArray kSent = "ABCDE FGHIJ KLMNO\r\n\r\n BONJOUR A TOUS  1234 IL FAIT BEAU.";

} // namespace

// One temporary folder serves all the tests and goes away with the object. Rows reuse file names,
// so each write must replace the earlier content.
class TestNoterCli : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        // Returns the path so that a call can stand directly in an argument list. The file closes
        // when f goes out of scope, so the bytes are on disk before the command opens it.
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

    // Without a stored value the command falls back on its own limit. The empty fourth argument is
    // the place of the profile lookup, which these tests don't use.
    int run(const QStringList& args, QString* out, QString* err, std::optional<int> stored = {})
    {
        QTextStream o(out);
        QTextStream e(err);
        const int status = markingCommand(args, o, e, {}, stored);
        o.flush();
        e.flush();
        return status;
    }

private Q_SLOTS:
    void marks_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("copy");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        // TOS, 124 and FAT each lack one character: 3 errors, within the default limit of 4. The
        // same copy fails further down under a limit of 2.
        QTest::newRow("3 errors in a part") << kSent << QByteArray("ABCDE FGHIJ KLMNO\n\nBONJOUR A TOS 124 IL FAT BEAU.")
                                            << QStringList() << 0 << "Partie 2 : 3 erreurs — Admis";
        // C, D, E, F and G are wrong, one more than the limit allows; the faultless second part
        // doesn't make up for it.
        QTest::newRow("5 errors in a part") << kSent << QByteArray("ABXXX XXHIJ KLMNO\n\nBONJOUR A TOUS 1234 IL FAIT BEAU.")
                                            << QStringList() << 1 << "Partie 1 : 5 erreurs — Ajourné";
        QTest::newRow("a lower limit") << kSent << QByteArray("ABCDE FGHIJ KLMNO\n\nBONJOUR A TOS 124 IL FAT BEAU.")
                                       << QStringList{"--limite", "2"} << 1 << "Résultat : Ajourné (au plus 2 erreurs par partie)";
        QTest::newRow("a limit joined") << kSent << QByteArray("ABCDE FGHIJ KLMNO\n\nBONJOUR A TOS 124 IL FAT BEAU.")
                                        << QStringList{"--limite=2"} << 1 << "(au plus 2 erreurs par partie)";
        // A single line break cuts nothing, and the output keeps the line of the sent text
        // although the copy has the letters on one line.
        QTest::newRow("one part each") << QByteArray("ABCDE\nFGHIJ") << QByteArray("abcde fghij")
                                       << QStringList() << 0 << "ABCDE\nFGHIJ\n";
        // The sent bytes are UTF-8 and the copy's are not valid UTF-8, so the copy has to be read
        // as Windows-1252. Both then give the same word in different case.
        QTest::newRow("windows-1252 copy") << QByteArray("\xc3\xa9t\xc3\xa9") << QByteArray("\xc9T\xc9")
                                           << QStringList() << 0 << "Partie 1 : 0 erreur — Admis";
        // A blank copy is marked and not refused. Its 2 missing letters are within the limit,
        // hence status 0.
        QTest::newRow("only blanks") << QByteArray("AB") << QByteArray(" \n \n\t ") << QStringList()
                                     << 0 << "[-AB]";
    }
    void marks()
    {
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, copy);
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, shown);
        QString out;
        QString err;
        QCOMPARE(run(QStringList{write("envoye.txt", sent), write("copie.txt", copy)} + options, &out, &err),
                 status);
        QVERIFY2(out.contains(shown), qPrintable(out));
        // A failed copy is a result and not an error, so nothing goes to the error stream even
        // with status 1.
        QVERIFY(err.isEmpty());
    }

    // The user's stored error limit marks the copy, as in the window;
    // --limite still says otherwise.
    void storedLimit_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored 2") << QStringList() << 1 << "(au plus 2 erreurs par partie)";
        QTest::newRow("stored 2, --limite 4") << QStringList{"--limite", "4"} << 0
                                              << "(au plus 4 erreurs par partie)";
    }
    void storedLimit()
    {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QString, shown);
        QString out;
        QString err;
        // This copy has 3 errors in its second part, between the two limits: it fails under the
        // stored 2 and passes once --limite 4 overrides it.
        const QStringList files{write("envoye.txt", kSent),
                                write("copie.txt", "ABCDE FGHIJ KLMNO\n\nBONJOUR A TOS 124 IL FAT BEAU.")};
        QCOMPARE(run(files + options, &out, &err, 2), status);
        QVERIFY2(out.contains(shown), qPrintable(out));
    }

    void badInput_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        const QString sent = write("ok.txt", kSent);
        QTest::newRow("missing") << QStringList{sent, m_dir.filePath("absente.txt")} << "n'existe pas";
        QTest::newRow("a folder") << QStringList{m_dir.path(), sent} << "n'est pas un fichier ordinaire";
        // The length is given because the array would otherwise end at the NUL byte, and the file
        // would hold only "AB".
        QTest::newRow("binary") << QStringList{sent, write("bin.txt", QByteArray("AB\0CD", 5))}
                                << "ce n'est pas un texte";
        // One byte over the file size allowed. The next row, at exactly 1 MB, gets past that check
        // and is stopped by the bound on characters, with another message.
        QTest::newRow("above 1 MB") << QStringList{sent, write("big.txt", QByteArray(1024 * 1024 + 1, 'A'))}
                                    << "dépasse la taille permise";
        QTest::newRow("1 MB of letters") << QStringList{sent, write("mb.txt", QByteArray(1024 * 1024, 'A'))}
                                         << "n'est pas noté";
        QTest::newRow("one file") << QStringList{sent} << "Usage : tavelin --noter";
        QTest::newRow("three files") << QStringList{sent, sent, sent} << "Usage : tavelin --noter";
        QTest::newRow("bad limit") << QStringList{sent, sent, "--limite", "x"} << "--limite attend";
        QTest::newRow("limit above the exam window's") << QStringList{sent, sent, "--limite", "100"} << "de 0 à 99";
        QTest::newRow("limit missing") << QStringList{sent, sent, "--limite"} << "--limite attend";
        QTest::newRow("bad joined limit") << QStringList{sent, sent, "--limite=deux"} << "--limite attend";
        QTest::newRow("unknown option") << QStringList{sent, sent, "--vitesse"} << "option inconnue « --vitesse »";
        // The command refuses a sent text without letters, although markCopy itself would mark
        // one.
        QTest::newRow("empty sent text") << QStringList{write("vide.txt", ""), sent} << "est vide";
        QTest::newRow("blank sent text") << QStringList{write("blanc.txt", " \n\n\t"), sent} << "est vide";
        QString garbage;
        // 85 times 12 000 letters and the line breaks make 1 020 170 bytes, still under 1 MB. The
        // file is thus read, and the refusal comes from the sum over the parts.
        for (int k = 0; k < 85; ++k)
            garbage += QString(12000, QChar(u'A' + k % 26)) + "\n\n";
        QTest::newRow("85 parts of 12 000") << QStringList{write("gros.txt", garbage.toUtf8()), sent}
                                           << "toutes parties ensemble";
        // Opening a pipe that nobody writes to would block, so the command has to look at the kind
        // of file first, or this row would hang.
        const QString fifo = m_dir.filePath("tube");
        mkfifo(QFile::encodeName(fifo).constData(), 0600);
        QTest::newRow("a pipe") << QStringList{sent, fifo} << "n'est pas un fichier ordinaire";
    }
    void badInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QString out;
        QString err;
        // Status 2 keeps refused input apart from a copy that was marked and failed, which gives
        // 1.
        QCOMPARE(run(args, &out, &err), 2);
        QVERIFY2(err.contains(message), qPrintable(err));
        QVERIFY(out.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestNoterCli)
#include "tst_notercli.moc"
