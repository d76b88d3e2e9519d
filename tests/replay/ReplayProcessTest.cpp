// Replays through the real game: an attempt driven by a script in one process is played
// back by --replay in another along the same path, bad or outdated files are refused
// with one message, and "watch replay" shows the attempt and hands back to the
// level-complete panel without recording anything.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "game/replay/AttemptRecord.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Runs the game binary headless as a child process and judges it by its exit status, its JSON
// lines and its standard error. The ReplayProcess suite records one scripted attempt during
// set-up, and its tests share that file. They must leave it unchanged, so altered copies go to
// bad.bpr beside the replays folder. WatchReplay stands apart, with its own script and data
// directory, and compares the snapshots its script labels.
struct GameRun {
    int status = -1;
    std::vector<json> lines;  // JSON lines of standard output
    std::string err;
    const json& at(const std::string& label) const {
        for (const json& d : lines)
            if (d.contains("label") && d["label"] == label) return d;
        // Static, because a reference to it is returned. A label that was not printed gives this
        // empty object, which callers can detect with empty().
        static const json none = json::object();
        return none;
    }
};

GameRun game(const std::string& args) {
    bp::test::GameProcessRun p = bp::test::runGameCommand(std::string(BP_GAME_EXE) + " --headless " + args);
    return {p.status, std::move(p.json), std::move(p.err)};
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeAll(const fs::path& p, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the whole file is written
    // before a game process opens it.
    std::ofstream(p, std::ios::binary) << bytes;
}

// The store without the orbit camera's pose, which any scene change keeps.
json progressOf(json prefs) {
    // prefs is a copy, so the caller's snapshot stays whole, and erasing an absent key does
    // nothing.
    for (const char* k : {"distance", "rotationXAxis", "rotationYAxis"}) prefs.erase(k);
    return prefs;
}

int messageLines(const std::string& err) {
    int n = 0;
    // Counts the message prefix wherever it occurs. Searching on from at + 1 steps past the match
    // just counted; from at it would find the same one for ever.
    for (size_t at = err.find("busparking: "); at != std::string::npos; at = err.find("busparking: ", at + 1))
        ++n;
    return n;
}

class ReplayProcess : public ::testing::Test {
  protected:
    // One scripted attempt for the whole suite, recorded under its own data directory.
    static void SetUpTestSuite() {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir_ = fs::temp_directory_path() / ("bp_replay_process_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        // The outcome is only stored here. The tests assert on the status or on file_ themselves,
        // so a failed recording shows up there with the game's own error text.
        recording_ = new GameRun(game("--level 1 --data-dir " + dir_.string() + " --script " + BP_TEST_DIR +
                                      "/record_drive.json"));
        file_ = dir_ / "replays" / "level_001" / "attempt_000001.bpr";
    }
    static void TearDownTestSuite() {
        delete recording_;
        fs::remove_all(dir_);
    }
    static replay::AttemptRecord recorded() {
        // Decodes the file anew on each call, so a test may alter its copy without affecting the
        // others.
        replay::DecodeResult d = replay::readAttemptFile(file_.string());
        EXPECT_TRUE(d) << d.error;
        return d ? *d.record : replay::AttemptRecord{};
    }
    static inline fs::path dir_, file_;
    static inline GameRun* recording_ = nullptr;
};

TEST_F(ReplayProcess, ScriptedAttemptReplaysAlongTheSamePathInAnotherProcess) {
    ASSERT_EQ(recording_->status, 0) << recording_->err;
    ASSERT_TRUE(fs::exists(file_)) << "the attempt was not kept";
    const replay::AttemptRecord rec = recorded();
    EXPECT_EQ(rec.level, 1);
    // At 50 steps a second this is more than five seconds of driving, enough for several hashes
    // along the path.
    EXPECT_GT(rec.steps.size(), 250u);
    EXPECT_GE(rec.poseHashes.size(), 5u);
    // The script's controls are in the record: the pedal, both steering keys, the brake, reverse.
    bool accel = false, left = false, right = false, brake = false, reverse = false;
    for (const auto& s : rec.steps) {
        // Gathers over all steps whether a control was used at least once; the order and length of
        // use do not matter here.
        accel |= s.accelerate, left |= s.left, right |= s.right, brake |= s.brake, reverse |= s.reverse;
    }
    EXPECT_TRUE(accel && left && right && brake && reverse);
    const json& end = recording_->at("end");
    ASSERT_FALSE(end.empty());
    EXPECT_GT(std::abs(end["bus"]["position"][2].get<double>()), 2.0) << "the bus should have moved";

    const GameRun r = game("--replay " + file_.string());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 1u);
    const json& line = r.lines[0];
    EXPECT_EQ(line["result"], "matched");
    EXPECT_EQ(line["stepsPlayed"], rec.steps.size());
    EXPECT_EQ(line["hashesChecked"], int(rec.poseHashes.size()));
    const std::vector<float> pose = line["finalPose"].get<std::vector<float>>();
    ASSERT_EQ(pose.size(), 7u);
    // The line holds three position numbers followed by four of rotation. They are compared
    // exactly, not within a tolerance, so the JSON has to carry enough digits to give back the
    // same floats.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pose[size_t(i)], rec.finalPose.position[size_t(i)]) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pose[size_t(3 + i)], rec.finalPose.rotation[size_t(i)]) << i;
    // The replay writes nothing: no new attempt beside the recorded one.
    EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), fs::directory_iterator{}), 1);
}

TEST_F(ReplayProcess, BadOrOutdatedFilesAreRefusedWithOneMessage) {
    ASSERT_TRUE(fs::exists(file_));
    const std::string good = readAll(file_);
    // Encoding the changed record again gives it a matching checksum, so the game gets past the
    // damage check and reaches the level, tuning or path comparison under test.
    auto changed = [](auto change) {
        replay::AttemptRecord r = recorded();
        change(r);
        return replay::encodeAttempt(r);
    };
    std::string flipped = good, newer = good;
    flipped[good.size() / 2] ^= 0x01;
    // Byte 8 is the low byte of the version. The checksum is left as it was, and the version must
    // still be what is reported.
    newer[8] = 2;
    // Status 4 goes with a file that cannot be read or does not suit this level and bus, status 5
    // with a replay that ran but did not match. There is one hash per second counted from 0, so
    // changing poseHashes[2] must be reported at second 2.
    const struct Case {
        const char* name;
        std::string bytes;  // empty: no file at all
        int status;
        const char* says;
    } cases[] = {
        {"missing", "", 4, "cannot be read"},
        {"damaged", flipped, 4, "is damaged"},
        {"truncated", good.substr(0, good.size() * 2 / 3), 4, "is truncated"},
        {"newer format", newer, 4, "version 2, newer"},
        {"level changed", changed([](auto& r) { r.levelHash ^= 1; }), 4, "has changed since this attempt"},
        {"bus retuned", changed([](auto& r) { r.tuningDigest ^= 1; }), 4, "tuned differently"},
        {"path differs", changed([](auto& r) { r.poseHashes[2] ^= 1; }), 5,
         "left the recorded path at second 2"},
        {"end differs", changed([](auto& r) { r.finalPose.position[0] += 0.5f; }), 5, "final pose differs"},
    };
    const fs::path bad = dir_ / "bad.bpr";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the last case's file first means that empty bytes really leave no file to open.
        fs::remove(bad);
        if (!c.bytes.empty()) writeAll(bad, c.bytes);
        const GameRun r = game("--replay " + bad.string());
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // A refusal must not set off further messages, so the prefix has to occur exactly once.
        EXPECT_EQ(messageLines(r.err), 1) << r.err;
    }
}

TEST(WatchReplay, ShowsTheAttemptAndHandsBackWithNothingRecorded) {
    const fs::path dir = fs::temp_directory_path() / ("bp_watch_replay_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const GameRun r =
        game("--level 1 --data-dir " + dir.string() + " --script " + BP_TEST_DIR + "/watch_replay.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const json &complete = r.at("complete"), &watching = r.at("watching"), &back = r.at("back"),
               &skipped = r.at("skipped"), &next = r.at("next");
    // A script that stopped early would leave this snapshot out, and at() would then return its
    // empty object.
    ASSERT_FALSE(next.empty()) << r.err;
    // Compares only the end of each active object's path, so the parents need not be spelled out.
    // "LevelCompletePanel" therefore matches the panel itself and not a child such as
    // "LevelCompletePanel/Card/Next".
    auto active = [](const json& d, const std::string& suffix) {
        for (const auto& p : d["active"])
            if (p.get<std::string>().ends_with(suffix)) return true;
        return false;
    };
    EXPECT_TRUE(active(watching, "ReplayBar/Skip"));
    EXPECT_FALSE(active(watching, "LevelCompletePanel"));
    EXPECT_FALSE(active(watching, "AllControlHide")) << "nobody drives a replay";
    EXPECT_GT(back["time"].get<double>() - watching["time"].get<double>(), 5.0) << "the whole attempt played";
    // Both ways out of a replay, playing to the end and skipping, must bring back the panel with
    // the same stars and progress as before.
    for (const json* d : {&back, &skipped}) {
        EXPECT_TRUE(active(*d, "LevelCompletePanel/Card/Next"));
        EXPECT_FALSE(active(*d, "ReplayBar"));
        EXPECT_EQ((*d)["stars"], complete["stars"]);
        EXPECT_EQ(progressOf((*d)["prefs"]), progressOf(complete["prefs"])) << "a replay records nothing";
        EXPECT_EQ((*d)["unlockLvl"], complete["unlockLvl"]);
        EXPECT_EQ((*d)["FailedLvl"], complete["FailedLvl"]);
    }
    EXPECT_EQ(watching["events"], json::array());
    EXPECT_EQ(back["events"], json::array());
    EXPECT_LT(skipped["time"].get<double>() - back["time"].get<double>(), 3.0) << "a key skips the replay";
    // The level is recorded once, when the player goes on from the panel the replay handed back.
    EXPECT_EQ(next["CurrentLevel"], 2);
    // Going on to the next level unlocks exactly one more; a replay that also recorded the result
    // could upset this count.
    EXPECT_EQ(next["unlockLvl"].size(), complete["unlockLvl"].size() + 1);
    // The empty braces stand for the end iterator, so the vector takes in every entry of the
    // folder.
    const std::vector<fs::path> kept{fs::directory_iterator(dir / "replays" / "level_001"), {}};
    EXPECT_EQ(kept.size(), 2u) << "the one attempt and its best; replays add none";
    fs::remove_all(dir);
}

}  // namespace
