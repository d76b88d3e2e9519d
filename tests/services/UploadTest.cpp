// Uploading against a loopback collector: batches in order, failures and hangs past the
// time-out retried with back-off until the collector recovers, nothing lost, a stop that
// does not wait for a hung request, and TLS that is verified.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "LoopbackCollector.h"
#include "core/Log.h"
#include "services/EventUploader.h"
#include "services/MemoryEventQueue.h"

namespace {

using bp::test::LoopbackCollector;
using namespace std::chrono_literals;

// Uploads run on the uploader's own worker, which takes batches from a queue and sends them to a
// collector on the loopback interface, so the tests poll with waitFor() for a state instead of
// sleeping a fixed time. fill() returns names in queue order, and what arrived is compared with
// that list. An event leaves the queue only once its batch was accepted, which is why queue.size()
// serves as the sign of success or failure. Each uploader is declared after its queue and
// collector and is therefore destroyed before them.
bp::UploaderDesc fastDesc(const std::string& url, size_t batch = 50) {
    std::string why;
    bp::UploaderDesc d;
    // The result is dereferenced at once, so url has to parse.
    d.address = *bp::parseCollectorAddress(url, why);
    d.installId = "test-install";
    d.batchSize = batch;
    d.connectTimeout = 500ms;
    d.requestTimeout = 300ms;
    // Waits between retries stay from 20 to 100 ms, so tests that need several failures still end
    // quickly.
    d.firstBackoff = 20ms;
    d.maxBackoff = 100ms;
    return d;
}

std::vector<std::string> names(const std::vector<bp::test::ReceivedEvent>& got) {
    std::vector<std::string> out;
    for (auto& e : got) out.push_back(e.name);
    return out;
}

std::vector<std::string> fill(bp::EventQueue& q, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        out.push_back("e" + std::to_string(i));
        // Services alternate, starting with analytics: e0 is analytics at 1000, e1 engine at 1001.
        // out.back() is the name pushed just above.
        q.append(i % 2 ? "engine" : "analytics", out.back(), 1000 + i);
    }
    return out;
}

struct Upload : ::testing::Test {
    Upload() { bp::Log::get().setEcho(false); }
};

TEST_F(Upload, BatchesArriveInOrderAndLeaveTheQueue) {
    LoopbackCollector collector;
    bp::MemoryEventQueue queue;
    const auto sent = fill(queue, 120);
    bp::EventUploader up(queue, fastDesc(collector.url(), 50));
    up.start();
    ASSERT_TRUE(LoopbackCollector::waitFor([&] { return queue.size() == 0; }));
    EXPECT_EQ(names(collector.received()), sent);
    // 120 events in batches of 50 make requests of 50, 50 and 20.
    EXPECT_EQ(collector.requests.load(), 3);
    EXPECT_EQ(collector.received()[1].service, "engine");
    EXPECT_EQ(collector.received()[0].install, "test-install");
    EXPECT_EQ(up.stats().eventsSent, 120);

    queue.append("analytics", "late", 1);  // an idle worker wakes for new events
    up.wake();
    // 120 from the first round plus the late one.
    ASSERT_TRUE(LoopbackCollector::waitFor([&] { return collector.received().size() == 121; }));
}

TEST_F(Upload, FailuresAndHangsPastTheTimeOutAreRetriedUntilTheCollectorRecovers) {
    LoopbackCollector collector;
    collector.failNext = 2;
    collector.hangNext = 1;
    collector.hangMs = 800;  // past the 300 ms request time-out
    bp::MemoryEventQueue queue;
    const auto sent = fill(queue, 30);
    bp::EventUploader up(queue, fastDesc(collector.url(), 10));
    up.start();
    ASSERT_TRUE(LoopbackCollector::waitFor([&] { return queue.size() == 0; }));
    EXPECT_EQ(names(collector.received()), sent);  // nothing lost, nothing twice, in order
    // Two refused requests and one that ran past its time-out. The 30 events then go through in
    // batches of 10.
    EXPECT_EQ(up.stats().failures, 3);
    EXPECT_EQ(up.stats().lastStatus, 200);
}

TEST_F(Upload, AnUnreachableCollectorKeepsEverythingQueued) {
    int port = 0;
    {
        // The inner scope destroys this collector before the uploader starts, so its port is known
        // but has no listener.
        LoopbackCollector gone;  // take a free port, then close it
        port = gone.port();
    }
    bp::MemoryEventQueue queue;
    fill(queue, 5);
    bp::EventUploader up(queue, fastDesc("http://127.0.0.1:" + std::to_string(port) + "/events"));
    up.start();
    // Waiting for a second failure makes sure that a retry, not just the first attempt, left the
    // events queued.
    ASSERT_TRUE(LoopbackCollector::waitFor([&] { return up.stats().failures >= 2; }));
    up.stop();
    EXPECT_EQ(queue.size(), 5u);
}

TEST_F(Upload, StopDoesNotWaitForAHungRequest) {
    LoopbackCollector collector;
    collector.hangNext = 1;
    collector.hangMs = 1200;
    bp::MemoryEventQueue queue;
    fill(queue, 3);
    auto desc = fastDesc(collector.url());
    // Far longer than the hang, so the request time-out cannot be what ends the request early.
    desc.requestTimeout = 30s;
    bp::EventUploader up(queue, desc);
    up.start();
    // stop() must meet a request already in flight; called sooner, it might find nothing to
    // interrupt.
    ASSERT_TRUE(LoopbackCollector::waitFor([&] { return collector.requests.load() == 1; }));
    const auto t0 = std::chrono::steady_clock::now();
    up.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);  // not the 30 s time-out, nor the hang
    // The interrupted batch was never confirmed, so its events remain queued.
    EXPECT_EQ(queue.size(), 3u);
}

// TLS is verified: a collector with a certificate nobody vouches for gets nothing, the
// same collector with its certificate trusted gets everything.
TEST_F(Upload, TlsPeersAreVerified) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("bp_tls_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    // The certificate is self-signed and lists the loopback address as an IP alternative name, so
    // a check of the host can succeed once it is trusted. The -nodes option leaves the key without
    // a passphrase, so the server can load it unattended.
    const std::string cmd =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + cert + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        // GTEST_SKIP returns from the test, so the directory has to be removed before it.
        fs::remove_all(dir);
        GTEST_SKIP() << "no openssl command to make a test certificate";
    }
    // Declared outside the block below because the collector is given a pointer to it and must be
    // destroyed first.
    httplib::SSLServer tls(cert.c_str(), key.c_str());
    {
        LoopbackCollector collector(&tls);
        bp::MemoryEventQueue queue;
        fill(queue, 4);
        {
            // This uploader lives in its own scope, so its worker is gone before the trusted one
            // starts on the same queue.
            bp::EventUploader untrusted(queue, fastDesc(collector.url("https")));
            untrusted.start();
            ASSERT_TRUE(LoopbackCollector::waitFor([&] { return untrusted.stats().failures >= 1; }));
        }
        EXPECT_EQ(queue.size(), 4u);
        EXPECT_TRUE(collector.received().empty());

        auto desc = fastDesc(collector.url("https"));
        // A self-signed certificate is its own issuer, so the file doubles as the CA file. Apart
        // from this setting the description matches the one that failed.
        desc.caFile = cert;
        bp::EventUploader trusted(queue, desc);
        trusted.start();
        ASSERT_TRUE(LoopbackCollector::waitFor([&] { return queue.size() == 0; }));
        EXPECT_EQ(collector.received().size(), 4u);
    }
    fs::remove_all(dir);
}

}  // namespace
