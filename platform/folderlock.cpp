/*
 * Takes flock locks on a file in a folder by polling without blocking until a deadline. One
 * process-wide FolderLock keeps the program's shared hold; ExclusiveProgramFolder borrows and
 * converts it when it is held on the current folder, or else makes its own, and its destructor
 * gives back or deletes accordingly. A borrowed hold must not be released or replaced in the
 * meantime.
 */
#include "platform/folderlock.h"

#include "platform/paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

FolderLock::FolderLock(const QString &folder, const QString &file) : m_folder(QDir::cleanPath(folder)), m_file(file) {}

FolderLock::~FolderLock() {
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor drops the lock
}

// Opens the file once and reuses the descriptor for later modes; O_CLOEXEC keeps started programs
// from inheriting it and prolonging the lock. With waitMs 0 there is one attempt, otherwise a
// retry about every 20 ms.
bool FolderLock::take(int operation, int waitMs) {
    if (m_fd < 0) {
        const QByteArray p = QFile::encodeName(QDir(m_folder).filePath(m_file));
        m_fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0)
            return false;
    }
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (::flock(m_fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (clock.elapsed() >= waitMs)
            return false;
        QThread::msleep(20);
    }
}

bool FolderLock::lockShared(int waitMs) {
    if (m_mode == Mode::Shared)
        return true;
    const bool ok = take(LOCK_SH, waitMs);
    if (ok)
        m_mode = Mode::Shared;
    return ok;
}

// After a refused conversion the shared lock is retaken with a blocking call, so this can take
// longer than waitMs.
bool FolderLock::lockExclusive(int waitMs) {
    if (m_mode == Mode::Exclusive)
        return true;
    if (take(LOCK_EX, waitMs)) {
        m_mode = Mode::Exclusive;
        return true;
    }
    // A refused conversion may have dropped the shared hold: take it back.
    if (m_mode == Mode::Shared && ::flock(m_fd, LOCK_SH) != 0)
        m_mode = Mode::None;
    return false;
}

void FolderLock::unlock() {
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
    m_mode = Mode::None;
}

namespace {
std::unique_ptr<FolderLock> &programHold() {
    static std::unique_ptr<FolderLock> hold;
    return hold;
}
} // namespace

bool holdProgramFolder(int waitMs) {
    auto &hold = programHold();
    const QString folder = QDir::cleanPath(programFolder());
    if (!hold || hold->folder() != folder)
        hold = std::make_unique<FolderLock>(folder);
    return hold->lockShared(waitMs);
}

void releaseProgramFolder() { programHold().reset(); }

ExclusiveProgramFolder::ExclusiveProgramFolder(int waitMs) {
    auto &hold = programHold();
    // A second FolderLock would count as another holder and be refused because of this program's
    // own shared lock.
    if (hold && hold->folder() == QDir::cleanPath(programFolder()) && hold->mode() != FolderLock::Mode::None) {
        m_lock = hold.get();
    } else {
        m_lock = new FolderLock(programFolder());
        m_own = true;
    }
    m_acquired = m_lock->lockExclusive(waitMs);
}

ExclusiveProgramFolder::~ExclusiveProgramFolder() {
    if (m_own)
        delete m_lock;
    else if (m_acquired)
        m_lock->lockShared(60000);
}

} // namespace platform
