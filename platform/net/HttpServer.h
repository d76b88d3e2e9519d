// A small HTTP(S) server for our own tools and tests (the reference ad server). Routes
// match a method and an exact path or a path prefix ending in '*'; handlers run on the
// server's worker threads. A response can be delayed, never answered (a hang, bounded
// and woken by stop()) or cut off after the headers (a dropped connection), so clients
// can be tested against every way a server misbehaves.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace bp {

struct HttpServerRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> params;  // query string, decoded
    std::string body;
    std::string param(const std::string& key, const std::string& def = {}) const {
        auto it = params.find(key);
        return it == params.end() ? def : it->second;
    }
};

struct HttpServerResponse {
    enum class Mode { Normal, Drop, Hang };
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    Mode mode = Mode::Normal;
    int delayMs = 0;  // waited before answering (cut short by stop())
};

class HttpServer {
  public:
    using Handler = std::function<HttpServerResponse(const HttpServerRequest&)>;
    struct Tls {
        std::string certFile, keyFile;  // PEM
    };

    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Before start(). `path` is exact, or a prefix when it ends in '*'.
    void route(const std::string& method, const std::string& path, Handler handler);

    // Binds host:port (0 picks a free port) and serves on background threads. With
    // `tls` it speaks HTTPS only. False with `why` filled when it cannot.
    bool start(const std::string& host, int port, const Tls* tls, std::string& why);
    int port() const { return port_; }
    bool tls() const { return tls_; }
    // Wakes delayed and hanging responses, stops listening and joins the threads.
    void stop();

    // Longest a hanging response holds its connection.
    static constexpr int kHangLimitMs = 60000;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
    bool tls_ = false;
};

}  // namespace bp
