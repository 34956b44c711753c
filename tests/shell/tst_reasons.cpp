#include "shell/reasons.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// What Qt reports with the system's English text reaches the user in French.
class TestReasons : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileReasons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "absent/x.txt" << int(QIODevice::ReadOnly)
                                 << "le fichier ou le dossier n'existe pas";
        // Qt refuses a folder itself, with no error number.
        QTest::newRow("folder") << "." << int(QIODevice::ReadOnly) << "c'est un dossier";
        QTest::newRow("under a file") << "fichier/x.txt" << int(QIODevice::WriteOnly)
                                      << "un élément du chemin n'est pas un dossier";
        // An error number left by an earlier call is not this failure's.
        QTest::newRow("no name, stale error number")
            << "" << int(QIODevice::ReadOnly) << "le fichier ne peut pas être lu ou écrit";
    }
    void fileReasons()
    {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile plain(dir.filePath("fichier"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QFile file(name.isEmpty() ? QString() : dir.filePath(name));
        errno = ENOTTY;
        QVERIFY(!file.open(QIODevice::OpenMode(mode)));
        QCOMPARE(fileReason(file), reason);
    }
};

QTEST_APPLESS_MAIN(TestReasons)
#include "tst_reasons.moc"
