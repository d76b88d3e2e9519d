// Crash reports: a child process dies of a fatal signal and leaves a report with the
// signal, symbols, the build id and its last log lines; the next start reads each report
// once, and old reports do not pile up.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "services/CrashHandler.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

int runChild(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(BP_CRASH_CHILD)};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, BP_CRASH_CHILD, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

struct CrashReports : ::testing::Test {
    fs::path dir =
        fs::temp_directory_path() / ("bp_crash_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    CrashReports() {
        bp::Log::get().setEcho(false);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~CrashReports() override { fs::remove_all(dir); }
};

TEST_F(CrashReports, AFatalSignalLeavesAReadableReportThatIsNamedOnce) {
    struct Case {
        const char* how;
        int signal;
        const char* name;
        const char* frame;  // a function the backtrace must name
    };
    const Case cases[] = {
        {"segv", SIGSEGV, "SIGSEGV", "crashChildWriteNull"},
        {"abort", SIGABRT, "SIGABRT", "main"},  // the abort sits in a cold, unexported part
        {"fpe", SIGFPE, "SIGFPE", "game::stepThenCrash"},
        {"stack", SIGSEGV, "SIGSEGV", "crashChildRecurse"},  // on the alternate stack
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const fs::path reports = dir / c.how;
        const int status =
            runChild({reports.string(), (dir / (std::string(c.how) + ".log")).string(), c.how});
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);  // it still dies of its signal

        auto found = bp::takeNewCrashReports(reports);
        ASSERT_EQ(found.size(), 1u);
        const auto& r = found[0];
        EXPECT_EQ(r.signal, c.name);
        EXPECT_EQ(r.build.size(), 40u) << r.build;  // a GNU build id, hex
        bool named = false;
        for (auto& f : r.frames) named |= f.find(c.frame) != std::string::npos;
        EXPECT_TRUE(named) << "no frame names " << c.frame;
        ASSERT_FALSE(r.log.empty());
        EXPECT_EQ(r.log.back(), std::string("warning: about to crash by ") + c.how);
        EXPECT_TRUE(bp::takeNewCrashReports(reports).empty());  // the next start names it, later ones do not
    }
}

TEST_F(CrashReports, OnlyTheNewestReportsAreKept) {
    for (int i = 0; i < 5; ++i) {
        std::ofstream(dir / ("crash-" + std::to_string(1000 + i) + "-1.txt"))
            << "busparking crash report\nsignal: SIGSEGV (11)\nbacktrace:\nlog:\nend\n";
    }
    auto found = bp::takeNewCrashReports(dir, 3);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found.front().file.filename(), "crash-1002-1.txt");
    EXPECT_FALSE(fs::exists(dir / "crash-1000-1.txt"));
}

TEST_F(CrashReports, ATruncatedReportIsStillRead) {
    std::ofstream(dir / "crash-5-1.txt") << "busparking crash report\nsignal: SIGBUS (7)\nbacktrace:\n/x/y(";
    auto found = bp::takeNewCrashReports(dir);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].signal, "SIGBUS");
    EXPECT_EQ(found[0].frames.size(), 1u);
}

}  // namespace
