// The front end as a player meets it, through whole runs of the game: the two splashes
// to the menu and into a level, the mode locks on a prepared store, and settings that
// hold into gameplay and over a second launch on the same data directory.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GameProcess.h"
#include "prefs/SqlitePrefStore.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Each test runs the game executable with a script on a temporary data directory, then reads the
// labelled JSON state dumps that the run printed. play() starts the process, at() picks a dump by
// its label, and hasText() and button() search inside one. State passes between runs only through
// the data directory, which a test either fills beforehand or hands to a second launch. The exit
// status is checked first, since the dumps mean little after a failed run.
struct GameRun {
    int status = -1;
    std::vector<json> dumps;
    std::string out;
    // Returns the first dump with this label, or a shared empty object if there is none. The
    // reference points into dumps, so the GameRun has to outlive it.
    const json& at(const std::string& label) const {
        for (const json& d : dumps)
            if (d.value("label", "") == label) return d;
        static const json none = json::object();
        return none;
    }
};

// The extra options go last on the command line, after the script.
GameRun play(const std::string& script, const fs::path& dataDir, const std::string& extra = "") {
    bp::test::GameProcessRun p =
        bp::test::runGameCommand(std::string(BP_GAME_EXE) + " --headless --data-dir " + dataDir.string() +
                                 " --script " + BP_TEST_SCRIPTS + "/" + script + " " + extra);
    return {p.status, std::move(p.json), std::move(p.out)};
}

// The process id and a clock reading make the name differ between parallel test processes and
// between directories made in turn. The directory is deleted with the object, so it must stay in
// scope for as long as runs use it.
struct TempDir {
    fs::path path = fs::temp_directory_path() /
                    ("bp_front_" + std::to_string(::getpid()) + "_" +
                     std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

// The whole text must be equal: "LEVEL 01" does not match a longer label that contains it.
bool hasText(const json& dump, const std::string& text) {
    for (const json& t : dump.value("texts", json::array()))
        if (t.value("text", "") == text) return true;
    return false;
}
// Finds the first button whose path ends in pathEnd, so callers need not know the canvas above it.
// The result points into dump and is null when nothing matches.
const json* button(const json& dump, const std::string& pathEnd) {
    if (!dump.contains("buttons")) return nullptr;
    // The loop goes over the dump's own array, not a copy from value(), because the address of an
    // element is returned.
    for (const json& b : dump["buttons"]) {
        const std::string p = b.value("path", "");
        // The length is compared first, as the unsigned subtraction would wrap around for a path
        // shorter than pathEnd.
        if (p.size() >= pathEnd.size() && p.compare(p.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
            return &b;
    }
    return nullptr;
}

}  // namespace

TEST(FrontendProcess, FirstLaunchGoesThroughBothSplashesToTheFirstLevel) {
    TempDir dir;
    GameRun r = play("launch_to_level.json", dir.path);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.at("title")["scene"], "MyAds");
    EXPECT_NE(r.at("title").dump().find("GameStart"), std::string::npos) << "the start event was sent";
    EXPECT_EQ(r.at("menu")["scene"], "MainMenu");
    // A new store has just level index 0 unlocked, which the grid shows as "LEVEL 01".
    EXPECT_EQ(r.at("menu")["unlockLvl"], json::array({0}));
    EXPECT_TRUE(hasText(r.at("grid"), "LEVEL 01"));
    EXPECT_TRUE(r.at("grid")["statics"]["isClassicMode"].get<bool>());
    const json& level = r.at("level");
    EXPECT_EQ(level["scene"], "GamePlay");
    EXPECT_EQ(level["prefs"]["currentLevel"], 0);
    // Escape pauses (the time stops); the pause panel's home button leads back to the
    // menu, which opens on the mode selection.
    EXPECT_EQ(r.at("paused")["timeScale"], 0);
    const json& back = r.at("back");
    EXPECT_EQ(back["scene"], "MainMenu");
    EXPECT_TRUE(back["statics"]["Splash.isBackFromGameplay"].get<bool>());
    EXPECT_TRUE(hasText(back, "SELECT MODE"));
}

// A run started straight in a level (--level) goes on like any other: back in the menu,
// a level picked from the grid starts.
TEST(FrontendProcess, AfterALevelStartTheGridStillStartsALevel) {
    TempDir dir;
    GameRun r = play("level_start_to_grid.json", dir.path, "--level 0");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.at("back")["scene"], "MainMenu");
    EXPECT_EQ(r.at("level")["scene"], "GamePlay");
    EXPECT_EQ(r.at("level")["prefs"]["currentLevel"], 0);
}

TEST(FrontendProcess, ModeLocksFollowTheStoredProgress) {
    struct Case {
        int completed;
        bool modern, challenge;
    };
    // 39 and 40 sit on either side of the point where Modern opens. Challenge is still locked at
    // 40 and open at 80.
    for (const Case c : {Case{39, false, false}, Case{40, true, false}, Case{80, true, true}}) {
        TempDir dir;
        {
            // The inner block closes the store before the game starts, so that the game can open
            // the same directory for itself.
            auto opened = bp::SqlitePrefStore::open(dir.path / "prefs.sqlite");
            ASSERT_TRUE(opened.store) << opened.message;
            bp::PrefStore& s = *opened.store;
            // Levels are counted from 0: with 40 completed, CurrentUnlock is 39 and the list
            // entries run from SaveUnlockLvl0 to SaveUnlockLvl39.
            s.setInt("CurrentUnlock", c.completed - 1);
            s.setInt("UnlockLevel", c.completed);
            s.setInt("SaveUnlockLvlCount", c.completed);
            for (int i = 0; i < c.completed; ++i) s.setInt("SaveUnlockLvl" + std::to_string(i), i);
            s.commitFrame();
        }
        GameRun r = play("menu_modes.json", dir.path);
        ASSERT_EQ(r.status, 0) << r.out;
        const json& d = r.at("modes");
        // The game must have read back the whole prepared list before the locks say anything about
        // it.
        ASSERT_EQ(d["unlockLvl"].size(), size_t(c.completed));
        const json* modern = button(d, "ModeSelectionPanel/Modern");
        const json* challenge = button(d, "ModeSelectionPanel/Challenge");
        ASSERT_TRUE(modern && challenge) << d.dump();
        EXPECT_EQ((*modern)["interactable"].get<bool>(), c.modern) << c.completed;
        EXPECT_EQ((*challenge)["interactable"].get<bool>(), c.challenge) << c.completed;
    }
}

TEST(FrontendProcess, SettingsHoldInGameplayAndOverASecondLaunch) {
    TempDir dir;
    GameRun first = play("settings_choice.json", dir.path);
    ASSERT_EQ(first.status, 0) << first.out;
    const json& level = first.at("level");
    EXPECT_EQ(level["scene"], "GamePlay");
    EXPECT_EQ(level["prefs"]["ControlChange"], 2) << "the menu's choice holds in gameplay";
    ASSERT_TRUE(level["prefs"].contains("MusicVolume"));
    const float music = level["prefs"]["MusicVolume"].get<float>();
    // The value has to lie well inside the range, so that a slider reopening at either end would
    // fail the comparison below.
    EXPECT_GT(music, 0.05f);
    EXPECT_LT(music, 0.95f);

    // The same directory is used again, so what the second process shows can only have come from
    // the files the first one left.
    GameRun second = play("settings_reopen.json", dir.path);
    ASSERT_EQ(second.status, 0) << second.out;
    const json& s = second.at("settings");
    EXPECT_EQ(s["prefs"]["ControlChange"], 2);
    const json* slider = button(s, "MusicRow/Slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_NEAR((*slider)["value"].get<float>(), music, 1e-4) << "the slider opens where it was left";
    // The label is the percentage cut down to a whole number, not rounded: 0.437 would read "43".
    EXPECT_TRUE(hasText(s, std::to_string(int(music * 100.f))));
}
