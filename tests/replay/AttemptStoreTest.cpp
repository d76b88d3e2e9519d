// The attempts kept under the data directory: the newest few per level and the best,
// whatever order they come in, and a damaged file on the way loses nothing else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/replay/AttemptStore.h"

namespace fs = std::filesystem;

namespace {

// Saves made-up attempts with saveAttempt and decodes the files again, so the checks see what is
// on disk. TempDir gives each test its own folder, emptied before and after, and its name joins
// the process id and the test name so that parallel runs stay apart. It has to be created inside a
// running test, because current_test_info() is null elsewhere.
struct TempDir {
    fs::path path =
        fs::temp_directory_path() / ("bp_replays_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempDir() { fs::remove_all(path); }
    ~TempDir() { fs::remove_all(path); }
};

replay::AttemptRecord attempt(int level, replay::Outcome outcome, int stars, size_t steps) {
    replay::AttemptRecord r;
    r.level = level;
    r.outcome = outcome;
    r.stars = stars;
    r.steps.assign(steps, replay::StepControls{.accelerate = true});
    // Rounds up to one hash per 50 steps begun, which the decoder insists on: 80 steps give 129 /
    // 50 = 2.
    r.poseHashes.assign((steps + 49) / 50, 42);
    return r;
}

replay::AttemptRecord read(const fs::path& p) {
    replay::DecodeResult d = replay::readAttemptFile(p.string());
    EXPECT_TRUE(d) << d.error;
    // A failed read is noted as a test failure, and the empty record lets the caller carry on
    // without dereferencing a missing one.
    return d ? *d.record : replay::AttemptRecord{};
}

TEST(AttemptStore, KeepsTheNewestFewAndTheBest) {
    TempDir dir;
    using replay::Outcome;
    // Attempt 2 is the best (three stars, quick) and soon the oldest.
    const replay::AttemptRecord made[] = {
        attempt(7, Outcome::Crashed, 0, 100), attempt(7, Outcome::Parked, 3, 400),
        attempt(7, Outcome::Parked, 2, 300),  attempt(7, Outcome::Unfinished, 0, 50),
        attempt(7, Outcome::Parked, 3, 500),  attempt(7, Outcome::Crashed, 0, 80),
        attempt(7, Outcome::Parked, 1, 200),  attempt(7, Outcome::Parked, 3, 450),
    };
    // A crash does not become the best even when there is none yet. The later three-star attempts
    // take 500 and 450 steps against the best's 400, so they do not replace it.
    const bool newBest[] = {false, true, false, false, false, false, false, false};
    for (size_t i = 0; i < std::size(made); ++i) {
        const replay::SavedAttempt s = replay::saveAttempt(dir.path, made[i], 5);
        ASSERT_TRUE(s.error.empty()) << s.error;
        EXPECT_EQ(s.newBest, newBest[i]) << "attempt " << i + 1;
    }
    replay::saveAttempt(dir.path, attempt(8, Outcome::Parked, 1, 10), 5);  // another level, apart

    const std::vector<fs::path> kept = replay::listAttempts(dir.path, 7);
    ASSERT_EQ(kept.size(), 5u);
    // Eight were saved and five are kept, so numbers 4 to 8 remain. Numbers start at 1, which
    // makes kept[0] the same attempt as made[3].
    EXPECT_EQ(kept.front().filename(), "attempt_000004.bpr");
    EXPECT_EQ(kept.back().filename(), "attempt_000008.bpr");
    for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(read(kept[i]), made[3 + i]);
    // Attempt 2 is no longer among the numbered files, so the best has to be a copy of its own.
    EXPECT_EQ(read(replay::levelFolder(dir.path, 7) / "best.bpr"), made[1]);
    EXPECT_EQ(replay::listAttempts(dir.path, 8).size(), 1u);
}

TEST(AttemptStore, ADamagedBestIsReplacedAndNothingElseLost) {
    TempDir dir;
    const fs::path folder = replay::levelFolder(dir.path, 0);
    // This save also creates the level's folder, which the two streams below need, as ofstream
    // does not create directories.
    replay::saveAttempt(dir.path, attempt(0, replay::Outcome::Crashed, 0, 60));
    // Nine bytes: the right start and half of the version. It looks like a replay file but cannot
    // be decoded, so there is no old best to compare with.
    std::ofstream(folder / "best.bpr", std::ios::binary) << "BPREPLAY\x01";
    std::ofstream(folder / "notes.txt") << "not an attempt";

    const replay::SavedAttempt s = replay::saveAttempt(dir.path, attempt(0, replay::Outcome::Parked, 1, 90));
    ASSERT_TRUE(s.error.empty()) << s.error;
    EXPECT_TRUE(s.newBest);
    EXPECT_EQ(read(folder / "best.bpr").steps.size(), 90u);
    // Counts the two numbered attempts; best.bpr and notes.txt are not listed.
    EXPECT_EQ(replay::listAttempts(dir.path, 0).size(), 2u);
    EXPECT_TRUE(fs::exists(folder / "notes.txt")) << "files the store does not own are left alone";
}

TEST(AttemptStore, AnUnwritableFolderIsAnErrorNotACrash) {
    TempDir dir;
    fs::create_directories(dir.path);
    // A plain file in the folder's place makes creating the folder fail for every user, whereas
    // permission bits would not stop root.
    std::ofstream(dir.path / "level_002") << "a file where the folder should be";
    const replay::SavedAttempt s = replay::saveAttempt(dir.path, attempt(2, replay::Outcome::Parked, 3, 10));
    EXPECT_TRUE(s.path.empty());
    EXPECT_NE(s.error.find("level_002"), std::string::npos) << s.error;
}

}  // namespace
