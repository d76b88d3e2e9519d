// Crash safety of the SQLite store: a child process commits frames as fast as it can and
// is killed with SIGKILL at random moments (including mid-open and mid-create). After
// every kill the file must open cleanly, pass SQLite's integrity check, and hold every
// frame the child reported as committed, each frame whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>

#include "PrefsTestUtil.h"
#include "prefs/SqlitePrefStore.h"

namespace bp {
namespace {

using Status = SqlitePrefStore::OpenResult::Status;

constexpr int kKills = 60;
constexpr int kKeysPerFrame = 100;

std::string frameKey(int frame) {
    return "f" + std::to_string(frame);
}
// Long slot keys make every frame's transaction span a dozen pages, so kills land inside
// multi-page WAL writes and long-running writers reach an automatic checkpoint.
std::string slotKey(int i) {
    return "k" + std::to_string(i) + std::string(400, '.');
}

// The child: continue numbering from what is stored, and for each frame write every
// slot key plus one key of its own, commit, then report the frame number.
[[noreturn]] void runWriter(const std::filesystem::path& file, int reportFd) {
    Log::get().setEnabled(false);
    auto r = SqlitePrefStore::open(file);
    if (r.status != Status::Ok) _exit(3);
    PrefStore& s = *r.store;
    for (int frame = s.getInt("frame", 0) + 1;; ++frame) {
        for (int i = 0; i < kKeysPerFrame; ++i) s.setInt(slotKey(i), frame);
        s.setInt(frameKey(frame), frame);
        s.setInt("frame", frame);
        s.commitFrame();
        if (write(reportFd, &frame, sizeof frame) != sizeof frame) _exit(4);
    }
}

void sleepMicros(long us) {
    timespec ts{us / 1000000, (us % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

// Kills the writer if the test bails out early, so no child outlives it.
struct ChildGuard {
    pid_t pid;
    ~ChildGuard() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Reads reports until `count` more frames have been committed; false if the writer died.
bool awaitFrames(int fd, int count, int& lastReported) {
    for (int n = 0; n < count; ++n) {
        int frame = 0;
        if (read(fd, &frame, sizeof frame) != sizeof frame) return false;
        lastReported = std::max(lastReported, frame);
    }
    return true;
}

TEST(SqliteStoreCrash, KilledWriterNeverCorruptsAndLosesOnlyTheFrameInProgress) {
    test::LogCapture log;
    test::ScratchDir dir;
    const auto file = dir / "prefs.sqlite";
    std::mt19937 rng(20240611);
    // Kill moments are tied to the writer's progress rather than the clock, so a slow
    // machine or a sanitizer build gets the same mix: a quarter soon after fork (during
    // open or creation), half a few frames in (mid-commit), a quarter after enough frames
    // for the WAL to reach an automatic checkpoint.
    std::uniform_int_distribution<long> earlyUs(0, 3000);
    std::uniform_int_distribution<int> fewFrames(1, 20);
    std::uniform_int_distribution<int> manyFrames(100, 180);
    std::uniform_int_distribution<long> jitterUs(0, 400);

    int lastReported = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            runWriter(file, fds[1]);
        }
        ChildGuard guard{child};
        close(fds[1]);
        if (kill % 4 == 0) {
            sleepMicros(earlyUs(rng));
        } else {
            int frames = kill % 4 == 3 ? manyFrames(rng) : fewFrames(rng);
            ASSERT_TRUE(awaitFrames(fds[0], frames, lastReported))
                << "writer died on its own at kill " << kill;
            sleepMicros(jitterUs(rng));
        }
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        guard.pid = 0;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended on its own with status " << status << " at kill " << kill;
        int frame = 0;
        while (read(fds[0], &frame, sizeof frame) == sizeof frame)
            lastReported = std::max(lastReported, frame);
        close(fds[0]);

        // Killed before the store's file was renamed into place: nothing can be torn yet.
        if (std::filesystem::exists(file))
            ASSERT_EQ(test::rawSql(file, "PRAGMA integrity_check", false), "ok") << "kill " << kill;
        else
            ASSERT_EQ(lastReported, 0);
        auto r = SqlitePrefStore::open(file);
        ASSERT_EQ(r.status, Status::Ok) << r.message;
        ASSERT_TRUE(r.movedAside.empty()) << "kill " << kill << " left a file judged unusable:\n"
                                          << log.all();
        const PrefStore& s = *r.store;
        const int stored = s.getInt("frame", 0);
        // Every reported frame is durable; at most the frame in flight (committed, not yet
        // reported) is ahead of the reports.
        ASSERT_GE(stored, lastReported) << "kill " << kill;
        ASSERT_LE(stored, lastReported + 1) << "kill " << kill;
        const int slotDefault = stored == 0 ? 0 : -1;  // no frame yet: no slot keys either
        for (int i = 0; i < kKeysPerFrame; ++i)
            ASSERT_EQ(s.getInt(slotKey(i), slotDefault), stored)
                << "frame " << stored << " is torn at slot " << i;
        for (int f = 1; f <= stored; ++f) ASSERT_EQ(s.getInt(frameKey(f), -1), f) << "frame " << f << " lost";
        ASSERT_FALSE(s.hasKey(frameKey(stored + 1)));
        lastReported = stored;
    }
    RecordProperty("framesCommitted", lastReported);
    EXPECT_TRUE(log.errors().empty()) << log.all();
}

}  // namespace
}  // namespace bp
