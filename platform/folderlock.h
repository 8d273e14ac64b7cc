#pragma once
// The program-folder lock. Every running program of a folder holds an
// advisory lock (flock) on the folder's lock file in shared mode; whatever
// replaces db.mdb or the programs (restore, compaction, the updater) takes it
// exclusively, or refuses when another program holds it. The kernel releases
// a lock when its holder ends, so a crashed program blocks nobody.
#include <QString>

namespace platform {

// The lock file's name in the program folder.
inline const QString kFolderLockFile = QStringLiteral("molu.lock");

// One lock on one folder's lock file (created when missing); another file
// name gives a lock of its own in the same folder. Two objects on one file
// are two holders, even in one process.
class FolderLock {
public:
    explicit FolderLock(const QString &folder, const QString &file = kFolderLockFile);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // Each tries for up to waitMs milliseconds; false when another holder is
    // in the way (or the lock file cannot be opened). lockExclusive on a
    // shared hold converts it, and on failure the hold is shared again.
    bool lockShared(int waitMs = 0);
    bool lockExclusive(int waitMs = 0);
    void unlock();

    enum class Mode { None, Shared, Exclusive };
    Mode mode() const { return m_mode; }
    QString folder() const { return m_folder; }

private:
    bool take(int operation, int waitMs);
    QString m_folder, m_file;
    int m_fd = -1;
    Mode m_mode = Mode::None;
};

// The shared hold of this program on the current program folder, taken at
// start-up and kept for the run. False when another program holds the folder
// exclusively for longer than waitMs (an update or a restore is running).
bool holdProgramFolder(int waitMs = 0);
void releaseProgramFolder();

// Takes the current program folder exclusively while it lives: this program's
// own shared hold is converted (and given back shared at the end), otherwise a
// lock of its own is taken. acquired() is false when another program runs.
class ExclusiveProgramFolder {
public:
    explicit ExclusiveProgramFolder(int waitMs = 0);
    ~ExclusiveProgramFolder();
    ExclusiveProgramFolder(const ExclusiveProgramFolder &) = delete;
    ExclusiveProgramFolder &operator=(const ExclusiveProgramFolder &) = delete;
    bool acquired() const { return m_acquired; }

private:
    FolderLock *m_lock = nullptr;
    bool m_own = false;
    bool m_acquired = false;
};

} // namespace platform
