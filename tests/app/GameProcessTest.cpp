// The whole game as a process: headless runs driven by scripts, what they print, their
// exit statuses, and the data directory (one store per directory, held by one copy).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct GameRun {
    int status = -1;
    std::vector<json> dumps;
    std::string out, err;
};

std::string script(const char* name) {
    return std::string(BP_TEST_SCRIPTS) + "/" + name;
}

GameRun runGame(const std::string& args) {
    const fs::path errFile =
        fs::temp_directory_path() / ("bp_game_err_" + std::to_string(::getpid()) + ".txt");
    std::string cmd = std::string(BP_GAME_EXE) + " " + args + " 2>" + errFile.string();
    GameRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream ef(errFile);
    std::stringstream ss;
    ss << ef.rdbuf();
    r.err = ss.str();
    fs::remove(errFile);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') r.dumps.push_back(json::parse(line, nullptr, false));
    return r;
}

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("bp_game_data_" + std::to_string(::getpid()) + "_" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(GameProcess, ScriptedHeadlessRunPrintsItsDumpsAndEndsWithTheScript) {
    GameRun r = runGame("--headless --script " + script("start_dump.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 3u) << r.out;
    const json& a = r.dumps[0];
    const json& b = r.dumps[1];
    const json& c = r.dumps[2];
    EXPECT_EQ(a["label"], "start");
    for (const char* field : {"frame", "time", "scene", "timeScale", "prefs", "unlockLvl", "FailedLvl",
                              "statics", "active", "buttons", "texts", "events", "log"})
        EXPECT_TRUE(a.contains(field)) << field;
    for (const char* flag :
         {"isClassicMode", "isModernMode", "isChallengeMode", "SaveValues.isBackFromGameplay",
          "Splash.isBackFromGameplay", "isoneTime", "isreveseCheck", "wheelAngle"})
        EXPECT_TRUE(a["statics"].contains(flag)) << flag;
    EXPECT_EQ(a["frame"], 3);
    // Half a game second at the fixed 1/60 s delta is 30 frames, whatever the wall clock did.
    EXPECT_NEAR(b["frame"].get<int>() - a["frame"].get<int>(), 30, 1);
    EXPECT_NEAR(b["time"].get<double>() - a["time"].get<double>(), 0.5, 1.0 / 60 + 1e-6);
    // A real-time wait keeps frames running meanwhile.
    EXPECT_GT(c["frame"].get<int>(), b["frame"].get<int>());
    EXPECT_EQ(a["scene"], b["scene"]);
}

TEST(GameProcess, ExitStatusesNameWhatWentWrong) {
    struct Case {
        const char* name;
        std::string args;
        int status;
        const char* stderrMentions;
    } cases[] = {
        {"missing button", "--headless --script " + script("missing_button.json"), 3,
         "NoSuchClass.NoSuchOperation"},
        {"unreadable script", "--headless --script /nonexistent/script.json", 1, "script.json"},
        {"unknown option", "--headless --no-such-flag", 1, "--no-such-flag"},
        {"unknown scene", "--headless --scene NoSuchScene --frames 1", 1, "NoSuchScene"},
    };
    for (const Case& c : cases) {
        GameRun r = runGame(c.args);
        EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
        EXPECT_NE(r.err.find(c.stderrMentions), std::string::npos) << c.name << "\n" << r.err;
        EXPECT_TRUE(r.dumps.empty()) << c.name;
    }
}

TEST(GameProcess, DataDirHoldsTheStoreAndOneCopyAtATime) {
    TempDir dir;
    const std::string data = "--headless --data-dir " + dir.path.string();
    GameRun first = runGame(data + " --frames 5 --dump-state");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(fs::exists(dir.path / "prefs.sqlite"));
    EXPECT_TRUE(fs::exists(dir.path / "busparking.log"));

    // A second copy on the same directory while the first still runs says so and leaves.
    std::thread holder([&] { runGame(data + " --script " + script("hold_store.json")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    GameRun second = runGame(data + " --frames 1");
    holder.join();
    EXPECT_EQ(second.status, 2) << second.err;
    EXPECT_NE(second.err.find("another copy"), std::string::npos) << second.err;

    // Once the first has gone, the directory is free again.
    EXPECT_EQ(runGame(data + " --frames 1").status, 0);
}

TEST(GameProcess, HeadlessRunWithoutDataDirWritesNothing) {
    TempDir dir;
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path);
    GameRun r = runGame("--headless --frames 3 --dump-state");
    fs::current_path(cwd);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0]["label"], "end");
    EXPECT_TRUE(fs::is_empty(dir.path));
}

// The sandbox lot drives through the same paths a player uses: the on-screen pedals
// through the event system, and the arrow keys through the input layer.
TEST(GameProcess, SandboxBusDrivesWithPedalsAndKeys) {
    GameRun pedals = runGame("--headless --sandbox --script " + script("sandbox_drive.json"));
    ASSERT_EQ(pedals.status, 0) << pedals.err;
    ASSERT_EQ(pedals.dumps.size(), 3u) << pedals.out;
    const json& parked = pedals.dumps[0]["bus"];
    const json& moving = pedals.dumps[1]["bus"];
    const json& stopped = pedals.dumps[2]["bus"];
    EXPECT_EQ(pedals.dumps[0]["scene"], "Sandbox");
    EXPECT_NEAR(parked["speed"].get<double>(), 0.0, 0.1);
    EXPECT_GT(moving["speed"].get<double>(), 5.0);
    // Forward is +Z at yaw 0; three seconds of gentle acceleration is a few metres.
    const double moved = moving["position"][2].get<double>() - parked["position"][2].get<double>();
    EXPECT_GT(moved, 1.0);
    EXPECT_LT(moved, 20.0);
    EXPECT_NEAR(stopped["speed"].get<double>(), 0.0, 0.1);

    GameRun keys = runGame("--headless --sandbox --script " + script("sandbox_keys.json"));
    ASSERT_EQ(keys.status, 0) << keys.err;
    ASSERT_EQ(keys.dumps.size(), 2u) << keys.out;
    // Accelerating with right held turns the heading clockwise seen from above (+yaw).
    EXPECT_GT(keys.dumps[1]["bus"]["yaw"].get<double>() - keys.dumps[0]["bus"]["yaw"].get<double>(), 2.0);
}

// A windowed run on SDL's offscreen driver (no display, Mesa's software GL): the real
// window, renderer, painter and sound-card fallback, ending with a screenshot.
TEST(GameProcess, WindowedRunOffscreenWritesTheScreenshot) {
    // No display and no sound card needed: SDL draws through EGL, OpenAL mixes to nothing.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    TempDir dir;
    const fs::path shot = dir.path / "lot.png";
    GameRun r = runGame("--sandbox --data-dir " + dir.path.string() + " --frames 20 --screenshot " +
                        shot.string() + " --dump-state");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0]["renderer"], "opengl");
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GT(fs::file_size(shot), 10000u);  // a real picture, not an empty frame
}
