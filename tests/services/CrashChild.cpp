// A process that crashes on purpose, for the crash-report tests:
//   crash_child DIR LOGFILE segv|abort|fpe|stack
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "services/CrashHandler.h"

extern "C" {
// Named frames the report must show; not inlined so they stay on the stack.
volatile unsigned long crashChildAddress = 0;  // the compiler cannot know it stays 0
__attribute__((noinline)) void crashChildWriteNull() {
    *reinterpret_cast<volatile int*>(crashChildAddress) = 42;
}
// Deep enough to overflow any stack; the limit only keeps the compiler from calling it infinite.
__attribute__((noinline)) int crashChildRecurse(long depth) {
    volatile char pad[4096];
    pad[0] = static_cast<char>(depth);
    if (depth > (1L << 40)) return pad[0];
    return crashChildRecurse(depth + 1) + pad[0];
}
}

namespace game {
__attribute__((noinline)) void stepThenCrash(const std::string& how) {
    if (how == "segv") crashChildWriteNull();
    if (how == "abort") std::abort();
    if (how == "fpe") raise(SIGFPE);
    if (how == "stack") crashChildRecurse(0);
}
}  // namespace game

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    bp::Log::get().setEcho(false);
    bp::Log::get().setFile(argv[2]);
    for (int i = 0; i < 60; ++i) bp::logInfo("frame %d went fine", i);
    bp::logWarn("about to crash by %s", argv[3]);
    if (!bp::CrashHandler::install({.reportDir = argv[1], .logFile = argv[2]})) return 3;
    game::stepThenCrash(argv[3]);
    return 4;
}
