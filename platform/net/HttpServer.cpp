// HttpServer over cpp-httplib; the library stays inside this file.
#include "net/HttpServer.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace bp {

// Worker threads read the routes without a lock, so the list must be complete before start(); the
// mutex guards only stopping. The server and thread members are touched by start() and stop(),
// which must not overlap.
struct HttpServer::Impl {
    struct Route {
        std::string method, path;
        bool prefix;
        Handler handler;
    };
    std::vector<Route> routes;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;

    // Waits up to `ms`; false when stop() cut the wait short.
    bool wait(int ms) {
        std::unique_lock lock(mutex);
        // The result is the predicate's value, so a stop() that came before the wait ends it at
        // once, and a stray wake-up does not.
        return !wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
    }

    const Route* match(const std::string& method, const std::string& path) const {
        for (const Route& r : routes) {
            if (r.method != method) continue;
            // The first route added wins. A path shorter than the prefix simply compares unequal,
            // and a bare '*' leaves an empty prefix that matches every path.
            if (r.prefix ? path.compare(0, r.path.size(), r.path) == 0 : path == r.path) return &r;
        }
        return nullptr;
    }

    void serve(const httplib::Request& req, httplib::Response& res) {
        const Route* r = match(req.method, req.path);
        if (!r) {
            res.status = 404;
            res.set_content("{\"error\":\"no such route\"}", "application/json");
            return;
        }
        HttpServerRequest in{req.method, req.path, {}, req.body};
        for (const auto& [k, v] : req.params) in.params.emplace(k, v);
        HttpServerResponse out = r->handler(in);
        // The delay comes before a hang, so 500 ms with Hang can hold the connection for 60500 ms
        // in all.
        if (out.delayMs > 0 && !wait(out.delayMs)) out.mode = HttpServerResponse::Mode::Drop;
        if (out.mode == HttpServerResponse::Mode::Hang) {
            wait(kHangLimitMs);
            out.mode = HttpServerResponse::Mode::Drop;
        }
        res.status = out.status;
        if (out.mode == HttpServerResponse::Mode::Drop) {
            // Headers promise a body that never comes; the connection closes.
            res.set_content_provider(64, out.contentType,
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        res.set_content(out.body, out.contentType);
    }
};

HttpServer::HttpServer() : impl_(std::make_unique<Impl>()) {}
HttpServer::~HttpServer() {
    stop();
}

void HttpServer::route(const std::string& method, const std::string& path, Handler handler) {
    const bool prefix = !path.empty() && path.back() == '*';
    impl_->routes.push_back(
        {method, prefix ? path.substr(0, path.size() - 1) : path, prefix, std::move(handler)});
}

bool HttpServer::start(const std::string& host, int port, const Tls* tls, std::string& why) {
    if (impl_->server) {
        why = "the server is already running";
        return false;
    }
    std::unique_ptr<httplib::Server> s;
    if (tls) {
        auto ssl = std::make_unique<httplib::SSLServer>(tls->certFile.c_str(), tls->keyFile.c_str());
        if (!ssl->is_valid()) {
            why = "cannot use the certificate " + tls->certFile + " with the key " + tls->keyFile;
            return false;
        }
        s = std::move(ssl);
    } else {
        s = std::make_unique<httplib::Server>();
    }
    s->set_payload_max_length(1 << 20);
    s->set_read_timeout(5, 0);
    s->set_write_timeout(5, 0);
    s->set_keep_alive_timeout(2);
    // A raw pointer is enough because the destructor calls stop(), which joins the server's
    // threads before Impl is destroyed.
    Impl* impl = impl_.get();
    auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->serve(req, res); };
    // Our own routing behind one catch-all per method, so bodies are read first.
    s->Get(".*", handler);
    s->Post(".*", handler);
    // Binding on the caller's thread lets a port in use be reported through `why`. Both forms
    // yield a port or a failure value: asking for 8080 gives 8080 or -1, asking for 0 gives the
    // port picked.
    const int bound = port == 0 ? s->bind_to_any_port(host) : (s->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        why = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    port_ = bound;
    tls_ = tls != nullptr;
    {
        std::lock_guard lock(impl_->mutex);
        // Lets a stopped server start again; left true, it would end each wait at once and turn
        // delayed responses into drops.
        impl_->stopping = false;
    }
    impl_->server = std::move(s);
    httplib::Server* raw = impl_->server.get();
    impl_->thread = std::thread([raw] { raw->listen_after_bind(); });
    // stop() only reaches a server that is already listening.
    for (int i = 0; i < 2000 && !raw->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// The flag is set under the mutex so a handler about to sleep can't miss the notify. Waking comes
// before the join, which could otherwise wait a minute for a hanging response. A handler must not
// call this, as the join would wait for that same handler.
void HttpServer::stop() {
    if (!impl_->server) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->wake.notify_all();
    impl_->server->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    // Only after the join, because the listening thread uses this object through a raw pointer.
    impl_->server.reset();
}

}  // namespace bp
