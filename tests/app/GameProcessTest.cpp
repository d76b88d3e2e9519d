// The whole game as a process: headless runs driven by scripts, what they print, their
// exit statuses, and the data directory (one store per directory, held by one copy).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GameProcess.h"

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

// `env` goes before the command: "env -u DISPLAY X=1".
GameRun runGame(const std::string& args, const std::string& env = "") {
    bp::test::GameProcessRun p =
        bp::test::runGameCommand(env + (env.empty() ? "" : " ") + std::string(BP_GAME_EXE) + " " + args);
    return {p.status, std::move(p.json), std::move(p.out), std::move(p.err)};
}

void writeFile(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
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

// A desktop logout or a kill sends SIGTERM (a terminal's Ctrl+C, SIGINT): the windowed
// game ends cleanly with status 0, instead of answering it like the close button with
// its "really quit?" panel and running on.
TEST(GameProcess, WindowedRunEndsOnSigtermAndSigint) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    for (int sig : {SIGTERM, SIGINT}) {
        TempDir dir;
        const fs::path errFile = dir.path / "err.txt";
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::FILE* e = std::freopen(errFile.c_str(), "w", stderr);
            (void)e;
            // A shell started in the background may hand its children SIGINT ignored.
            ::signal(SIGINT, SIG_DFL);
            // The main menu answers the close button with its exit panel.
            ::execl(BP_GAME_EXE, BP_GAME_EXE, "--scene", "MainMenu", "--data-dir", dir.path.c_str(),
                    (char*)nullptr);
            ::_exit(127);
        }
        // The first frame: the window, its renderer and the menu are up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (readFile(errFile).find("first frame") == std::string::npos &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ::kill(pid, sig);
        int status = 0;
        pid_t done = 0;
        const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < stopBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (done == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "signal " << sig << " left the game running\n" << readFile(errFile);
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "signal " << sig << ", status " << status << "\n"
            << readFile(errFile);
    }
}

// Bad scripts end the game with status 3 and a message naming the step; none may abort
// it (a type error, a stack overflow) or hang it (a wait of 1e308 seconds).
TEST(GameProcess, BadScriptsEndWithStatus3AndAMessage) {
    TempDir dir;
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        std::string script;
        const char* mention;
    } cases[] = {
        {R"([{"key":"up","down":1}])", "step 1 {\"down\":1,\"key\":\"up\"}: \"down\" must be true or false"},
        {R"([{"release":5}])", "\"release\" must be a string"},
        {R"([{"frames":1},{"press":"CarsController.ToogleAccelerate","object":5}])", "step 2"},
        {R"([{"frames":9223372036854775807}])", "\"frames\" must be an integer from 0"},
        {R"([{"frames":18446744073709551615}])", "\"frames\" must be an integer from 0"},
        {R"([{"wait":1e308}])", "\"wait\" must be a number from 0 to 3600"},
        {R"([{"realtime":1e308}])", "\"realtime\" must be a number"},
        {R"([{"drag":"","from":[0,0],"to":[1,1],"seconds":1e308}])", "\"seconds\" must be a number"},
        {R"([{"zzz":)" + deep + "}]", "nested deeper than 8 levels"},
        {R"([{"dump":)" + deep + "}]", "nested deeper than 8 levels"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path file = dir.path / ("bad_" + std::to_string(n++) + ".json");
        writeFile(file, c.script);
        GameRun r = runGame("--headless --frames 600 --script " + file.string());
        EXPECT_EQ(r.status, 3) << c.script.substr(0, 80) << "\n" << r.err;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err.substr(0, 400);
        EXPECT_LT(r.err.size(), 2000u);
    }
}

// A level that cannot be played ends a --level start with status 1 and the loader's
// message, instead of an empty scene and success. Its file must be a regular file whose
// number matches its name, with no key given twice.
TEST(GameProcess, LevelStartOnABrokenLevelFileExitsWith1) {
    TempDir assets;
    const fs::path levelsDir = assets.path / "levels";
    fs::create_directories(levelsDir);
    const std::string good = readFile(std::string(BP_LEVEL_DIR) + "/level_007.json");
    ASSERT_NE(good.find("\"level\": 7,"), std::string::npos);
    std::string renumbered = good;
    renumbered.replace(renumbered.find("\"level\": 7,"), 11, "\"level\": 8,");
    writeFile(levelsDir / "level_007.json", renumbered);
    std::string twice = good;
    twice.replace(twice.find("\"level\": 7,"), 11, "\"level\": 5, \"level\": 5,");
    writeFile(levelsDir / "level_005.json", twice);
    ASSERT_EQ(::mkfifo((levelsDir / "level_009.json").c_str(), 0600), 0);
    writeFile(levelsDir / "level_011.json", "{\"format\": 1,");
    struct Case {
        int level;
        const char* mention;
    } cases[] = {
        {7, "level_007.json: level: level 8 in the file of level 7"},
        {5, "level_005.json: level: the key \"level\" appears twice"},
        {9, "level_009.json: not a regular file"},
        {11, "level_011.json: not valid JSON"},
        {12, "level_012.json: cannot open the file"},
    };
    for (const Case& c : cases) {
        GameRun r = runGame("--headless --frames 5 --level " + std::to_string(c.level),
                            "BUSPARKING_ASSETS=" + assets.path.string());
        EXPECT_EQ(r.status, 1) << c.level << "\n" << r.err;
        EXPECT_NE(r.err.find("level " + std::to_string(c.level) + " cannot be played"), std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
    }
}

// SDL quietly falls back to drawing off screen when no display answers; a windowed run
// would then spin unseen for ever. It says so and ends instead.
TEST(GameProcess, WindowedRunWithoutADisplayExitsWith1) {
    TempDir dir;
    GameRun r = runGame("--sandbox --frames 300 --data-dir " + dir.path.string(),
                        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ALSOFT_DRIVERS=null");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("no display to open the window on"), std::string::npos) << r.err;
}

// A windowed run where the swap does not wait for the display (SDL's off-screen driver
// here, Xvfb alike) is held to 60 frames a second. Only a lower bound: a loaded machine
// can make the run slower, never faster.
TEST(GameProcess, WindowedFrameRateIsCappedWithoutVsync) {
    TempDir dir;
    const fs::path shot = dir.path / "cap.png";
    const auto start = std::chrono::steady_clock::now();
    GameRun r = runGame("--sandbox --size 64x64 --frames 45 --screenshot " + shot.string() + " --data-dir " +
                            dir.path.string(),
                        "SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GE(seconds, 44.0 / 60.0);
}

// With no sound card ALSA prints its own lines; they go to the game's log at debug level,
// not to the terminal. The data directory follows XDG_DATA_HOME and HOME, ignores a
// relative XDG_DATA_HOME, and the log says where progress is kept. A byte that is not
// UTF-8 in that path still gives a dump that parses.
TEST(GameProcess, SoundLibraryChatterAndTheDataDirectoryGoToTheLog) {
    TempDir home;
    const fs::path oddHome = home.path / "h\xff";
    fs::create_directories(oddHome);
    const fs::path shot = home.path / "a.png";
    GameRun r = runGame("--sandbox --size 64x64 --frames 3 --dump-state --screenshot " + shot.string(),
                        "env -u ALSOFT_DRIVERS SDL_VIDEODRIVER=offscreen XDG_DATA_HOME=relative/dir 'HOME=" +
                            oddHome.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("AL lib"), std::string::npos) << r.err;
    const fs::path data = oddHome / ".local" / "share" / "busparking";
    EXPECT_TRUE(fs::exists(data / "prefs.sqlite"));
    const std::string log = readFile(data / "busparking.log");
    EXPECT_NE(log.find("XDG_DATA_HOME is not an absolute path"), std::string::npos) << log;
    EXPECT_NE(log.find("progress is kept in " + data.string() + " (from $HOME)"), std::string::npos) << log;
    ASSERT_EQ(r.dumps.size(), 1u) << r.out;
    EXPECT_FALSE(r.dumps[0].is_discarded());
}
