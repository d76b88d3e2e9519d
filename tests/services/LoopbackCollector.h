// A collector on 127.0.0.1 for upload tests: records every accepted event, and can be
// told to fail or to hang the next requests. Loopback only; stops with the fixture.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace bp::test {

struct ReceivedEvent {
    int64_t id;
    std::string service;
    std::string name;
    std::string install;
};

class LoopbackCollector {
  public:
    std::atomic<int> failNext{0};  // answer 500 to this many requests
    std::atomic<int> hangNext{0};  // hold this many requests for hangMs, then answer 503
    std::atomic<int> hangMs{800};
    std::atomic<int> delayMs{0};  // every accepted request waits this long first
    std::atomic<int> requests{0};

    explicit LoopbackCollector(httplib::Server* server = nullptr) : server_(server ? server : &own_) {
        server_->Post("/events",
                      [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
        port_ = server_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // The socket already listens; wait (bounded) for the accept loop all the same.
        for (int i = 0; i < 200 && !server_->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ~LoopbackCollector() {
        server_->stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string url(const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/events";
    }
    std::vector<ReceivedEvent> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }
    // Polls `done` every 10 ms for at most `limit`.
    static bool waitFor(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return done();
    }

  private:
    void handle(const httplib::Request& req, httplib::Response& res) {
        ++requests;
        if (failNext > 0) {
            --failNext;
            res.status = 500;
            return;
        }
        if (hangNext > 0) {
            --hangNext;
            std::this_thread::sleep_for(std::chrono::milliseconds(hangMs.load()));
            res.status = 503;
            return;
        }
        if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs.load()));
        auto body = nlohmann::json::parse(req.body, nullptr, false);
        if (body.is_discarded() || req.get_header_value("Content-Type") != "application/json") {
            res.status = 400;
            return;
        }
        std::lock_guard lock(mutex_);
        for (auto& e : body["events"])
            received_.push_back({e["id"], e["service"], e["name"], body["install"]});
        res.status = 200;
        res.set_content("{}", "application/json");
    }

    httplib::Server own_;
    httplib::Server* server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<ReceivedEvent> received_;
};

}  // namespace bp::test
