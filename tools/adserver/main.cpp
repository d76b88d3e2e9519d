// adserver: the reference ad server on this machine, for playing the game with ads
// (scripts/play.sh --ads) and for trying every ad flow by hand.
//   adserver [--port N] [--host 127.0.0.1] [--fill 0..1] [--latency-ms N]
//            [--close-delay S] [--video-seconds S] [--config FILE]
//            [--cert PEM --key PEM] [--port-file FILE]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "AdServer.h"

namespace {

// The one thing the handler touches. A volatile sig_atomic_t is a type a signal handler may write,
// so the stopping itself is left to main's loop.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) {
    g_stop = 1;
}

int usage() {
    std::fputs(
        "usage: adserver [--port N] [--host ADDR] [--fill RATE] [--latency-ms N]\n"
        "                [--close-delay SECONDS] [--video-seconds SECONDS] [--config FILE]\n"
        "                [--cert PEM --key PEM] [--port-file FILE]\n",
        stderr);
    return 2;
}

// Accepts s only if all of it is a number within lo..hi: "80x" and an empty string fail, and so
// does NaN, because its comparisons are false. out is written even on failure.
bool number(const char* s, double lo, double hi, double& out) {
    char* end = nullptr;
    out = std::strtod(s, &end);
    return end && *end == '\0' && end != s && out >= lo && out <= hi;
}

}  // namespace

int main(int argc, char** argv) {
    adserver::Settings settings;
    int port = 8089;
    std::string host = "127.0.0.1", cert, key, portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Each option takes a value, so a last argument standing alone, such as --help, ends in
        // the usage text.
        if (i + 1 >= argc) return usage();
        const char* v = argv[++i];
        double d = 0;
        // A value out of range makes the condition false and falls through to the final else, so
        // "--port 70000" is reported as a bad option. The ranges also keep the casts to int within
        // bounds; fractions are cut off.
        if (a == "--port" && number(v, 0, 65535, d))
            port = int(d);
        else if (a == "--host")
            host = v;
        else if (a == "--fill" && number(v, 0, 1, d))
            settings.fillRate = d;
        else if (a == "--latency-ms" && number(v, 0, 60000, d))
            settings.latencyMs = int(d);
        else if (a == "--close-delay" && number(v, 0, 60, d))
            settings.closeDelay = float(d);
        else if (a == "--video-seconds" && number(v, 1, 120, d))
            settings.videoSeconds = float(d);
        else if (a == "--cert")
            cert = v;
        else if (a == "--key")
            key = v;
        else if (a == "--port-file")
            portFile = v;
        else if (a == "--config") {
            // Read once, before the server starts, so later edits to the file need a restart.
            std::ifstream in(v);
            if (!in) {
                std::fprintf(stderr, "adserver: cannot read the configuration %s\n", v);
                return 1;
            }
            std::stringstream ss;
            ss << in.rdbuf();
            settings.configBody = ss.str();
        } else {
            std::fprintf(stderr, "adserver: bad option %s %s\n", a.c_str(), v);
            return usage();
        }
    }
    // True when just one of the two was given.
    if (cert.empty() != key.empty()) {
        std::fputs("adserver: --cert and --key go together\n", stderr);
        return 2;
    }
    adserver::AdServer server(settings);
    bp::HttpServer::Tls tls{cert, key};
    std::string why;
    // A null pointer selects plain HTTP.
    if (!server.start(why, port, host, cert.empty() ? nullptr : &tls)) {
        std::fprintf(stderr, "adserver: %s\n", why.c_str());
        return 1;
    }
    // Written only after the start succeeded, so with --port 0 it holds the port actually chosen.
    // The temporary stream closes at the end of the statement, which completes the file before the
    // program goes on.
    if (!portFile.empty()) std::ofstream(portFile) << server.port() << "\n";
    std::printf("adserver: serving on %s (fill %.2f, latency %d ms)\n", server.url().c_str(),
                settings.fillRate, settings.latencyMs);
    // Output to a pipe or file is buffered in blocks; without the flush a waiting script would not
    // see the line while the server runs.
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Reached at most about 100 ms after a signal, the length of one sleep in the loop.
    server.stop();
    return 0;
}
