// TLS towards the club's server: a server of this test's own on the
// loopback (the run's shared one has only a Unix socket, where TLS does not
// apply), once offering TLS and once refusing it. The connection is made in
// both cases, and says which it is.

#include "correction/clubserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace correction;

namespace {

// Both ends use this one constant: initTestCase writes it to the file initdb reads, and connect()
// hands it to openClub.
const QString kPassword = QStringLiteral("mot de passe du banc TLS");

// A port of the loopback free a moment ago.
int freePort()
{
    // The zeroed sin_port asks the kernel to pick a port, and getsockname reads back which one it
    // gave. A failed bind or lookup leaves 0, which initTestCase refuses.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace

// initTestCase builds one certificate and one database cluster for the whole run; each data row
// then starts a server on it, connects once and stops it. The rows differ only in the server's ssl
// setting.
class TestClubTls : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_data;
    int m_port = 0;
    // Follows the result of the last pg_ctl start, so stop() does nothing when no server is up and
    // cleanupTestCase may call it after a row already has.
    bool m_running = false;

    // Runs a PostgreSQL program as the user the run's server runs as.
    bool run(const QString& program, const QStringList& args, QString* output = nullptr)
    {
        // PostgreSQL's server programs refuse to run as root, hence the detour through runuser
        // when a user is named. The "--" keeps options such as -D for the program instead of
        // runuser.
        const QString runAs = qEnvironmentVariable("TAVELIN_PG_RUNAS");
        const QString path = QDir(qEnvironmentVariable("TAVELIN_PG_BIN")).filePath(program);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (runAs.isEmpty())
            p.start(path, args);
        else
            p.start(QStringLiteral("runuser"), QStringList{"-u", runAs, "--", path} + args);
        // A program that cannot start, outlasts 60 seconds, crashes or returns a non-zero code
        // counts as failed alike.
        const bool ok =
            p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return ok;
    }

    bool start(bool ssl)
    {
        QString log;
        // The port fills %1 first, then the directory and the ssl word go in with a single arg
        // call, so a percent sign in the path is not taken for a placeholder.
        const QString options =
            QStringLiteral(
                "-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories='%2' -c "
                "ssl=%3 "
                "-c ssl_cert_file='%2/server.crt' -c ssl_key_file='%2/server.key' -c fsync=off")
                .arg(m_port)
                .arg(m_dir.path(), ssl ? "on" : "off");
        // With -w, pg_ctl returns once the server accepts connections, so the caller can connect
        // at once.
        m_running = run(
            "pg_ctl",
            {"-D", m_data, "-l", m_dir.filePath("server.log"), "-w", "-o", options, "start"}, &log);
        if (!m_running)
            qWarning("%s", qPrintable(log));
        return m_running;
    }

    void stop()
    {
        if (m_running)
            run("pg_ctl", {"-D", m_data, "-m", "fast", "-w", "stop"});
        m_running = false;
    }

    ClubError connect(ClubSession* session)
    {
        ClubServer s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = m_port;
        s.database = QStringLiteral("postgres");
        s.learner = QStringLiteral("tavelin_tls");
        s.password = kPassword;
        const ClubError e = openClub(s, QStringLiteral("tls"), session, 5, true);
        // The false keeps this lookup from reopening the connection. Its temporary handle is gone
        // by the next statement, as removeDatabase requires, and the name is free for the next
        // row.
        QSqlDatabase::database(QStringLiteral("tls"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("tls"));
        return e;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("TAVELIN_PG_BIN"))
            QSKIP("no PostgreSQL programs for the tests: run them through scripts/test.sh, which "
                  "sets "
                  "TAVELIN_PG_BIN");
        const QString runAs = qEnvironmentVariable("TAVELIN_PG_RUNAS");
        // QTemporaryDir gives access to its owner alone, so the other user must own the folder
        // before initdb can create the data in it.
        if (!runAs.isEmpty())
            QCOMPARE(QProcess::execute("chown", {runAs, m_dir.path()}), 0);
        m_data = m_dir.filePath("data");
        QFile pw(m_dir.filePath("pw"));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write(kPassword.toUtf8());
        pw.close();
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::MergedChannels);
        // With -nodes the key has no passphrase, so the server can start unattended.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                  "-subj", "/CN=localhost", "-keyout", m_dir.filePath("server.key"),
                                  "-out", m_dir.filePath("server.crt")});
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        // PostgreSQL rejects a private key that its group or others can read.
        QFile::setPermissions(m_dir.filePath("server.key"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!runAs.isEmpty())
            QCOMPARE(
                QProcess::execute("chown", {runAs, m_dir.filePath("server.key"),
                                            m_dir.filePath("server.crt"), m_dir.filePath("pw")}),
                0);
        QString log;
        QVERIFY2(run("initdb",
                     {"-D", m_data, "-U", "tavelin_tls", "-A", "scram-sha-256", "--pwfile",
                      m_dir.filePath("pw"), "-E", "UTF8", "--locale=C.UTF-8"},
                     &log),
                 qPrintable(log));
        m_port = freePort();
        QVERIFY(m_port > 0);
    }

    void cleanupTestCase() { stop(); }

    void encryptedWhenOffered_data()
    {
        QTest::addColumn<bool>("ssl");
        QTest::newRow("offers TLS") << true;
        QTest::newRow("refuses TLS") << false;
    }
    void encryptedWhenOffered()
    {
        QFETCH(bool, ssl);
        QVERIFY(start(ssl));
        ClubSession session;
        const ClubError e = connect(&session);
        // Stopped before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would leave the server up for the next row.
        stop();
        QCOMPARE(e.message, QString());
        QCOMPARE(session.encrypted, ssl);
        QCOMPARE(encryptionText(session.encrypted),
                 ssl ? QString("chiffrée (TLS)") : QString("non chiffrée"));
    }
};

QTEST_GUILESS_MAIN(TestClubTls)
#include "tst_clubtls.moc"
