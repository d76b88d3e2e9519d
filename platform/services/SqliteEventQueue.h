// The durable event queue: one SQLite file of its own under the data directory (WAL,
// synchronous=NORMAL). An append is one write() of a line to a pending file beside it
// (events.db.pending), so it costs the calling thread a system call, not a database
// commit, and survives the process being killed the moment it returns; a folder thread
// moves pending lines into the database in one transaction, recording how far it got
// in the same transaction, so a kill between the two never doubles an event. A damaged
// database is moved aside with a log line and a new queue is started, so the game goes
// on. Bounded: past the bound the oldest events are dropped and counted, which keeps a
// machine without a collector from filling its disk.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "services/EventQueue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bp {

class SqliteEventQueue : public EventQueue {
  public:
    static constexpr size_t kDefaultBound = 5000;

    // Null when no queue can be had at `file` (the reason is logged and put in `why`).
    static std::unique_ptr<SqliteEventQueue> open(const std::filesystem::path& file, std::string& why,
                                                  size_t bound = kDefaultBound);
    // Read-only look at a queue another process may be writing (busparking --events).
    static std::unique_ptr<SqliteEventQueue> openForReading(const std::filesystem::path& file,
                                                            std::string& why);
    ~SqliteEventQueue() override;

    bool append(std::string_view service, std::string_view name, int64_t timeMs) override;
    std::vector<QueuedEvent> peek(size_t limit) const override;
    void acknowledge(int64_t seq) override;
    size_t size() const override;
    int64_t dropped() const override;
    void clear() override;
    std::string where() const override { return file_.string(); }

    // A random identity made with the file: with the sequence number it names an event
    // uniquely, so a collector can drop the repeats of an at-least-once upload.
    std::string installId() const { return installId_; }
    // Where a damaged file was moved on open; empty when none was.
    const std::filesystem::path& movedAside() const { return movedAside_; }

    // Moves every pending line into the database now (tests, shutdown).
    void fold();

  private:
    SqliteEventQueue() = default;
    bool exec(const char* sql);
    void logFailure(const char* what) const;
    bool insertLocked(std::string_view service, std::string_view name, int64_t timeMs);
    void trimLocked();
    void foldLocked();  // with mutex_ held
    void startFolder();

    // The pending file: appends hold journalMutex_ only; folding reads it under mutex_.
    int journalFd_ = -1;
    std::mutex journalMutex_;
    size_t journalPending_ = 0;  // lines written and not folded yet
    int64_t folded_ = 0;         // bytes of the pending file already in the database
    std::thread folder_;
    std::condition_variable_any folderWake_;
    bool stopping_ = false;

    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    size_t bound_ = kDefaultBound;
    size_t count_ = 0;
    int64_t dropped_ = 0;
    std::string installId_;
    mutable bool reportedFailure_ = false;
};

}  // namespace bp
