// Cost of one frame's preference writes: 1,000 setInt calls plus the end-of-frame
// commitFrame, on the SQLite store (temp file) against the in-memory store as the
// baseline measured in the same run. Values change every frame so each commit writes
// all 1,000 rows.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Log.h"
#include "prefs/MemoryPrefStore.h"
#include "prefs/SqlitePrefStore.h"

namespace {

constexpr int kWritesPerFrame = 1000;

const std::vector<std::string>& frameKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> k;
        for (int i = 0; i < kWritesPerFrame; ++i) k.push_back("SaveUnlockLvl" + std::to_string(i));
        return k;
    }();
    return keys;
}

void writeFrame(bp::PrefStore& store, int frame) {
    const auto& keys = frameKeys();
    for (int i = 0; i < kWritesPerFrame; ++i) store.setInt(keys[static_cast<std::size_t>(i)], frame + i);
    store.commitFrame();
}

class TempStore {
  public:
    TempStore() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bp-prefs-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir_ = tmpl;
        auto r = bp::SqlitePrefStore::open(dir_ / "prefs.sqlite");
        store_ = std::move(r.store);
    }
    ~TempStore() {
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    bp::SqlitePrefStore* get() { return store_.get(); }

  private:
    std::filesystem::path dir_;
    std::unique_ptr<bp::SqlitePrefStore> store_;
};

void BM_MemoryFrame1000Writes(benchmark::State& state) {
    bp::MemoryPrefStore store;
    int frame = 0;
    writeFrame(store, frame++);  // keys exist, as in a running game
    for (auto _ : state) writeFrame(store, frame++);
    state.SetItemsProcessed(state.iterations() * kWritesPerFrame);
}
BENCHMARK(BM_MemoryFrame1000Writes)->Unit(benchmark::kMicrosecond);

void BM_SqliteFrame1000Writes(benchmark::State& state) {
    TempStore temp;
    if (!temp.get()) {
        state.SkipWithError("cannot open a temp store");
        return;
    }
    int frame = 0;
    writeFrame(*temp.get(), frame++);
    for (auto _ : state) writeFrame(*temp.get(), frame++);
    state.SetItemsProcessed(state.iterations() * kWritesPerFrame);
}
BENCHMARK(BM_SqliteFrame1000Writes)->Unit(benchmark::kMicrosecond);

// The common frame: nothing written, so the commit must cost next to nothing.
void BM_SqliteEmptyFrame(benchmark::State& state) {
    TempStore temp;
    if (!temp.get()) {
        state.SkipWithError("cannot open a temp store");
        return;
    }
    writeFrame(*temp.get(), 0);
    for (auto _ : state) temp.get()->commitFrame();
}
BENCHMARK(BM_SqliteEmptyFrame);

}  // namespace

int main(int argc, char** argv) {
    bp::Log::get().setEcho(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
