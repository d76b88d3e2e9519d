// The durable preference store: one SQLite file in WAL mode, one connection. Reads are
// served from an in-memory table; writes go to that table at once and reach the file in
// one transaction per commitFrame(). Opening takes an exclusive lock so a second copy of
// the game is turned away, and a damaged file is moved aside rather than trusted.
//
// Not thread-safe: the main thread owns the store. Writes that were never committed are
// dropped (with a warning) when the store is destroyed; the frame loop commits every frame.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "prefs/FileLock.h"
#include "prefs/PrefStore.h"
#include "prefs/PrefTable.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bp {

class SqlitePrefStore final : public PrefStore {
  public:
    // The schema this build writes; files with another version are not used.
    static constexpr int kSchemaVersion = 1;

    struct OpenResult {
        enum class Status {
            Ok,      // store is set (possibly fresh after moving a damaged file aside, possibly read-only)
            InUse,   // another running copy holds the lock; nothing was touched
            Failed,  // could not open or create (permissions, I/O); the file was left as it was
        };
        Status status = Status::Failed;
        std::unique_ptr<SqlitePrefStore> store;
        // For InUse and Failed, and a read-only store: a sentence for the log or the player.
        std::string message;
        // When an unusable file was found: where it was moved (its -wal/-shm went with it).
        std::filesystem::path movedAside;
    };

    // Opens or creates the store at file (its directory is created if missing). The lock
    // lives in "<file>.lock".
    static OpenResult open(const std::filesystem::path& file);

    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    int getInt(std::string_view key, int def) const override { return table_.getInt(key, def); }
    float getFloat(std::string_view key, float def) const override { return table_.getFloat(key, def); }
    bool hasKey(std::string_view key) const override { return table_.find(key) != nullptr; }
    void setInt(std::string_view key, int value) override { table_.setInt(key, value); }
    void setFloat(std::string_view key, float value) override { table_.setFloat(key, value); }
    // On failure (disk full, I/O error) the error is logged once per kind and the writes
    // stay pending for the next commit.
    void commitFrame() override;
    std::vector<Entry> entries() const override { return table_.entries(); }

    const std::filesystem::path& file() const { return file_; }
    // Opened from a file that can be read but not written (permissions, a read-only disk):
    // everything loads, writes stay in memory and commitFrame() saves nothing.
    bool readOnly() const { return readOnly_; }
    // Keys written but not yet durable (non-zero after a failed commit).
    std::size_t pendingCount() const { return table_.changedCount(); }

  private:
    struct Statements;
    SqlitePrefStore(std::filesystem::path file, FileLock lock, sqlite3* db);
    void noteFailure(int rc, const std::string& detail);

    std::filesystem::path file_;
    FileLock lock_;  // declared first so it is released after the connection closes
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> stmts_;
    PrefTable table_;
    std::vector<int> loggedFailureKinds_;
    int failedCommits_ = 0;
    bool loggedThisOutage_ = false;
    bool readOnly_ = false;
};

}  // namespace bp
