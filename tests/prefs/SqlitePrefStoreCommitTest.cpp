// Commits of the SQLite store under trouble: a frame without writes must not touch the
// database at all, and a failed commit keeps every write for the next frame.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include "PrefsTestUtil.h"
#include "prefs/SqlitePrefStore.h"

namespace bp {
namespace {

using Status = SqlitePrefStore::OpenResult::Status;
using test::LogCapture;
using test::ScratchDir;

// Another connection holding the database's write lock, as a stuck external tool would.
class ForeignWriter {
  public:
    explicit ForeignWriter(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~ForeignWriter() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

  private:
    sqlite3* db_ = nullptr;
};

class SqliteCommit : public ::testing::Test {
  protected:
    void SetUp() override {
        auto r = SqlitePrefStore::open(file);
        ASSERT_EQ(r.status, Status::Ok) << r.message;
        store = std::move(r.store);
        store->setInt("currentLevel", 1);
        store->commitFrame();
        log.clearAll();
    }
    std::unique_ptr<SqlitePrefStore> reopen() {
        store.reset();
        auto r = SqlitePrefStore::open(file);
        EXPECT_EQ(r.status, Status::Ok) << r.message;
        return std::move(r.store);
    }

    LogCapture log;
    ScratchDir dir;
    std::filesystem::path file = dir / "prefs.sqlite";
    std::unique_ptr<SqlitePrefStore> store;
};

TEST_F(SqliteCommit, FrameWithoutWritesStartsNoTransaction) {
    ForeignWriter writer(file);
    // Any BEGIN would now fail with "database is locked" and be logged.
    store->commitFrame();
    store->setInt("currentLevel", 1);  // same value: not a change
    store->commitFrame();
    EXPECT_EQ(store->pendingCount(), 0u);
    EXPECT_TRUE(log.errors().empty()) << log.all();
}

TEST_F(SqliteCommit, BusyDatabaseKeepsWritesAndLogsOnceUntilItClears) {
    {
        ForeignWriter writer(file);
        store->setInt("currentLevel", 2);
        store->setFloat("Sensitivity", 0.5f);
        for (int frame = 0; frame < 3; ++frame) store->commitFrame();
        EXPECT_EQ(store->pendingCount(), 2u);
        EXPECT_EQ(store->getInt("currentLevel", 0), 2) << "reads keep serving the unsaved value";
        store->setInt("UnlockLevel", 1);  // writes made during the outage join the retry
        store->commitFrame();
        auto errors = log.errors();
        ASSERT_EQ(errors.size(), 1u) << log.all();
        EXPECT_NE(errors[0].find(file.string()), std::string::npos);
        EXPECT_NE(errors[0].find("locked"), std::string::npos) << errors[0];
    }
    store->commitFrame();
    EXPECT_EQ(store->pendingCount(), 0u);
    EXPECT_EQ(log.linesContaining("works again after 4 failed attempt(s)").size(), 1u) << log.all();

    auto s = reopen();
    EXPECT_EQ(s->getInt("currentLevel", 0), 2);
    EXPECT_EQ(s->getFloat("Sensitivity", 0.f), 0.5f);
    EXPECT_EQ(s->getInt("UnlockLevel", 0), 1);
}

// Makes every write to a regular file fail with EFBIG, as a full disk would fail them.
class NoFileWrites {
  public:
    NoFileWrites() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit none = saved_;
        none.rlim_cur = 0;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    }
    ~NoFileWrites() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit saved_{};
    sighandler_t oldHandler_;
};

TEST_F(SqliteCommit, WriteErrorKeepsWritesInMemoryAndTheRetrySavesThem) {
    for (int i = 0; i < 200; ++i) store->setInt("SaveUnlockLvl" + std::to_string(i), i);
    {
        NoFileWrites full;
        for (int frame = 0; frame < 3; ++frame) store->commitFrame();
        EXPECT_EQ(store->pendingCount(), 200u);
        EXPECT_EQ(store->getInt("SaveUnlockLvl199", -1), 199);
    }
    auto errors = log.errors();
    ASSERT_EQ(errors.size(), 1u) << log.all();
    EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];

    store->commitFrame();
    EXPECT_EQ(store->pendingCount(), 0u);
    auto s = reopen();
    for (int i = 0; i < 200; ++i) ASSERT_EQ(s->getInt("SaveUnlockLvl" + std::to_string(i), -1), i) << i;
    EXPECT_EQ(test::rawSql(file, "PRAGMA integrity_check"), "ok");
}

}  // namespace
}  // namespace bp
