// The HTTP client over libcurl's multi interface: one thread waits on every transfer at
// once, so a server that hangs holds only its own request (until its time-out), never
// the others and never the caller.
#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "net/HttpClient.h"

namespace bp {

namespace {

// Curl holds raw pointers to this struct and its error buffer, so it stays at one heap address
// behind a unique_ptr until its easy handle is cleaned up.
struct Transfer {
    HttpRequest request;
    HttpClient::Callback done;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    bool overLimit = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // The min keeps the unsigned subtraction from wrapping. With a limit of 10 and 8 bytes held, a
    // chunk of 5 adds 2 and stops the transfer, while a chunk of 2 fits exactly and is not over
    // the limit.
    const size_t room = t->request.maxBodyBytes - std::min(t->request.maxBodyBytes, t->response.body.size());
    if (bytes > room) {
        t->response.body.append(data, room);
        t->overLimit = true;
        // Taking fewer bytes than offered makes curl fail with CURLE_WRITE_ERROR; overLimit tells
        // complete() that the limit was the cause.
        return 0;  // ends the transfer
    }
    t->response.body.append(data, bytes);
    return bytes;
}

class CurlHttpClient final : public HttpClient {
  public:
    CurlHttpClient() {
        static std::once_flag global;
        // Curl's global set-up belongs to the whole process, so it runs once however many clients
        // are made.
        std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { run(); });
    }
    // The thread finishes the pass it is in, callbacks included, before it sees stop_. Only after
    // the join may this thread touch running_ and clean up multi_. A callback must not destroy the
    // client, as the network thread would then join itself.
    ~CurlHttpClient() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        for (auto& [easy, t] : running_) finish(*t, false);
        curl_multi_cleanup(multi_);
    }

    void send(HttpRequest request, Callback done) override {
        auto t = std::make_unique<Transfer>();
        t->request = std::move(request);
        t->done = std::move(done);
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            incoming_.push_back(std::move(t));
        }
        // Curl allows this multi call from another thread while the network thread is using the
        // handle; starting the transfer is left to that thread.
        curl_multi_wakeup(multi_);
    }

    void post(std::function<void()> fn) override {
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
            tasks_.push_back(std::move(fn));
        }
        curl_multi_wakeup(multi_);
    }

  private:
    void start(std::unique_ptr<Transfer> t) {
        CURL* e = curl_easy_init();
        if (!e) {
            t->response.error = "cannot create a transfer";
            auto done = std::move(t->done);
            done(std::move(t->response));
            return;
        }
        t->easy = e;
        const HttpRequest& r = t->request;
        curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, r.totalTimeoutMs);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Only web protocols: a configured address can never read a local file.
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect is handed back, not followed: a 302 arrives as an ok response with status
        // 302.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        if (!r.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, r.caFile.c_str());
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        if (r.method == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The size must come first: COPYPOSTFIELDS copies that many bytes at once, so a body
            // with zero bytes in it is sent whole instead of ending at the first one.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(r.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
            t->headers = curl_slist_append(nullptr, ("Content-Type: " + r.contentType).c_str());
            // Curl keeps the pointer without copying the list, so the list lives in the Transfer
            // until finish() frees it.
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        }
        curl_multi_add_handle(multi_, e);
        running_[e] = std::move(t);
    }

    // Runs the callback (when `deliver`) and frees the transfer's curl state.
    void finish(Transfer& t, bool deliver) {
        // The order matters: the handle leaves the multi before its cleanup, and the header list
        // goes only after the handle that refers to it.
        curl_multi_remove_handle(multi_, t.easy);
        curl_easy_cleanup(t.easy);
        curl_slist_free_all(t.headers);
        t.easy = nullptr;
        t.headers = nullptr;
        if (deliver && t.done) {
            // No lock is held here, so the callback may itself call send() or post().
            auto done = std::move(t.done);
            done(std::move(t.response));
        }
    }

    void complete(CURL* e, CURLcode code) {
        auto it = running_.find(e);
        if (it == running_.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        running_.erase(it);
        HttpResponse& res = t->response;
        long status = 0;
        // Read while the handle still exists, since finish() frees it. A failure can carry a
        // status too: a time-out in mid-body may leave 200 with ok false.
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        res.status = status;
        if (code == CURLE_OK) {
            res.ok = status != 0;
            if (!res.ok) res.error = "no HTTP status";
        } else if (code == CURLE_WRITE_ERROR && t->overLimit && t->request.stopAtLimit && status != 0) {
            // The limit was asked for, so the cut body, exactly maxBodyBytes long, is kept; the
            // failures below lose theirs.
            res.ok = true;
            res.truncated = true;
        } else if (code == CURLE_WRITE_ERROR && t->overLimit) {
            res.error = "response larger than " + std::to_string(t->request.maxBodyBytes) + " bytes";
        } else {
            res.error = t->errorText[0] ? t->errorText : curl_easy_strerror(code);
            if (code == CURLE_OPERATION_TIMEDOUT) res.error = "timed out: " + res.error;
        }
        if (!res.ok) res.body.clear();
        finish(*t, true);
    }

    void run() {
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> incoming;
            std::deque<std::function<void()>> tasks;
            {
                std::lock_guard lock(mutex_);
                if (stop_) return;
                // Swapping keeps the lock brief. The work then runs unlocked, and whatever a
                // callback adds meanwhile waits for the next pass.
                incoming.swap(incoming_);
                tasks.swap(tasks_);
            }
            for (auto& t : incoming) start(std::move(t));
            int still = 0;
            curl_multi_perform(multi_, &still);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
                // Both values are copied into the call before complete() removes the handle, which
                // invalidates m; it must not be read afterwards.
                if (m->msg == CURLMSG_DONE) complete(m->easy_handle, m->data.result);
            }
            for (auto& fn : tasks) fn();
            // Wakes for socket activity, a new request, a task, or curl's own timers. Work
            // that arrived meanwhile skips the wait: a wake-up can be drained by the
            // transfer step before the wait sees it, so it is never relied on alone, and
            // the wait is short enough that nothing posted waits long if it is.
            bool more;
            {
                std::lock_guard lock(mutex_);
                more = !incoming_.empty() || !tasks_.empty() || stop_;
            }
            if (!more) curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
        }
    }

    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    bool stop_ = false;
    std::deque<std::unique_ptr<Transfer>> incoming_;
    std::deque<std::function<void()>> tasks_;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> running_;  // network thread only
    std::thread thread_;
};

}  // namespace

std::unique_ptr<HttpClient> createCurlHttpClient() {
    return std::make_unique<CurlHttpClient>();
}

std::string probeText(const HttpResponse& response, size_t n) {
    if (!response.ok || response.status < 200 || response.status > 298) return {};
    // With n = 4, a body of "ok" gives those two characters and two zeros. A body cut by
    // stopAtLimit qualifies as well, because its response is ok.
    std::string text(n, '\0');
    response.body.copy(text.data(), std::min(n, response.body.size()));
    return text;
}

}  // namespace bp
