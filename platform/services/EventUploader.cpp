/*
 * Runs one worker thread that peeks a batch, posts it as JSON and acknowledges it only after a 2xx
 * answer. An empty queue puts the worker to sleep until wake() or stop(); a failed post makes it
 * wait out a growing delay before it peeks again. mutex_ guards the flags and statistics shared
 * with callers, while abort_ is atomic because libcurl's progress callback reads it during a
 * transfer.
 */
#include "services/EventUploader.h"

#include <curl/curl.h>

#include <nlohmann/json.hpp>
#include <random>

#include "core/Log.h"
#include "services/EventQueue.h"

namespace bp {

namespace {

std::once_flag curlInit;

// Collector answers are not read; cap what is taken in so a bad peer cannot fill memory.
size_t discardBody(char*, size_t size, size_t count, void* userdata) {
    auto* total = static_cast<size_t*>(userdata);
    *total += size * count;
    // Returning fewer bytes than offered makes libcurl fail the transfer, so an answer over 64 KiB
    // counts as a failed attempt even with a 2xx status.
    return *total > (64u << 10) ? 0 : size * count;
}

// Lets stop() end a transfer in flight instead of waiting for its time-out.
int abortWhenStopping(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(clientp)->load() ? 1 : 0;
}

}  // namespace

EventUploader::EventUploader(EventQueue& queue, UploaderDesc desc) : queue_(queue), desc_(std::move(desc)) {
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

EventUploader::~EventUploader() {
    stop();
}

void EventUploader::start() {
    std::lock_guard lock(mutex_);
    // A joinable thread means the worker was already started. After stop() has joined it, start()
    // may be called again, which is why both flags are reset.
    if (worker_.joinable()) return;
    stopping_ = false;
    abort_ = false;
    worker_ = std::thread([this] { run(); });
}

void EventUploader::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    abort_ = true;
    cv_.notify_all();
    // Joined without holding mutex_, since the worker needs that lock to see stopping_ and finish.
    if (worker_.joinable()) worker_.join();
}

void EventUploader::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    cv_.notify_all();
}

void EventUploader::drain(std::chrono::milliseconds limit) {
    {
        std::lock_guard lock(mutex_);
        // The lock ends with this block because stats() and wake() take the same non-recursive
        // mutex.
        if (!worker_.joinable()) return;
    }
    // Read before waking the worker, so that a failure right after the wake still ends the wait.
    const auto failuresBefore = stats().failures;
    const auto end = std::chrono::steady_clock::now() + limit;
    wake();
    while (queue_.size() > 0 && std::chrono::steady_clock::now() < end && stats().failures == failuresBefore)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

EventUploader::Stats EventUploader::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

std::string EventUploader::batchBody(const std::string& installId, const std::vector<QueuedEvent>& batch) {
    nlohmann::json events = nlohmann::json::array();
    for (const auto& e : batch)
        events.push_back({{"id", e.seq}, {"service", e.service}, {"name", e.name}, {"time", e.timeMs}});
    return nlohmann::json{{"install", installId}, {"events", std::move(events)}}.dump();
}

bool EventUploader::post(void* handle, const std::string& body, std::string& why) {
    CURL* curl = static_cast<CURL*>(handle);
    const std::string url = desc_.address.url();
    size_t received = 0;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM from a worker thread
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(desc_.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(desc_.requestTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!desc_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, desc_.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps this pointer without copying, so body must stay alive until the transfer
    // returns. The explicit size below spares it a search for a terminating zero.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort_);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    // Stays 0 when the transfer itself failed, which lastStatus reports as no answer.
    if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    {
        std::lock_guard lock(mutex_);
        stats_.lastStatus = status;
    }
    if (rc != CURLE_OK) {
        why = curl_easy_strerror(rc);
        return false;
    }
    if (status < 200 || status > 299) {
        why = "the collector answered " + std::to_string(status);
        return false;
    }
    return true;
}

bool EventUploader::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void EventUploader::run() {
    CURL* curl = curl_easy_init();
    if (!curl) {
        logError("analytics upload: cannot start an HTTP client");
        return;
    }
    std::minstd_rand jitter(std::random_device{}());
    auto backoff = desc_.firstBackoff;
    bool loggedFailure = false;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            // Cleared before the peek: an event queued after it sets the flag again, and the wait
            // below returns at once. Clearing later could lose that wake-up and leave the event
            // waiting.
            woken_ = false;
        }
        const auto batch = queue_.peek(desc_.batchSize);
        if (batch.empty()) {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [&] { return stopping_ || woken_; });
            continue;
        }
        std::string why;
        if (post(curl, batchBody(desc_.installId, batch), why)) {
            // Relies on peek() returning the oldest events in order, so the last seq covers
            // exactly this batch and what was before it.
            queue_.acknowledge(batch.back().seq);
            std::lock_guard lock(mutex_);
            ++stats_.batchesSent;
            stats_.eventsSent += static_cast<int64_t>(batch.size());
            backoff = desc_.firstBackoff;
            if (loggedFailure) logInfo("analytics upload works again");
            loggedFailure = false;
            continue;
        }
        // A transfer cut short by stop() ends here, neither logged nor counted as a failure.
        if (stopping()) break;
        // One line per outage, not one per retry.
        if (!loggedFailure)
            logWarn("analytics upload to %s failed (%s); %zu events stay queued and are retried",
                    desc_.address.url().c_str(), why.c_str(), queue_.size());
        loggedFailure = true;
        // Up to a quarter more, so many clients do not retry in step.
        const auto wait = backoff + std::chrono::milliseconds(jitter() % (backoff.count() / 4 + 1));
        {
            std::unique_lock lock(mutex_);
            ++stats_.failures;
            // Only stopping_ ends this wait early; wake() does not shorten it.
            cv_.wait_for(lock, wait, [&] { return stopping_; });
        }
        // With the defaults the delays run 1, 2, 4 and so on to 256 seconds, then stay at 300.
        backoff = std::min(backoff * 2, desc_.maxBackoff);
    }
    curl_easy_cleanup(curl);
}

}  // namespace bp
