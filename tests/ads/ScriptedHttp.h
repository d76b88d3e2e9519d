// An HttpClient for tests that answers from a function instead of a network. Requests
// and posted work wait until pump(), which runs them on the calling thread (standing in
// for the network thread), so a test decides exactly when the network "answers".
// With `immediate` set, requests are answered inside send() itself: the earliest an
// answer can ever arrive.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/HttpClient.h"

namespace bp::test {

class ScriptedHttp final : public HttpClient {
  public:
    using Responder = std::function<HttpResponse(const HttpRequest&)>;
    Responder respond;
    bool immediate = false;

    void send(HttpRequest request, Callback done) override {
        {
            std::lock_guard lock(mutex_);
            log_.push_back(request);
        }
        if (immediate) {
            done(respond(request));
            return;
        }
        std::lock_guard lock(mutex_);
        work_.push_back(
            [this, request = std::move(request), done = std::move(done)] { done(respond(request)); });
    }
    void post(std::function<void()> fn) override {
        if (immediate) {
            fn();
            return;
        }
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(fn));
    }
    // Runs everything pending, including what that work sends or posts (bounded).
    int pump() {
        int ran = 0;
        for (int round = 0; round < 100; ++round) {
            std::deque<std::function<void()>> work;
            {
                std::lock_guard lock(mutex_);
                work.swap(work_);
            }
            if (work.empty()) break;
            for (auto& fn : work) fn();
            ran += int(work.size());
        }
        return ran;
    }
    std::vector<HttpRequest> takeLog() {
        std::lock_guard lock(mutex_);
        auto out = std::move(log_);
        log_.clear();
        return out;
    }

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> work_;
    std::vector<HttpRequest> log_;
};

}  // namespace bp::test
