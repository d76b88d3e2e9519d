// A separate process around the durable queue, for the kill tests:
//   queue_child append FILE N      appends a0..aN-1, then kills itself (no close, no flush)
//   queue_child upload FILE URL    uploads until the queue is empty (at most 20 s)
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "core/Log.h"
#include "services/CollectorAddress.h"
#include "services/EventUploader.h"
#include "services/SqliteEventQueue.h"

int main(int argc, char** argv) {
    bp::Log::get().setEcho(false);
    if (argc != 4) return 2;
    const std::string mode = argv[1];
    std::string why;
    auto queue = bp::SqliteEventQueue::open(argv[2], why);
    if (!queue) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    if (mode == "append") {
        const int n = std::stoi(argv[3]);
        for (int i = 0; i < n; ++i) queue->append("analytics", "a" + std::to_string(i), i);
        ::kill(::getpid(), SIGKILL);
    }
    if (mode != "upload") return 2;
    bp::UploaderDesc d;
    d.address = *bp::parseCollectorAddress(argv[3], why);
    d.installId = queue->installId();
    d.batchSize = 3;
    d.requestTimeout = std::chrono::milliseconds(2000);
    d.firstBackoff = std::chrono::milliseconds(10);
    d.maxBackoff = std::chrono::milliseconds(50);
    bp::EventUploader up(*queue, d);
    up.start();
    for (int i = 0; i < 2000 && queue->size() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return queue->size() == 0 ? 0 : 3;
}
