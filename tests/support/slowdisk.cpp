/*
 * Slows SQLite's reads by putting a layer between it and the real file system. The first
 * setSlowDiskDelay call copies the default VFS, replaces its open function and registers the copy
 * as the new default; databases opened before that call are not slowed. Each file opened through
 * it is a SlowFile whose methods forward to the real file behind it, with a sleep before a read.
 * Later calls only change the delay, which files already open feel at their next read.
 */
#include "support/slowdisk.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Atomic because reads may run in another thread than the one that sets the delay.
std::atomic<int> delayUs{0};
// Null until the layer is registered, so it also tells setSlowDiskDelay whether that has been
// done.
sqlite3_vfs* realVfs = nullptr;
sqlite3_vfs slowVfs;
// One table for all slow files; a null xRead means that it has not been filled yet.
sqlite3_io_methods slowMethods;

// The file as SQLite sees it, followed by the real file.
struct SlowFile
{
    // Must come first: SQLite handles the object as a sqlite3_file and finds the methods through
    // it.
    sqlite3_file base;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<SlowFile*>(f)->real();
}

int slowRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    // The sleep is per call, whatever the amount: at 500 microseconds, 20 reads take at least 10
    // ms.
    if (const int us = delayUs.load())
        std::this_thread::sleep_for(std::chrono::microseconds(us));
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}


void fillMethods(const sqlite3_io_methods* m)
{
    // Copying first carries over iVersion, which tells SQLite which of the methods it may call.
    slowMethods = *m;
    slowMethods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
    slowMethods.xRead = slowRead;
    slowMethods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
        return real(f)->pMethods->xWrite(real(f), b, n, o);
    };
    slowMethods.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); };
    slowMethods.xSync = [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); };
    slowMethods.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); };
    slowMethods.xLock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); };
    slowMethods.xUnlock = [](sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); };
    slowMethods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return real(f)->pMethods->xCheckReservedLock(real(f), out);
    };
    slowMethods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        return real(f)->pMethods->xFileControl(real(f), op, arg);
    };
    slowMethods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
    slowMethods.xDeviceCharacteristics = [](sqlite3_file* f) {
        return real(f)->pMethods->xDeviceCharacteristics(real(f));
    };
    // The shared-memory methods exist from version 2 on and the fetch methods from version 3, so
    // an older table ends early.
    if (m->iVersion < 2)
        return;
    slowMethods.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** p) {
        return real(f)->pMethods->xShmMap(real(f), page, size, extend, p);
    };
    slowMethods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
    };
    slowMethods.xShmBarrier = [](sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); };
    slowMethods.xShmUnmap = [](sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); };
    if (m->iVersion < 3)
        return;
    // No memory-mapped pages: every page is read.
    slowMethods.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** p) {
        *p = nullptr;
        // Success with a null pointer tells SQLite that no mapping is available, and it turns to
        // xRead, where the delay is.
        return SQLITE_OK;
    };
    slowMethods.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
}

int slowOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* slow = reinterpret_cast<SlowFile*>(file);
    // With null methods SQLite does not call xClose on a file whose opening failed.
    slow->base.pMethods = nullptr;
    // The real VFS gets its own pointer and the memory behind the SlowFile, as if SQLite had
    // called it directly.
    const int rc = realVfs->xOpen(realVfs, name, slow->real(), flags, outFlags);
    if (rc == SQLITE_OK && slow->real()->pMethods) {
        if (!slowMethods.xRead)
            fillMethods(slow->real()->pMethods);
        slow->base.pMethods = &slowMethods;
    }
    return rc;
}

} // namespace

void setSlowDiskDelay(int microseconds)
{
    if (!realVfs) {
        realVfs = sqlite3_vfs_find(nullptr);
        slowVfs = *realVfs;
        slowVfs.zName = "tavelin-slow-disk";
        // SQLite allocates this many bytes per file, so it must cover the wrapper and the real
        // file that real() finds right after it.
        slowVfs.szOsFile = int(sizeof(SlowFile)) + realVfs->szOsFile;
        slowVfs.xOpen = slowOpen;
        slowVfs.pNext = nullptr;
        // The 1 makes it the default, so code that opens a database without naming a VFS gets the
        // slow one.
        sqlite3_vfs_register(&slowVfs, 1);
    }
    delayUs = microseconds;
}
