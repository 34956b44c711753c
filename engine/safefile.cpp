#include "engine/safefile.h"

#include "shell/reasons.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporaries being written, removed by the signal handler. A slot is
// free (0), being filled (1) or holding a complete path (2); the handler only
// reads complete ones.
struct PendingFile
{
    std::atomic<int> state{0};
    char path[PATH_MAX]{};
};
constexpr int kPendingSlots = 32;
PendingFile g_pending[kPendingSlots];

// Every signal whose default action ends the process, but SIGKILL and SIGSTOP
// (which cannot be caught: removeStaleTemporaries() is for those) and the
// faults, after which nothing may be trusted.
constexpr int kCleanupSignals[] = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,  SIGUSR2,
                                   SIGALRM, SIGPIPE,   SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL};
struct sigaction g_previous[std::size(kCleanupSignals)];

void removePendingAndRaise(int sig)
{
    for (PendingFile& p : g_pending)
        if (p.state.load() == 2)
            ::unlink(p.path);
    for (size_t i = 0; i < std::size(kCleanupSignals); ++i)
        if (kCleanupSignals[i] == sig)
            ::sigaction(sig, &g_previous[i], nullptr);
    ::raise(sig);
}

void installHandlers()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, nullptr);
        for (size_t i = 0; i < std::size(kCleanupSignals); ++i) {
            ::sigaction(kCleanupSignals[i], nullptr, &g_previous[i]);
            // An ignored signal (nohup) stays ignored.
            if (g_previous[i].sa_handler == SIG_IGN)
                continue;
            struct sigaction cleanup {};
            cleanup.sa_handler = removePendingAndRaise;
            sigemptyset(&cleanup.sa_mask);
            ::sigaction(kCleanupSignals[i], &cleanup, nullptr);
        }
    });
}

int claimSlot(const QByteArray& path)
{
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kPendingSlots; ++i) {
        int expected = 0;
        if (!g_pending[i].state.compare_exchange_strong(expected, 1))
            continue;
        std::memcpy(g_pending[i].path, path.constData(), size_t(path.size()) + 1);
        g_pending[i].state.store(2);
        return i;
    }
    return -1; // written without the signal clean-up
}

void releaseSlot(int slot)
{
    if (slot >= 0)
        g_pending[slot].state.store(0);
}

bool namesANode(const QString& path)
{
    const QString abs = QFileInfo(path).absoluteFilePath();
    return abs.startsWith(QLatin1String("/dev/")) || abs.startsWith(QLatin1String("/proc/"));
}

} // namespace

SafeFile::SafeFile(const QString& target, Existing existing)
    : m_target(target), m_existing(existing)
{
}

SafeFile::~SafeFile()
{
    discard();
}

bool SafeFile::failWith(int errorNumber)
{
    if (m_error.isEmpty()) {
        m_errno = errorNumber;
        m_error = QStringLiteral("Impossible d'écrire le fichier %1 : %2")
                      .arg(m_target, frenchReason(errorNumber));
    }
    return false;
}

void SafeFile::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
}

bool SafeFile::open()
{
    installHandlers();
    const QByteArray name = QFile::encodeName(m_target);
    struct stat st {};
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return failWith(EISDIR);
        if (!S_ISREG(st.st_mode) || namesANode(m_target))
            return openInPlace();
        if (m_existing == Existing::Keep)
            return failWith(EEXIST);
        // A link is followed: the file it names is replaced, the link stays.
        char real[PATH_MAX];
        if (!::realpath(name.constData(), real))
            return failWith(errno);
        return openTemporary(QFile::decodeName(real), int(st.st_mode & 07777));
    }
    if (errno != ENOENT)
        return failWith(errno);
    if (namesANode(m_target))
        return openInPlace();
    return openTemporary(QFileInfo(m_target).absoluteFilePath(), -1);
}

bool SafeFile::openInPlace()
{
    // Non-blocking only to open: a FIFO that nobody reads is refused at once.
    m_fd = ::open(QFile::encodeName(m_target).constData(),
                  O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        if (errno == ENXIO) {
            fail(QStringLiteral("Impossible d'écrire dans %1 : aucun programme ne lit ce tube.")
                     .arg(m_target));
            m_errno = ENXIO;
            return false;
        }
        return failWith(errno);
    }
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
    m_inPlace = true;
    return true;
}

bool SafeFile::openTemporary(const QString& realTarget, int mode)
{
    m_finalPath = realTarget;
    // A name that leaves no room for the suffix has a short temporary.
    const QFileInfo info(realTarget);
    const QString stem = QFile::encodeName(info.fileName()).size() + 14 > NAME_MAX
                             ? info.dir().filePath(QStringLiteral("tavelin"))
                             : realTarget;
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_temporary = QStringLiteral("%1.%2.part")
                          .arg(stem)
                          .arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
        const QByteArray tmp = QFile::encodeName(m_temporary);
        m_slot = claimSlot(tmp);
        m_fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            // Held while this process lives: a temporary nobody holds is stale.
            ::flock(m_fd, LOCK_EX | LOCK_NB);
            // A replaced file keeps its permissions.
            if (mode >= 0)
                ::fchmod(m_fd, mode_t(mode));
            return true;
        }
        const int e = errno;
        releaseSlot(m_slot);
        m_slot = -1;
        m_temporary.clear();
        if (e == ENOENT) {
            fail(QStringLiteral("Impossible d'écrire le fichier %1 : le dossier « %2 » n'existe pas.")
                     .arg(m_target, QFileInfo(realTarget).path()));
            m_errno = e;
            return false;
        }
        if (e != EEXIST)
            return failWith(e);
    }
    return failWith(EEXIST);
}

bool SafeFile::write(const char* data, qint64 size)
{
    if (m_fd < 0 || !m_error.isEmpty())
        return false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(std::min<qint64>(size, qint64(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failWith(errno);
        }
        data += n;
        size -= n;
        m_position += n;
    }
    return true;
}

bool SafeFile::seek(qint64 position)
{
    if (m_fd < 0 || ::lseek(m_fd, off_t(position), SEEK_SET) < 0)
        return false;
    m_position = position;
    return true;
}

qint64 SafeFile::read(char* data, qint64 size)
{
    const ssize_t n = m_fd < 0 ? -1 : ::read(m_fd, data, size_t(size));
    if (n > 0)
        m_position += n;
    return n;
}

qint64 SafeFile::size() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return m_position;
    return qint64(st.st_size);
}

bool SafeFile::commit()
{
    if (m_fd < 0 || !m_error.isEmpty()) {
        discard();
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (m_durable && !m_inPlace && ::fdatasync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        failWith(e);
        discard();
        return false;
    }
    if (::close(fd) != 0 && errno != EINTR) {
        failWith(errno);
        discard();
        return false;
    }
    if (!m_inPlace && !replaceTarget()) {
        failWith(errno);
        discard();
        return false;
    }
    if (m_durable && !m_inPlace) {
        // The rename itself is on the disk once the folder is.
        const QByteArray folder = QFile::encodeName(QFileInfo(m_finalPath).absolutePath());
        const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    releaseSlot(m_slot);
    m_slot = -1;
    m_temporary.clear();
    return true;
}

// Swapping the two names, then removing the previous file under the
// temporary name, is as atomic as a rename over the target, and ext4 does
// not write the new file out to the disk at once as it does for that rename
// (which tripled the time of a sound build).
bool SafeFile::replaceTarget()
{
    const QByteArray from = QFile::encodeName(m_temporary);
    const QByteArray to = QFile::encodeName(m_finalPath);
    if (m_existing == Existing::Keep)
        return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
        ::unlink(from.constData());
        return true;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

void SafeFile::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    releaseSlot(m_slot);
    m_slot = -1;
    m_temporary.clear();
}

int removeStaleTemporaries(const QString& folder)
{
    static const QRegularExpression temporary(QStringLiteral("\\.[0-9a-f]{8}\\.part$"));
    int removed = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (!temporary.match(entry.fileName()).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(entry.filePath());
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // The writer holds its lock until it ends, however it ends.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
