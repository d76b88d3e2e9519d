// Level loading: parsing one level file alone (the baseline), reading and parsing it,
// and loading it into a scene with its colliders, on the largest level. Then the
// autopilot's drive of one level on the physics bus against the same drive on the
// ideal kinematic bus, and the whole levelcheck run over all 120 levels.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "core/Log.h"
#include "game/levels/LevelBuilder.h"
#include "physics/PhysicsWorld.h"
#include "tools/levelcheck/LevelDrive.h"
#include "tools/levelgen/KinematicDrive.h"

namespace {

// The largest committed level: the most objects to parse and build.
std::string largestLevel() {
    std::string best;
    std::streamoff bestSize = -1;
    for (int n = 0; n < levels::kLevelCount; ++n) {
        std::string path = std::string(BP_LEVEL_DIR) + "/" + levels::levelFileName(n);
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (in && in.tellg() > bestSize) {
            bestSize = in.tellg();
            best = path;
        }
    }
    return best;
}
const std::string kLevel = largestLevel();

std::string text() {
    std::ifstream in(kLevel, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_ParseLevel(benchmark::State& state) {
    const std::string t = text();
    for (auto _ : state) {
        auto r = levels::parseLevel(t, kLevel);
        benchmark::DoNotOptimize(r.level);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.size()));
}
BENCHMARK(BM_ParseLevel)->Unit(benchmark::kMicrosecond);

void BM_ReadAndParseLevelFile(benchmark::State& state) {
    for (auto _ : state) {
        auto r = levels::readLevelFile(kLevel);
        benchmark::DoNotOptimize(r.level);
    }
}
BENCHMARK(BM_ReadAndParseLevelFile)->Unit(benchmark::kMicrosecond);

// File to level object with every collider registered with the physics world.
void BM_LoadLevelIntoScene(benchmark::State& state) {
    bp::Log::get().setEcho(false);
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<bp::World>();
        auto physics = std::make_unique<bp::PhysicsWorld>(*world);
        state.ResumeTiming();
        auto r = levels::LevelBuilder::load(*world, kLevel);
        physics->sync();
        benchmark::DoNotOptimize(r.level);
        state.PauseTiming();
        objects = physics->staticCount();
        physics.reset();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["colliders"] = static_cast<double>(objects);
}
BENCHMARK(BM_LoadLevelIntoScene)->Unit(benchmark::kMicrosecond);

void BM_DriveLevelKinematic(benchmark::State& state) {
    auto level = levels::readLevelFile(kLevel);
    for (auto _ : state) {
        auto f = levelkit::driveKinematic(*level.level, levelcheck::physicsBusShape());
        benchmark::DoNotOptimize(f.minClearance);
    }
}
BENCHMARK(BM_DriveLevelKinematic)->Unit(benchmark::kMillisecond);

void BM_DriveLevelPhysics(benchmark::State& state) {
    bp::Log::get().setEcho(false);
    auto level = levels::readLevelFile(kLevel);
    double simSeconds = 0;
    for (auto _ : state) {
        auto f = levelcheck::drivePhysics(*level.level);
        simSeconds = f.seconds;
        benchmark::DoNotOptimize(f.minClearance);
    }
    state.counters["game_s"] = simSeconds;
}
BENCHMARK(BM_DriveLevelPhysics)->Unit(benchmark::kMillisecond);

// The physics step's cost with the level's cones, bollards and barriers as loose bodies
// (1) against the same drive with them static (0, the baseline), on the level with the
// most of them; read the ratio of the two times. Both drives park the same way.
void BM_DriveLoosePropsLevel(benchmark::State& state) {
    bp::Log::get().setEcho(false);
    auto level = levels::readLevelFile(std::string(BP_LEVEL_DIR) + "/" + levels::levelFileName(58));
    levelcheck::DriveOptions options;
    options.looseProps = state.range(0) != 0;
    double simSeconds = 0;
    for (auto _ : state) {
        auto f = levelcheck::drivePhysics(*level.level, options);
        simSeconds = f.seconds;
        benchmark::DoNotOptimize(f.minClearance);
    }
    state.counters["game_s"] = simSeconds;
    state.counters["us_per_step"] =
        benchmark::Counter(simSeconds / 0.02 * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DriveLoosePropsLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The whole levelcheck run in one process: every level read, built and driven on the
// physics bus (levelcheck --jobs 2 splits this over two processes).
void BM_LevelcheckAllLevels(benchmark::State& state) {
    bp::Log::get().setEcho(false);
    int failed = 0;
    double gameSeconds = 0;
    for (auto _ : state) {
        failed = 0;
        gameSeconds = 0;
        for (int n = 0; n < levels::kLevelCount; ++n) {
            auto level = levels::readLevelFile(std::string(BP_LEVEL_DIR) + "/" + levels::levelFileName(n));
            auto f = levelcheck::drivePhysics(*level.level);
            failed += !f.finished;
            gameSeconds += f.seconds;
        }
    }
    state.counters["failed"] = failed;
    state.counters["game_s"] = gameSeconds;
}
BENCHMARK(BM_LevelcheckAllLevels)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
