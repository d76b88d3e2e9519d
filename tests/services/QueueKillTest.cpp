// The queue under kill -9: an append that returned is never lost, and a child killed in
// the middle of its sends loses nothing; repeats are allowed (at-least-once), gaps are not.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <random>
#include <set>

#include "LoopbackCollector.h"
#include "core/Log.h"
#include "services/SqliteEventQueue.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bp::test::LoopbackCollector;

pid_t spawnChild(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(BP_QUEUE_CHILD));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, BP_QUEUE_CHILD, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int waitChild(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

struct QueueKill : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("bp_kill_" + std::to_string(::getpid()));
    fs::path file = dir / "events.db";
    QueueKill() {
        bp::Log::get().setEcho(false);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~QueueKill() override { fs::remove_all(dir); }
};

TEST_F(QueueKill, AnAppendThatReturnedSurvivesTheProcessBeingKilled) {
    const int status = waitChild(spawnChild({"append", file.string(), "200"}));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    std::string why;
    auto q = bp::SqliteEventQueue::open(file, why);
    ASSERT_TRUE(q) << why;
    ASSERT_EQ(q->size(), 200u);
    EXPECT_EQ(q->peek(200).back().name, "a199");
}

TEST_F(QueueKill, KilledInTheMiddleOfSendsNothingIsLost) {
    const int total = 60;
    {
        std::string why;
        auto q = bp::SqliteEventQueue::open(file, why);
        ASSERT_TRUE(q) << why;
        for (int i = 0; i < total; ++i) q->append("analytics", "e" + std::to_string(i), i);
    }
    LoopbackCollector collector;
    collector.delayMs = 15;  // so kills land while batches are in flight
    std::minstd_rand rng(7);
    for (int round = 0; round < 6; ++round) {
        pid_t pid = spawnChild({"upload", file.string(), collector.url()});
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 40));
        ::kill(pid, SIGKILL);
        waitChild(pid);
    }
    const int status = waitChild(spawnChild({"upload", file.string(), collector.url()}));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const auto got = collector.received();
    std::set<std::string> seen;
    int64_t highest = 0;
    for (auto& e : got) {
        // A repeat is an event resent after a kill; a new event never comes before an older one.
        if (seen.insert(e.name).second) {
            EXPECT_GT(e.id, highest) << e.name;
            highest = e.id;
        }
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(total));
    std::string why;
    EXPECT_EQ(bp::SqliteEventQueue::open(file, why)->size(), 0u);
}

}  // namespace
