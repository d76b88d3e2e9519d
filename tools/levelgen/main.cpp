// levelgen: writes the generated levels (level_005.json ... level_119.json) from the
// committed parameters, or with --check compares them with the committed files and
// fails when any differs, so a change to the generator cannot silently drift from
// the content. The hand-shaped tutorial levels below `firstGenerated` are only read
// and validated, never written.
//   levelgen --params tools/levelgen/params.json --out assets/levels [--check] [--only N]
//   levelgen --tidy FILE...   rewrites hand-edited level files in the canonical layout
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "game/levels/LevelFile.h"
#include "tools/levelgen/KinematicDrive.h"
#include "tools/levelgen/LevelGenerator.h"

// Returns 0 when every level handled passed, 1 when parameters, a level or a file failed, and 2
// for a bad command line. A failing level is counted and the loop goes on, so one run reports all
// of them.
int main(int argc, char** argv) {
    std::string paramsPath = "tools/levelgen/params.json", outDir = "assets/levels";
    bool check = false, quiet = false;
    // A negative value means no filter, so all levels are handled.
    int only = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that takes a value matches only when another argument follows; a trailing one
        // falls through to the usage message.
        if (a == "--params" && i + 1 < argc)
            paramsPath = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            outDir = argv[++i];
        else if (a == "--check")
            check = true;
        else if (a == "--quiet")
            quiet = true;
        else if (a == "--tidy") {
            // Every argument after --tidy is taken as a file name, so other options have no effect
            // behind it. The run ends here without reading the parameters, and a bad file does not
            // stop the ones after it.
            int bad = 0;
            for (int k = i + 1; k < argc; ++k) {
                auto r = levels::readLevelFile(argv[k]);
                // The read result is tested first, so the level is dereferenced and the file
                // rewritten only after a successful parse. The message below makes the same
                // distinction.
                if (!r || !levels::writeLevelFile(*r.level, argv[k])) {
                    std::fprintf(
                        stderr, "levelgen: %s\n",
                        r ? (std::string(argv[k]) + ": cannot write").c_str() : r.error.text().c_str());
                    ++bad;
                }
            }
            return bad ? 1 : 0;
        } else if (a == "--only" && i + 1 < argc)
            only = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: levelgen [--params FILE] [--out DIR] [--check] [--only N] [--quiet]\n");
            return 2;
        }
    }
    std::string error;
    auto params = levelkit::readParams(paramsPath, error);
    if (!params) {
        std::fprintf(stderr, "levelgen: %s\n", error.c_str());
        return 1;
    }
    int failures = 0;
    for (int n = 0; n < levels::kLevelCount; ++n) {
        if (only >= 0 && n != only) continue;
        std::string path = outDir + "/" + levels::levelFileName(n);
        // This branch is the same with and without --check: the file must parse and the kinematic
        // drive must finish it.
        if (n < params->firstGenerated) {
            auto r = levels::readLevelFile(path);
            if (!r) {
                std::fprintf(stderr, "levelgen: %s\n", r.error.text().c_str());
                ++failures;
                continue;
            }
            levelkit::DriveFigures f = levelkit::driveKinematic(*r.level, params->bus);
            if (!f.finished) {
                std::fprintf(stderr, "levelgen: %s: the autopilot cannot finish it (%s)\n", path.c_str(),
                             f.failure.c_str());
                // There is no continue here, so the summary line still shows how far the drive
                // got.
                ++failures;
            }
            if (!quiet)
                std::printf(
                    "%3d  %-52s hand-shaped              route %5.1f m  %2d turns of gear  %5.1f s  closest "
                    "%.2f m\n",
                    n, r.level->name.c_str(), f.distance, f.directionChanges, f.seconds, f.minClearance);
            continue;
        }
        levelkit::GeneratedLevel g = levelkit::generateLevel(*params, n);
        if (!g.error.empty()) {
            std::fprintf(stderr, "levelgen: %s\n", g.error.c_str());
            ++failures;
            continue;
        }
        // The level is turned into text once, and that same string is parsed back, compared or
        // written, so --check judges exactly the bytes a normal run would put on disk.
        std::string text = levels::writeLevel(g.data);
        // What the game will refuse must not be written in the first place.
        if (auto back = levels::parseLevel(text, path); !back) {
            std::fprintf(stderr, "levelgen: generated an invalid level: %s\n", back.error.text().c_str());
            ++failures;
            continue;
        }
        if (check) {
            // Binary mode here and in the writing branch keeps line endings untranslated, which a
            // byte-for-byte comparison needs.
            std::ifstream in(path, std::ios::binary);
            std::stringstream have;
            have << in.rdbuf();
            // A file that cannot be opened leaves the stream failed and so counts as a difference.
            if (!in || have.str() != text) {
                std::fprintf(stderr, "levelgen: %s differs from what the parameters generate\n",
                             path.c_str());
                ++failures;
            }
        } else {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << text;
            // Flushing forces the buffered text out now, so a full disk shows up here and not
            // unnoticed in the destructor. A failed open is caught by the same test, since the
            // stream stays in its failed state.
            if (!out.flush()) {
                std::fprintf(stderr, "levelgen: cannot write %s\n", path.c_str());
                ++failures;
                continue;
            }
        }
        if (!quiet) {
            // This drive serves only the printed figures, so --quiet saves its time as well as the
            // output.
            levelkit::DriveFigures f = levelkit::driveKinematic(g.data, params->bus);
            std::printf(
                "%3d  %-52s clearance %.2f m (x%d)  route %5.1f m  %2d turns of gear  %5.1f s  closest %.2f "
                "m\n",
                n, g.data.name.c_str(), g.clearance, g.attempts, f.distance, f.directionChanges, f.seconds,
                f.minClearance);
        }
    }
    if (failures) std::fprintf(stderr, "levelgen: %d level(s) failed\n", failures);
    return failures ? 1 : 0;
}
