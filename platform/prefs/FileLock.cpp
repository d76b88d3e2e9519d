// flock-based exclusive lock on a side file.
#include "prefs/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace bp {

FileLock FileLock::tryLock(const std::filesystem::path& file) {
    FileLock lock;
    int fd;
    do {
        // Close-on-exec matters because a flock lasts while any duplicate of the descriptor is
        // open: a program started from here would otherwise keep the lock alive.
        fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        lock.error_ = "cannot open lock file " + file.string() + ": " + std::strerror(errno);
        return lock;
    }
    int rc;
    do {
        // LOCK_NB makes a held lock fail at once with EWOULDBLOCK; only an interrupting signal
        // causes a retry.
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first, since close may overwrite errno.
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) {
            lock.status_ = Status::HeldElsewhere;
        } else {
            lock.error_ = "cannot lock " + file.string() + ": " + std::strerror(err);
        }
        return lock;
    }
    lock.fd_ = fd;
    lock.status_ = Status::Locked;
    return lock;
}

// The source gives up its descriptor and holds -1, so its destructor cannot close the lock that
// moved here.
FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), status_(other.status_), error_(std::move(other.error_)) {
    other.status_ = Status::Failed;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // Drops any lock this object already holds before its descriptor is overwritten, which
        // would leak it.
        release();
        fd_ = std::exchange(other.fd_, -1);
        status_ = std::exchange(other.status_, Status::Failed);
        error_ = std::move(other.error_);
    }
    return *this;
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    // The lock file itself stays: unlinking it would let two processes lock two
    // different inodes under the same name.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace bp
