// Crash reports: a handler for fatal signals writes a report into the data directory
// using only async-signal-safe calls (open, write, read, lseek, close; backtrace and
// backtrace_symbols_fd warmed up at install, so they neither load nor allocate), then
// lets the signal end the process as it would have. The next start reads the reports
// it has not named yet.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bp {

struct CrashHandlerDesc {
    std::filesystem::path reportDir;  // made at install when missing
    std::filesystem::path logFile;    // its tail goes into the report; empty: none
};

class CrashHandler {
  public:
    // Handles SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate stack (a stack
    // overflow still gets its report). False when the folder cannot be made. One at a time.
    static bool install(const CrashHandlerDesc& desc);
    static void uninstall();
    // The running program's GNU build id in hex, or "unknown".
    static std::string buildId();
};

struct CrashReport {
    std::filesystem::path file;
    std::string signal;               // "SIGSEGV"
    std::string build;                // the build id written in the report
    std::vector<std::string> frames;  // demangled where the symbol allows
    std::vector<std::string> log;     // the last log lines before the crash
};

// Reads the reports in `dir` that no earlier call returned, oldest first, and marks
// them read. Keeps the newest `keep` reports and removes older ones.
std::vector<CrashReport> takeNewCrashReports(const std::filesystem::path& dir, size_t keep = 10);
// The report as text, as it was read.
CrashReport readCrashReport(const std::filesystem::path& file);

}  // namespace bp
