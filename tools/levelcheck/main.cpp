// levelcheck: proves every level can be finished. The autopilot drives the physics bus
// along each level's reference route through the same control state a player fills,
// and must come to rest in the finish volume without touching any "probe". Prints one
// line per level (result, time, route length, direction changes, closest approach)
// and exits non-zero when any level fails.
//   levelcheck [--levels DIR] [--only N | --only A-B] [--jobs N] [--kinematic]
//              [--plot FILE.png] [--table FILE.md]
//   levelcheck --map N FILE.png   draws level N from above (obstacles, volumes, route)
// --jobs runs levels in that many worker processes: the engine's handle table is
// process-wide, so Worlds are only independent in separate processes.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "game/levels/LevelFile.h"
#include "tools/levelcheck/DifficultyPlot.h"
#include "tools/levelcheck/LevelDrive.h"
#include "tools/levelcheck/LevelMap.h"

namespace {

using levelcheck::LevelResult;

LevelResult runOne(const std::string& dir, int n, bool kinematic) {
    LevelResult r;
    r.level = n;
    r.file = dir + "/" + levels::levelFileName(n);
    auto parsed = levels::readLevelFile(r.file);
    if (!parsed) {
        r.figures.failure = parsed.error.text();
        return r;
    }
    levelkit::RouteFollower f(parsed.level->route, levelcheck::physicsBusShape());
    r.routeLength = f.routeLength();
    r.figures = kinematic ? levelkit::driveKinematic(*parsed.level, levelcheck::physicsBusShape())
                          : levelcheck::drivePhysics(*parsed.level);
    r.difficulty = levelcheck::difficulty(r.figures);
    return r;
}

std::string encode(const LevelResult& r) {
    char buf[256];
    // Exact doubles (hex floats): the parent rounds once, as a single process does.
    std::snprintf(buf, sizeof buf, "%d %d %d %a %a %d %a %a %a ", r.level, r.figures.finished ? 1 : 0,
                  r.figures.touched ? 1 : 0, r.figures.seconds, r.figures.distance,
                  r.figures.directionChanges, r.figures.minClearance, r.routeLength, r.difficulty);
    std::string failure = r.figures.failure;
    std::replace(failure.begin(), failure.end(), '\n', ' ');
    return buf + failure + "\n";
}

bool decode(const std::string& line, const std::string& dir, LevelResult& r) {
    int fin = 0, touched = 0, consumed = 0;
    if (std::sscanf(line.c_str(), "%d %d %d %lf %lf %d %lf %lf %lf %n", &r.level, &fin, &touched,
                    &r.figures.seconds, &r.figures.distance, &r.figures.directionChanges,
                    &r.figures.minClearance, &r.routeLength, &r.difficulty, &consumed) < 9)
        return false;
    r.figures.finished = fin != 0;
    r.figures.touched = touched != 0;
    r.figures.failure = line.substr(static_cast<size_t>(consumed));
    r.file = dir + "/" + levels::levelFileName(r.level);
    return true;
}

std::vector<LevelResult> runParallel(const std::string& dir, const std::vector<int>& wanted, int jobs,
                                     bool kinematic) {
    std::vector<LevelResult> out;
    if (jobs <= 1 || wanted.size() < 2) {
        for (int n : wanted) out.push_back(runOne(dir, n, kinematic));
        return out;
    }
    struct Worker {
        pid_t pid;
        int fd;
    };
    std::vector<Worker> workers;
    std::fflush(stdout);
    for (int k = 0; k < jobs; ++k) {
        int fds[2];
        if (pipe(fds) != 0) break;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            for (size_t i = static_cast<size_t>(k); i < wanted.size(); i += static_cast<size_t>(jobs)) {
                std::string line = encode(runOne(dir, wanted[i], kinematic));
                if (write(fds[1], line.data(), line.size()) < 0) _exit(3);
            }
            close(fds[1]);
            _exit(0);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            break;
        }
        workers.push_back({pid, fds[0]});
    }
    for (const Worker& w : workers) {
        std::string data;
        char buf[4096];
        ssize_t got;
        while ((got = read(w.fd, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(got));
        close(w.fd);
        int status = 0;
        waitpid(w.pid, &status, 0);
        size_t start = 0;
        for (size_t nl; (nl = data.find('\n', start)) != std::string::npos; start = nl + 1) {
            LevelResult r;
            if (decode(data.substr(start, nl - start), dir, r)) out.push_back(r);
        }
    }
    // A worker that died leaves its levels unreported: they count as failures.
    for (int n : wanted) {
        if (std::none_of(out.begin(), out.end(), [&](const LevelResult& r) { return r.level == n; })) {
            LevelResult r;
            r.level = n;
            r.file = dir + "/" + levels::levelFileName(n);
            r.figures.failure = "the worker process running it died";
            out.push_back(r);
        }
    }
    std::sort(out.begin(), out.end(),
              [](const LevelResult& a, const LevelResult& b) { return a.level < b.level; });
    return out;
}

// Markdown: the block summary (first and last ten levels of each block), then one row per level.
void writeTable(const std::vector<LevelResult>& results, const std::string& path) {
    std::ofstream t(path);
    t << "| Block | Difficulty, first ten | Difficulty, last ten | Ratio | First ten: driven m / direction "
         "changes / "
         "closest m | Last ten: driven m / direction changes / closest m |\n";
    t << "|---|---:|---:|---:|---|---|\n";
    const char* names[3] = {"classic", "modern", "challenge"};
    for (int blk = 0; blk < 3; ++blk) {
        double d[2] = {0, 0}, m[2] = {0, 0}, c[2] = {0, 0}, g[2] = {0, 0};
        int n[2] = {0, 0};
        for (const auto& r : results) {
            int k = r.level - blk * 40;
            int half = k >= 0 && k < 10 ? 0 : (k >= 30 && k < 40 ? 1 : -1);
            if (half < 0) continue;
            d[half] += r.difficulty;
            m[half] += r.figures.distance;
            c[half] += r.figures.directionChanges;
            g[half] += r.figures.minClearance;
            ++n[half];
        }
        if (!n[0] || !n[1]) continue;
        char buf[300];
        std::snprintf(buf, sizeof buf,
                      "| %s | %.1f | %.1f | x%.2f | %.0f / %.1f / %.2f | %.0f / %.1f / %.2f |\n", names[blk],
                      d[0] / n[0], d[1] / n[1], (d[1] / n[1]) / (d[0] / n[0]), m[0] / n[0], c[0] / n[0],
                      g[0] / n[0], m[1] / n[1], c[1] / n[1], g[1] / n[1]);
        t << buf;
    }
    t << "\n| Level | Result | Time (s) | Driven (m) | Direction changes | Closest (m) | Difficulty |\n";
    t << "|---:|:---|---:|---:|---:|---:|---:|\n";
    for (const auto& r : results) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "| %d | %s | %.1f | %.1f | %d | %.2f | %.1f |\n", r.level,
                      r.passed() ? "pass" : "FAIL", r.figures.seconds, r.figures.distance,
                      r.figures.directionChanges, r.figures.minClearance, r.difficulty);
        t << buf;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = BP_LEVEL_DIR, plot, table;
    int from = 0, to = levels::kLevelCount - 1, jobs = 1;
    bool kinematic = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--levels" && i + 1 < argc) {
            dir = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            std::string v = argv[++i];
            size_t dash = v.find('-');
            from = std::atoi(v.substr(0, dash).c_str());
            to = dash == std::string::npos ? from : std::atoi(v.substr(dash + 1).c_str());
        } else if (a == "--jobs" && i + 1 < argc) {
            jobs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--map" && i + 2 < argc) {
            int n = std::atoi(argv[i + 1]);
            auto parsed = levels::readLevelFile(dir + "/" + levels::levelFileName(n));
            if (!parsed) {
                std::fprintf(stderr, "levelcheck: %s\n", parsed.error.text().c_str());
                return 1;
            }
            return levelcheck::writeLevelMap(*parsed.level, argv[i + 2]) ? 0 : 1;
        } else if (a == "--kinematic") {
            kinematic = true;
        } else if (a == "--plot" && i + 1 < argc) {
            plot = argv[++i];
        } else if (a == "--table" && i + 1 < argc) {
            table = argv[++i];
        } else {
            std::fprintf(
                stderr,
                "usage: levelcheck [--levels DIR] [--only N|A-B] [--jobs N] [--kinematic] [--plot PNG] "
                "[--table MD]\n");
            return 2;
        }
    }
    bp::Log::get().setEcho(false);
    std::vector<int> wanted;
    for (int n = std::max(0, from); n <= std::min(levels::kLevelCount - 1, to); ++n) wanted.push_back(n);

    auto t0 = std::chrono::steady_clock::now();
    std::vector<LevelResult> results = runParallel(dir, wanted, jobs, kinematic);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    int failed = 0;
    std::printf("level result   time(s)  route(m) driven(m) dir.changes closest(m) difficulty\n");
    for (const auto& r : results) {
        if (!r.passed()) ++failed;
        std::printf("%5d %-6s %8.1f %9.1f %9.1f %11d %10.2f %10.1f%s%s\n", r.level,
                    r.passed() ? "pass" : "FAIL", r.figures.seconds, r.routeLength, r.figures.distance,
                    r.figures.directionChanges, r.figures.minClearance, r.difficulty, r.passed() ? "" : "  ",
                    r.figures.failure.c_str());
    }
    // The curve inside each block: the last ten levels against the first ten.
    for (int blk = 0; blk < 3; ++blk) {
        double first = 0, last = 0;
        int nf = 0, nl = 0;
        for (const auto& r : results) {
            if (r.level >= blk * 40 && r.level < blk * 40 + 10) first += r.difficulty, ++nf;
            if (r.level >= blk * 40 + 30 && r.level < blk * 40 + 40) last += r.difficulty, ++nl;
        }
        if (nf && nl)
            std::printf("block %d: first ten %.1f, last ten %.1f (x%.2f)\n", blk, first / nf, last / nl,
                        (last / nl) / (first / nf));
    }
    std::printf("%zu level(s), %d failed, %.1f s wall time with %d job(s)%s\n", results.size(), failed, wall,
                jobs, kinematic ? " (kinematic bus)" : "");
    if (!plot.empty()) {
        std::vector<levelcheck::PlotPoint> pts;
        for (const auto& r : results) pts.push_back({r.level, r.difficulty, r.passed()});
        if (!levelcheck::writeDifficultyPlot(pts, plot)) {
            std::fprintf(stderr, "levelcheck: cannot write %s\n", plot.c_str());
            return 1;
        }
    }
    if (!table.empty()) writeTable(results, table);
    return failed ? 1 : 0;
}
