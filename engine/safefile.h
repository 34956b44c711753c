#pragma once

#include <QString>

// A file written so that its target is replaced only by a complete file.
// A regular or missing target is written under a temporary name in its own
// folder and renamed over it by commit(); anything else (a failed write, a
// destructor without commit, or a signal that ends the process) removes the
// temporary and leaves the previous file as it was; a temporary that a killed
// process left is removed by removeStaleTemporaries(). A target that is a
// device or a FIFO (or a name under /dev or /proc) is written to as it is,
// and a directory is refused. SIGXFSZ is ignored, so that a file-size limit
// fails the write.
class SafeFile
{
public:
    enum class Existing
    {
        Replace, // a file of the target's name is replaced
        Keep     // it is kept, and the write fails with EEXIST
    };
    explicit SafeFile(const QString& target, Existing existing = Existing::Replace);
    ~SafeFile();
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    bool open();
    bool write(const char* data, qint64 size);
    // Positioning, for writers that come back to a header; false on a pipe.
    bool seek(qint64 position);
    qint64 position() const { return m_position; }
    qint64 read(char* data, qint64 size);
    qint64 size() const;
    // Replaces the target. After a failure nothing is left under a temporary name.
    bool commit();
    // Removes what was written, keeping the previous target.
    void discard();

    // The file, then its folder, reach the disk before commit() returns, so
    // that a power loss leaves the previous file or the complete new one.
    void setDurable(bool durable) { m_durable = durable; }

    // Marks the file as failed for a reason that is not the system's.
    void fail(const QString& message);

    const QString& target() const { return m_target; }
    bool writesInPlace() const { return m_inPlace; }
    // French, naming the target; empty while nothing failed.
    const QString& error() const { return m_error; }
    // The errno of the failure, 0 when it was not the system's.
    int systemError() const { return m_errno; }

private:
    bool failWith(int errorNumber);
    bool openInPlace();
    bool openTemporary(const QString& realTarget, int mode);
    bool replaceTarget();

    QString m_target;
    QString m_finalPath; // what the temporary is renamed to
    QString m_temporary;
    int m_fd = -1;
    int m_slot = -1;
    bool m_inPlace = false;
    Existing m_existing;
    bool m_durable = false;
    qint64 m_position = 0;
    QString m_error;
    int m_errno = 0;
};

// Removes from `folder` the temporaries that no living process writes (one
// killed while writing left them). Returns how many were removed.
int removeStaleTemporaries(const QString& folder);
