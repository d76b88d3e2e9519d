// The services' bootstrap: CrashlyticsInit's connectivity gate, the worker-thread
// completion (flag and the one log line), two start-up components, and the check itself.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "core/Log.h"
#include "pkg/services/CrashlyticsInit.h"
#include "services/DesktopReachability.h"
#include "services/MemoryEventQueue.h"
#include "services/ServicesBootstrap.h"
#include "support/TestWorld.h"

namespace {

bp::BootstrapDesc desc(const bp::EventQueue* q, std::string crashDir = {}, std::string collector = {}) {
    bp::BootstrapDesc d;
    d.queue = q;
    d.crashDir = std::move(crashDir);
    d.collector = std::move(collector);
    return d;
}

struct Bootstrap : ::testing::Test {
    bp::test::TestWorld w;
    bp::MemoryEventQueue queue;
    std::atomic<int> broughtUp{0};
    std::unique_ptr<bp::ServicesBootstrap> bootstrap;
    std::unique_ptr<bp::FixedReachability> reach;
    std::filesystem::path tmp =
        std::filesystem::temp_directory_path() /
        ("bp_boot_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void make(bp::BootstrapDesc d, int reachability = 2) {
        d.bringUp = [this] { ++broughtUp; };
        bootstrap = std::make_unique<bp::ServicesBootstrap>(std::move(d));
        reach = std::make_unique<bp::FixedReachability>(reachability);
        w->provide<bp::ServiceBootstrap>(bootstrap.get());
        w->provide<bp::InternetReachability>(reach.get());
    }
    // Waits for the checks' workers by ending the bootstrap (it joins them).
    void finishChecks() {
        w->provide<bp::ServiceBootstrap>(nullptr);
        bootstrap.reset();
    }
    ~Bootstrap() override {
        CrashlyticsInit::_Instance = nullptr;
        std::filesystem::remove_all(tmp);
        bp::Log::get().clearRecent();
    }
};

TEST_F(Bootstrap, OutcomesOfTheCheck) {
    struct Case {
        const char* what;
        bool queueOpen;
        std::string collector;
        bool flag;
        const char* logLine;  // empty: nothing logged
    };
    const Case cases[] = {
        {"all fine, no collector", true, "", true, ""},
        {"all fine, loopback collector", true, "http://127.0.0.1:9/e", true, ""},
        {"queue did not open", false, "", false,
         "error: Could not resolve all Firebase dependencies: QueueUnavailable"},
        {"collector address bad", true, "ftp://x", false,
         "error: Could not resolve all Firebase dependencies: CollectorAddressInvalid"},
        {"plain http elsewhere", true, "http://example.org/e", false,
         "error: Could not resolve all Firebase dependencies: CollectorAddressInvalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bp::Log::get().clearRecent();
        broughtUp = 0;
        make(desc(c.queueOpen ? &queue : nullptr, (tmp / "crashes").string(), c.collector));
        auto& init = w->createObject("Init").addComponent<CrashlyticsInit>();
        w.frames(1);
        finishChecks();
        EXPECT_EQ(init.FireBaseInit(), c.flag);
        EXPECT_EQ(broughtUp.load(), c.flag ? 1 : 0);
        const auto lines = bp::Log::get().takeRecent();
        if (*c.logLine)
            EXPECT_EQ(lines, std::vector<std::string>{c.logLine});
        else
            EXPECT_TRUE(lines.empty());
        if (c.flag) {
            EXPECT_TRUE(std::filesystem::is_directory(tmp / "crashes"));  // the fix half of check-and-fix
        }
        w->destroy(init.gameObject());
        w.frames(1);
        CrashlyticsInit::_Instance = nullptr;
    }
}

TEST_F(Bootstrap, NoConnectivityMeansNoAttemptAndNoLine) {
    make(desc(nullptr), 0);  // a check would fail loudly if it ran
    auto& init = w->createObject("Init").addComponent<CrashlyticsInit>();
    w.frames(2);
    finishChecks();
    EXPECT_FALSE(init.FireBaseInit());
    EXPECT_EQ(broughtUp.load(), 0);
    EXPECT_TRUE(bp::Log::get().takeRecent().empty());
}

TEST_F(Bootstrap, TwoStartUpComponentsFirstStaysRegisteredBothRunTheirCheck) {
    make(desc(&queue));
    auto& first = w->createObject("A").addComponent<CrashlyticsInit>();
    auto& second = w->createObject("B").addComponent<CrashlyticsInit>();
    EXPECT_EQ(CrashlyticsInit::_Instance.get(), &first);
    w.frames(1);
    finishChecks();
    EXPECT_TRUE(first.FireBaseInit());
    EXPECT_TRUE(second.FireBaseInit());
    EXPECT_EQ(CrashlyticsInit::_Instance.get(), &first);
    EXPECT_EQ(broughtUp.load(), 1);  // the services come up once
}

TEST_F(Bootstrap, ACompletionAfterTheComponentDiedTouchesNothing) {
    make(desc(&queue));
    auto& obj = w->createObject("A");
    obj.addComponent<CrashlyticsInit>();
    w.frames(1);
    w->destroy(obj);
    w.frames(1);
    finishChecks();  // the completion writes the shared flag only
    EXPECT_EQ(broughtUp.load(), 1);
}

TEST_F(Bootstrap, UnmakeableCrashFolderIsANamedFailure) {
    std::filesystem::create_directories(tmp);
    const auto blocker = tmp / "file";
    std::FILE* f = std::fopen(blocker.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    bp::ServicesBootstrap b(desc(&queue, (blocker / "crashes").string()));
    EXPECT_EQ(b.check(), bp::DependencyStatus::CrashFolderUnavailable);
}

}  // namespace
