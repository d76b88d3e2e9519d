// The game loop as a player meets it, through the automation interface of the real
// process: levels driven to their bay by the autopilot and gone on from, a crash and the
// advance it brings, the block-end pop-up, and the pause.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct GameRun {
    int status = -1;
    std::vector<json> dumps;
    std::string err;
    const json& at(const std::string& label) const {
        for (const json& d : dumps)
            if (d["label"] == label) return d;
        static const json none = json::object();
        return none;
    }
};

GameRun play(int level, const char* scriptName) {
    bp::test::GameProcessRun p =
        bp::test::runGameCommand(std::string(BP_GAME_EXE) + " --headless --level " + std::to_string(level) +
                                 " --script " + BP_TEST_SCRIPTS + "/" + scriptName);
    return {p.status, std::move(p.json), std::move(p.err)};
}

bool active(const json& dump, const std::string& suffix) {
    for (const auto& path : dump["active"])
        if (path.get<std::string>().ends_with(suffix)) return true;
    return false;
}

// A fresh store, levels 0 to 5 parked by the autopilot one after another: each completes,
// shows its stars, is recorded when the player goes on, and the next level loads.
TEST(GameplayProcess, FirstSixLevelsParkedAndGoneOnFrom) {
    GameRun r = play(0, "gameplay_first_levels.json");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<int> unlocked = {0};
    for (int level = 0; level <= 5; ++level) {
        const json& start = r.at("start " + std::to_string(level));
        const json& done = r.at("complete " + std::to_string(level));
        ASSERT_FALSE(done.empty()) << "level " << level << " was not completed\n" << r.err;
        EXPECT_EQ(start["scene"], "GamePlay");
        EXPECT_EQ(start["CurrentLevel"], level);
        EXPECT_EQ(start["isEnd"], false);
        EXPECT_EQ(start["unlockLvl"], unlocked) << "level " << level;
        EXPECT_EQ(done["CurrentLevel"], level) << "the level advances only on next";
        EXPECT_EQ(done["isEnd"], true);
        EXPECT_EQ(done["isoneTime"], false);
        EXPECT_TRUE(active(done, "LevelCompletePanel"));
        EXPECT_FALSE(active(done, "AllControlHide"));
        EXPECT_EQ(done["events"], json::array({"level_complete" + std::to_string(level)}));
        EXPECT_GE(done["stars"].get<int>(), 1);
        EXPECT_EQ(done["prefs"]["BestStars" + std::to_string(level)], done["stars"]);
        EXPECT_TRUE(done["FailedLvl"].empty());
        if (level > 0) unlocked.push_back(level);
    }
    const json& last = r.at("level 6");
    EXPECT_EQ(last["CurrentLevel"], 6);
    EXPECT_EQ(last["unlockLvl"], (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(last["UnlockLevel"], 5) << "the seed 0 is never counted";
    EXPECT_EQ(last["prefs"]["Tutorial"], 1);
    EXPECT_EQ(last["prefs"]["CurrentUnlock"], 5);
}

// Level 1 starts in reverse facing a wall: forward into it is a crash, recorded as
// failed, and 1.2 s later level 2 loads by itself.
TEST(GameplayProcess, DrivingIntoTheWallFailsTheLevelAndMovesOn) {
    GameRun r = play(1, "gameplay_crash.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const json& start = r.at("start");
    const json& after = r.at("next level");
    EXPECT_EQ(start["followTarget"], "ReverseCamPos") << "a reverse start aims the camera behind";
    EXPECT_EQ(after["CurrentLevel"], 2);
    EXPECT_EQ(after["FailedLvl"], json::array({1}));
    EXPECT_EQ(after["FailedLevel"], 1);
    EXPECT_EQ(after["isoneTime"], false) << "a new load of the level";
    EXPECT_EQ(r.at("crashed")["events"], json::array({"level_fail1"}));
}

// Level 39 done with fewer than 40 levels completed: the pop-up, then the menu 2.5 s
// later, opening on the mode selection.
TEST(GameplayProcess, TheBlockEndPopUpLeadsToTheMenu) {
    GameRun r = play(39, "gameplay_block_end.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const json& popUp = r.at("pop-up");
    const json& menu = r.at("menu");
    EXPECT_EQ(popUp["scene"], "GamePlay");
    EXPECT_TRUE(active(popUp, "BlockEndPopUp"));
    EXPECT_EQ(popUp["CurrentLevel"], 40);
    EXPECT_EQ(popUp["unlockLvl"], (std::vector<int>{0, 39}));
    EXPECT_EQ(menu["scene"], "MainMenu");
    EXPECT_NEAR(menu["time"].get<double>() - popUp["time"].get<double>(), 2.5, 0.1);
    EXPECT_EQ(menu["statics"]["SaveValues.isBackFromGameplay"], true);
}

TEST(GameplayProcess, PauseFreezesTheLevelAndResumeGoesOn) {
    GameRun r = play(1, "gameplay_pause.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const json& paused = r.at("paused");
    const json& still = r.at("still paused");
    const json& resumed = r.at("resumed");
    EXPECT_EQ(paused["timeScale"], 0.0);
    EXPECT_TRUE(active(paused, "PausePanel"));
    EXPECT_EQ(still["time"], paused["time"]) << "game time stands still";
    EXPECT_EQ(still["bus"]["position"], paused["bus"]["position"]);
    EXPECT_EQ(resumed["timeScale"], 1.0);
    EXPECT_FALSE(active(resumed, "PausePanel"));
    EXPECT_NE(resumed["bus"]["position"], paused["bus"]["position"]);
}

}  // namespace

// The tutorial on a fresh store, levels 0 to 4 played as a player follows the hints:
// each hint shows with the controls it hides, the control it points at is pressed (a
// drag for the camera), every hidden control comes back, the lesson's flag is written,
// and the level is then driven to the bay. Level 5 shows no hint and hides nothing.
TEST(GameplayProcess, TheFiveLessonsFollowedOnAFreshStore) {
    GameRun r = play(0, "tutorial_lessons.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> hints = {"CameraHint", "AccelerateHint", "SteerHint", "GearHint",
                                            "BrakeHint"};
    const std::vector<std::string> controls = {"/Accelerator", "/Brake",   "/Direction", "/SteeringControls",
                                               "/Pause",       "/Restart", "/SkipLevel"};
    auto hintOf = [&](const json& d) {
        std::string out;
        for (const std::string& h : hints)
            if (active(d, "/" + h)) out += h;
        return out;
    };
    auto hidden = [&](const json& d) {
        std::vector<std::string> out;
        for (const std::string& c : controls)
            if (!active(d, c)) out.push_back(c.substr(1));
        return out;
    };
    using Names = std::vector<std::string>;
    struct Step {
        const char* label;
        std::string hint;
        Names hidden;
    } steps[] = {
        {"hint 0", "AccelerateHint", {"Brake", "Direction"}},
        {"learned 0", "", {}},
        {"hint 1", "GearHint", {"Brake", "SteeringControls"}},
        {"gear 1", "AccelerateHint", {"Brake", "Direction", "SteeringControls"}},
        {"learned 1", "", {}},
        {"hint 2", "AccelerateHint", {"Brake", "Direction"}},
        {"steer 2", "SteerHint", {"Brake", "Direction"}},
        {"after steer 2", "AccelerateHint", {"Brake", "Direction", "Restart", "SkipLevel"}},
        {"learned 2", "", {}},
        {"hint 3", "AccelerateHint", {"Brake", "Direction"}},
        {"brake 3", "BrakeHint", {"Direction"}},
        {"after brake 3", "AccelerateHint", {"Direction", "Pause"}},
        {"learned 3", "", {}},
        {"hint 4", "CameraHint", {"Brake", "Direction"}},
        {"learned 4", "", {}},
        {"level 5", "", {}},
    };
    for (const Step& s : steps) {
        const json& d = r.at(s.label);
        ASSERT_FALSE(d.empty()) << s.label << "\n" << r.err;
        EXPECT_EQ(hintOf(d), s.hint) << s.label;
        EXPECT_EQ(hidden(d), s.hidden) << s.label;
    }
    const std::vector<std::pair<const char*, const char*>> learned = {{"learned 0", "SpeedActionDone"},
                                                                      {"learned 1", "PressGearBox"},
                                                                      {"learned 2", "SecondAction"},
                                                                      {"learned 3", "PressBreak"},
                                                                      {"learned 4", "AfterCamRotate"}};
    for (const auto& [label, flag] : learned) EXPECT_EQ(r.at(label)["prefs"][flag], 1) << label;
    EXPECT_FALSE(r.at("hint 2")["prefs"].contains("SecondAction"))
        << "no lesson is marked before it is taught";
    EXPECT_EQ(r.at("level 5")["CurrentLevel"], 5);
}
