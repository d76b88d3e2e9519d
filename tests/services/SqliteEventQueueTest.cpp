// The durable event queue on a temp file: survives reopening, keeps its bound and count
// across runs, stores names verbatim, and moves a damaged file aside and goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "services/SqliteEventQueue.h"

namespace {

namespace fs = std::filesystem;

// Each test works on real files in a temp directory and ends a run by letting the queue's scope
// close, then opens the same path again to see what lasted. The tests read through peek(), which
// takes nothing out, so they can look several times; events leave by acknowledge() or by the
// bound. Queues are locals of the test body, so they are gone before the fixture's destructor
// deletes the directory.
struct SqliteQueue : ::testing::Test {
    // The test name and process id keep tests running in parallel processes apart. file is built
    // from dir, so dir has to be declared first.
    fs::path dir =
        fs::temp_directory_path() /
        ("bp_queue_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
         std::to_string(::getpid()));
    fs::path file = dir / "events.db";
    SqliteQueue() {
        bp::Log::get().setEcho(false);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~SqliteQueue() override { fs::remove_all(dir); }
    std::unique_ptr<bp::SqliteEventQueue> open(size_t bound = bp::SqliteEventQueue::kDefaultBound) {
        std::string why;
        auto q = bp::SqliteEventQueue::open(file, why, bound);
        // A failed open is recorded with its reason but does not end the test, so q can still be
        // null on return.
        EXPECT_TRUE(q) << why;
        return q;
    }
    static std::vector<std::string> names(const bp::EventQueue& q) {
        std::vector<std::string> out;
        for (auto& e : q.peek(1000)) out.push_back(e.name);
        return out;
    }
};

TEST_F(SqliteQueue, EventsAndIdentitySurviveReopeningAndSequenceKeepsRising) {
    int64_t lastSeq = 0;
    std::string install;
    {
        auto q = open();
        q->append("analytics", "level_fail7", 1000);
        q->append("engine", "GameStart", 1001);
        lastSeq = q->peek(10).back().seq;
        install = q->installId();
        EXPECT_EQ(install.size(), 32u);
    }
    auto q = open();
    EXPECT_EQ(names(*q), (std::vector<std::string>{"level_fail7", "GameStart"}));
    EXPECT_EQ(q->peek(10)[0].service, "analytics");
    EXPECT_EQ(q->peek(10)[0].timeMs, 1000);
    EXPECT_EQ(q->installId(), install);
    // Acknowledging the newest number removes both events, not just that one, so Tap3 alone makes
    // the size 1 below.
    q->acknowledge(lastSeq);
    q->append("analytics", "Tap3", 1002);
    EXPECT_GT(q->peek(1)[0].seq, lastSeq);  // an acknowledged number is never reused
    EXPECT_EQ(q->size(), 1u);
}

TEST_F(SqliteQueue, NamesAreStoredVerbatimNotAsSql) {
    auto q = open();
    const std::string tricky = "x'); DROP TABLE events; --";
    q->append("analytics", tricky, 1);
    // A second append that can be read back shows the table outlived the first name.
    q->append("analytics", "after", 2);
    EXPECT_EQ(names(*q), (std::vector<std::string>{tricky, "after"}));
}

TEST_F(SqliteQueue, BoundDropsTheOldestAndTheCountPersists) {
    {
        auto q = open(10);
        for (int i = 0; i < 25; ++i) q->append("analytics", "e" + std::to_string(i), i);
        // The bound is an upper limit, so fewer than 10 may be left. What must hold is the sum: 10
        // kept, for instance, means 15 dropped out of 25.
        EXPECT_LE(q->size(), 10u);
        EXPECT_EQ(q->size() + static_cast<size_t>(q->dropped()), 25u);
        auto left = names(*q);
        EXPECT_EQ(left.back(), "e24");  // the newest are the ones kept
    }
    auto q = open(10);
    // At most 10 events are kept, so the sum reaches 25 only if the dropped count was stored too;
    // a count restarted at 0 would give 10 or less.
    EXPECT_EQ(q->size() + static_cast<size_t>(q->dropped()), 25u);
}

TEST_F(SqliteQueue, DamagedFilesAreMovedAsideAndANewQueueStarts) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The first case has a wrong header, the second a right one followed by 4080 bytes of garbage,
    // 4096 in all. The length 16 is passed because the literal holds a zero byte, where a plain
    // conversion to std::string would stop after 15 characters.
    const Case cases[] = {
        {"not a database",
         std::string("this is not an SQLite file at all, just text") + std::string(4000, 'x')},
        {"header then garbage", std::string("SQLite format 3\0", 16) + std::string(4080, '\xff')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty directory keeps a file moved aside in the first case from passing
        // for the second's.
        fs::remove_all(dir);
        fs::create_directories(dir);
        {
            std::ofstream out(file, std::ios::binary);
            out << c.bytes;
        }
        // Forgets earlier lines, so a match below comes from this case.
        bp::Log::get().clearRecent();
        auto q = open();
        ASSERT_TRUE(q);
        EXPECT_FALSE(q->movedAside().empty());
        EXPECT_TRUE(fs::exists(q->movedAside()));
        EXPECT_EQ(q->size(), 0u);
        EXPECT_TRUE(q->append("analytics", "works", 1));
        bool logged = false;
        for (auto& line : bp::Log::get().takeRecent())
            if (line.find("was damaged") != std::string::npos) logged = true;
        EXPECT_TRUE(logged);
    }
}

TEST_F(SqliteQueue, PendingLinesAreFoldedOnceAndACutOffLineIsDropped) {
    {
        auto q = open();
        q->append("analytics", "e1", 1);
    }
    {
        std::ofstream pending(file.string() + ".pending", std::ios::app | std::ios::binary);
        // No newline ends the line. e2, appended after reopening, must come out whole and not
        // joined to this remnant.
        pending << "2\tanalytics\tcut-o";  // a kill inside write()
    }
    {
        auto q = open();
        q->append("analytics", "e2", 3);
        EXPECT_EQ(names(*q), (std::vector<std::string>{"e1", "e2"}));
    }
    auto q = open();  // reopening folds nothing twice
    EXPECT_EQ(names(*q), (std::vector<std::string>{"e1", "e2"}));
    // Tabs separate the fields of a pending line, so a name holding one is refused.
    EXPECT_FALSE(q->append("analytics", "tab\tinside", 4));
}

TEST_F(SqliteQueue, AReaderSeesWhatTheWriterQueued) {
    auto writer = open();
    writer->append("analytics", "level_complete3", 5);
    writer->fold();
    std::string why;
    auto reader = bp::SqliteEventQueue::openForReading(file, why);
    ASSERT_TRUE(reader) << why;
    EXPECT_EQ(names(*reader), std::vector<std::string>{"level_complete3"});
    EXPECT_FALSE(bp::SqliteEventQueue::openForReading(dir / "absent.db", why));
}

}  // namespace
