// Asynchronous HTTP for the outside services (ad networks, remote configuration, the
// connectivity probe). Every request carries its own connect and total time-outs and a
// body limit; TLS peers are always verified. Completions run on the client's network
// thread, never on the main thread: callers hand results to the main-thread queue.
//
//   auto http = bp::createCurlHttpClient();
//   http->send({.url = settings.probeUrl}, [q](bp::HttpResponse r) { q->post(...); });
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace bp {

struct HttpRequest {
    std::string method = "GET";  // GET or POST
    std::string url;
    std::string body;  // POST only
    std::string contentType = "application/json";
    long connectTimeoutMs = 3000;
    long totalTimeoutMs = 5000;
    // Reading stops after this many body bytes. With stopAtLimit the response still
    // counts as complete (the probe reads only a few characters); without it an
    // oversized body is an error.
    size_t maxBodyBytes = 1 << 20;
    bool stopAtLimit = false;
    // An extra trust anchor (PEM file) for a server with its own certificate; peers
    // and host names are verified either way.
    std::string caFile;
};

struct HttpResponse {
    bool ok = false;  // an HTTP status line and (up to the limit) the body arrived
    long status = 0;
    std::string body;
    bool truncated = false;  // stopAtLimit cut the body
    std::string error;       // why !ok: time-out, refused, TLS, dropped, too large
};

class HttpClient {
  public:
    using Callback = std::function<void(HttpResponse)>;
    virtual ~HttpClient() = default;
    // Never blocks. `done` runs once on the network thread, unless the client is
    // destroyed first (pending work is dropped then, and `done` never runs).
    virtual void send(HttpRequest request, Callback done) = 0;
    // Runs `fn` on the network thread, after the completions already due.
    virtual void post(std::function<void()> fn) = 0;
};

// libcurl (one multi handle) on one network thread owned by the client.
std::unique_ptr<HttpClient> createCurlHttpClient();

// The first `n` characters of a probe page as the probe reports them: empty unless the
// response is complete with a status from 200 to 298; otherwise exactly n characters,
// the body's first ones followed by zero characters where the body was shorter.
std::string probeText(const HttpResponse& response, size_t n);

}  // namespace bp
