// busparking --level N opens "GamePlay" on level N; a bad number is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

// Runs the game executable as a child process through run(), then judges it only by its exit code
// and the text it printed.
struct GameRun {
    // Stays -1 when popen fails or the shell is ended by a signal, a value neither test accepts.
    int status = -1;
    std::string out;  // standard output and standard error
};

GameRun run(const std::string& args) {
    // popen pipes only standard output, so the shell has to merge the error stream into it.
    std::string cmd = std::string(BP_GAME_EXE) + " " + args + " 2>&1";
    GameRun r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    // A line over 4095 characters arrives in pieces, which the append joins again.
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

TEST(LevelOption, OpensGamePlayOnThatLevel) {
    GameRun r = run("--headless --level 37 --frames 5 --dump-state");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("\"scene\":\"GamePlay\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"CurrentLevel\":37"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Level_037"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("error: "), std::string::npos) << r.out;
}

TEST(LevelOption, RefusesANumberOutsideTheLevels) {
    // 120 is one past the last level, -1 one below the first.
    for (const char* bad : {"120", "-1", "seven", ""}) {
        GameRun r = run(std::string("--headless --frames 1 --level ") + bad);
        EXPECT_EQ(r.status, 1) << bad;
        EXPECT_NE(r.out.find("--level needs a level number from 0 to 119"), std::string::npos)
            << bad << r.out;
    }
}

}  // namespace
