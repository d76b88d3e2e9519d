// Cost to the main thread of logging one analytics event: the analytics service's
// logEvent over the durable SQLite queue (temp file, WAL), and over the in-memory queue,
// against an empty call measured in the same run. A second case logs while the
// uploader drains the same queue to a collector that refuses everything on 127.0.0.1
// (connection refused), so the worker's reads and retries compete with the appends.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/Log.h"
#include "services/EventServices.h"
#include "services/EventUploader.h"
#include "services/MemoryEventQueue.h"
#include "services/SqliteEventQueue.h"

namespace {

__attribute__((noinline)) void emptyCall(const std::string& name) {
    benchmark::DoNotOptimize(name.data());
}

struct TempQueue {
    std::filesystem::path dir;
    std::unique_ptr<bp::SqliteEventQueue> queue;
    TempQueue() {
        bp::Log::get().setEcho(false);
        std::string tmpl = (std::filesystem::temp_directory_path() / "bp-events-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
        std::string why;
        queue = bp::SqliteEventQueue::open(dir / "events.db", why);
    }
    ~TempQueue() {
        queue.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const std::string kName = "level_complete17";

void BM_EmptyCall(benchmark::State& state) {
    for (auto _ : state) emptyCall(kName);
}
BENCHMARK(BM_EmptyCall);

void BM_LogEventMemoryQueue(benchmark::State& state) {
    bp::MemoryEventQueue queue(5000);
    bp::EventServices events(queue);
    for (auto _ : state) events.logEvent(kName);
}
BENCHMARK(BM_LogEventMemoryQueue);

void BM_LogEventSqliteQueue(benchmark::State& state) {
    TempQueue q;
    bp::EventServices events(*q.queue);
    for (auto _ : state) events.logEvent(kName);
}
BENCHMARK(BM_LogEventSqliteQueue);

void BM_LogEventSqliteQueueWhileUploading(benchmark::State& state) {
    TempQueue q;
    bp::EventServices events(*q.queue);
    std::string why;
    bp::UploaderDesc d;
    d.address = *bp::parseCollectorAddress("http://127.0.0.1:9/events", why);  // discard port: refused
    d.firstBackoff = std::chrono::milliseconds(1);
    d.maxBackoff = std::chrono::milliseconds(1);
    bp::EventUploader uploader(*q.queue, d);
    events.setOnQueued([&] { uploader.wake(); });
    uploader.start();
    for (auto _ : state) events.logEvent(kName);
    uploader.stop();
}
BENCHMARK(BM_LogEventSqliteQueueWhileUploading);

}  // namespace

BENCHMARK_MAIN();
