// An exclusive advisory lock on a side file (flock), held for the life of the object.
// The kernel drops it when the holder's descriptors close, so a killed process never
// leaves a stale lock behind.
#pragma once

#include <filesystem>
#include <string>

namespace bp {

class FileLock {
  public:
    enum class Status { Locked, HeldElsewhere, Failed };

    // Creates the file if needed and tries the lock without waiting.
    static FileLock tryLock(const std::filesystem::path& file);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    Status status() const { return status_; }
    // Why the lock failed (empty when Locked or HeldElsewhere).
    const std::string& error() const { return error_; }

  private:
    FileLock() = default;
    void release();

    int fd_ = -1;
    Status status_ = Status::Failed;
    std::string error_;
};

}  // namespace bp
