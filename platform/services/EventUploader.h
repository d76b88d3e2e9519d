// Sends queued events to the collector in batches from a worker thread: POST of a JSON
// batch over libcurl with explicit time-outs and TLS verified; on any failure the batch
// stays queued and the worker backs off (doubling, capped, with jitter). An event is
// removed only once the collector answered 2xx for its batch: at-least-once delivery,
// and the collector drops repeats by (install, id).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "services/CollectorAddress.h"
#include "services/EventQueue.h"

namespace bp {

struct UploaderDesc {
    CollectorAddress address;
    std::string installId;
    size_t batchSize = 50;
    std::chrono::milliseconds connectTimeout{5000};
    std::chrono::milliseconds requestTimeout{10000};
    std::chrono::milliseconds firstBackoff{1000};
    std::chrono::milliseconds maxBackoff{5 * 60 * 1000};
    std::string caFile;  // empty: the system's certificate store
};

class EventUploader {
  public:
    EventUploader(EventQueue& queue, UploaderDesc desc);
    ~EventUploader();  // stops and joins; a batch in flight ends at its time-out at most
    EventUploader(const EventUploader&) = delete;
    EventUploader& operator=(const EventUploader&) = delete;

    void start();
    void stop();
    // Something was queued: an idle worker sends it now (a backing-off one waits its turn).
    void wake();
    // At exit: waits up to `limit` for the queue to empty, giving up at the first failed
    // attempt (what is left is sent by a later run). Does nothing when not started.
    void drain(std::chrono::milliseconds limit);

    struct Stats {
        int64_t batchesSent = 0;
        int64_t eventsSent = 0;
        int64_t failures = 0;
        long lastStatus = 0;  // HTTP status of the last attempt, 0 when none came back
    };
    Stats stats() const;

    // The request body of one batch (also what tests and the collector tool read).
    static std::string batchBody(const std::string& installId, const std::vector<QueuedEvent>& batch);

  private:
    void run();
    bool stopping() const;
    // True when the collector accepted the batch; otherwise `why` says what happened.
    bool post(void* curl, const std::string& body, std::string& why);

    EventQueue& queue_;
    UploaderDesc desc_;
    std::thread worker_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::atomic<bool> abort_{false};  // read by the transfer in flight
    bool woken_ = false;
    Stats stats_;
};

}  // namespace bp
