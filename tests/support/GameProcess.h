// Runs the game as a child process through the shell, for the whole-process tests: its
// exit status, what it printed, and the JSON lines among that (state dumps, replay
// reports). Standard error goes through a file of its own, so it never blocks the pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace bp::test {

struct GameProcessRun {
    int status = -1;  // the exit status; -1 when the process did not exit by itself
    std::string out, err;
    std::vector<nlohmann::json> json;  // the lines of `out` that start with '{'
};

// `command` is the whole command line, environment first if any: "env -u DISPLAY GAME --headless".
inline GameProcessRun runGameCommand(const std::string& command) {
    static std::atomic<int> runs{0};
    namespace fs = std::filesystem;
    const fs::path errFile = fs::temp_directory_path() / ("bp_game_err_" + std::to_string(::getpid()) + "_" +
                                                          std::to_string(runs++) + ".txt");
    GameProcessRun r;
    FILE* p = ::popen((command + " 2>" + errFile.string()).c_str(), "r");
    if (!p) return r;
    char buf[8192];
    while (std::fgets(buf, sizeof buf, p)) r.out += buf;
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream ef(errFile);
    std::stringstream ss;
    ss << ef.rdbuf();
    r.err = ss.str();
    fs::remove(errFile);
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') r.json.push_back(nlohmann::json::parse(line, nullptr, false));
    return r;
}

}  // namespace bp::test
