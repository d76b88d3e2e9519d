/*
 * Writes a text report when a fatal signal arrives and reads such reports back on a later start.
 * install copies the paths and build id into g_state before it sets the handlers, because
 * onFatalSignal may not allocate or take locks. The handler writes labelled lines, then the
 * frames, the log tail and a closing "end". readCrashReport depends on those same labels, so
 * writer and reader must change together. takeNewCrashReports prunes old reports and keeps track
 * of the ones already returned with a ".read" file beside each.
 */
#include "services/CrashHandler.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>

namespace bp {

namespace fs = std::filesystem;

namespace {

// Everything the handler reads is prepared at install, in fixed storage.
struct HandlerState {
    char dir[1024] = {};
    char log[1024] = {};
    char build[128] = {};
    bool installed = false;
};
HandlerState g_state;
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Entry i is the action that kSignals[i] had before install; uninstall puts it back by the same
// index.
struct sigaction g_previous[std::size(kSignals)];
alignas(16) char g_altStack[64 * 1024];
// Never cleared once set, so a second fatal signal raised while the report is being written skips
// the report and goes straight to the default action.
volatile sig_atomic_t g_inHandler = 0;

// ---- async-signal-safe helpers: no allocation, no locks, no stdio
size_t slen(const char* s) {
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}
// A short write goes on from where it stopped. An error ends the text quietly, as the handler has
// nobody to tell.
void put(int fd, const char* s) {
    size_t n = slen(s);
    while (n > 0) {
        ssize_t w = ::write(fd, s, n);
        if (w <= 0) return;
        s += w;
        n -= static_cast<size_t>(w);
    }
}
// Writes `v` in decimal into `buf` (at least 24 bytes), returns buf.
char* utoa(unsigned long long v, char* buf) {
    // Digits come out lowest first and are reversed into `buf`. The largest 64-bit value has 20
    // digits, so `tmp` has room.
    char tmp[24];
    int i = 0;
    do {
        tmp[i++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v && i < 23);
    int j = 0;
    while (i) buf[j++] = tmp[--i];
    buf[j] = 0;
    return buf;
}
// Same method as utoa, four bits at a time: 255 becomes 0xff and zero becomes 0x0. The longest
// result is 18 characters and the terminator, which fits the caller's 24 bytes.
char* utohex(unsigned long long v, char* buf) {
    static const char* hex = "0123456789abcdef";
    char tmp[20];
    int i = 0;
    do {
        tmp[i++] = hex[v & 15];
        v >>= 4;
    } while (v && i < 19);
    buf[0] = '0';
    buf[1] = 'x';
    int j = 2;
    while (i) buf[j++] = tmp[--i];
    buf[j] = 0;
    return buf;
}
// Cuts `src` when `dst` is full and keeps the terminator; `dst` must already be terminated.
void append(char* dst, size_t cap, const char* src) {
    size_t n = slen(dst);
    while (*src && n + 1 < cap) dst[n++] = *src++;
    dst[n] = 0;
}
const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
    }
    return "signal";
}

// Copies at most the last 4096 bytes of the log. For a log of 10000 bytes it seeks to 5904 and
// skips to the first line break, since the read probably began in the middle of a line. An empty
// path or a log that cannot be opened leaves the section empty.
void copyLogTail(int fd) {
    if (!g_state.log[0]) return;
    int in = ::open(g_state.log, O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    constexpr off_t kTail = 4096;
    off_t end = ::lseek(in, 0, SEEK_END);
    ::lseek(in, end > kTail ? end - kTail : 0, SEEK_SET);
    char buf[kTail];
    ssize_t n = ::read(in, buf, sizeof buf);
    ::close(in);
    if (n <= 0) return;
    ssize_t start = 0;
    if (end > kTail) {  // begin at a whole line
        while (start < n && buf[start] != '\n') ++start;
        ++start;
    }
    if (start < n) {
        ssize_t left = n - start;
        const char* p = buf + start;
        while (left > 0) {
            ssize_t w = ::write(fd, p, static_cast<size_t>(left));
            if (w <= 0) break;
            p += w;
            left -= w;
        }
        // Ends an unfinished last line, so that the "end" marker written next stands on a line of
        // its own.
        if (buf[n - 1] != '\n') put(fd, "\n");
    }
}

void onFatalSignal(int sig, siginfo_t* info, void*) {
    if (!g_inHandler) {
        g_inHandler = 1;
        char num[24];
        // Large enough for the longest name: 1023 bytes of folder, two numbers of up to 20 digits
        // and the fixed pieces come to 1075.
        char path[1200] = {};
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        append(path, sizeof path, g_state.dir);
        append(path, sizeof path, "/crash-");
        append(path, sizeof path, utoa(static_cast<unsigned long long>(now.tv_sec), num));
        append(path, sizeof path, "-");
        append(path, sizeof path, utoa(static_cast<unsigned long long>(::getpid()), num));
        append(path, sizeof path, ".txt");
        // O_EXCL keeps an existing report from being overwritten. If the open fails there is no
        // report, but the signal still ends the process below.
        int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            put(fd, "busparking crash report\nsignal: ");
            put(fd, signalName(sig));
            put(fd, " (");
            put(fd, utoa(static_cast<unsigned>(sig), num));
            put(fd, ")\naddress: ");
            put(fd, utohex(reinterpret_cast<unsigned long long>(info ? info->si_addr : nullptr), num));
            put(fd, "\nbuild: ");
            put(fd, g_state.build);
            put(fd, "\npid: ");
            put(fd, utoa(static_cast<unsigned long long>(::getpid()), num));
            put(fd, "\ntime: ");
            put(fd, utoa(static_cast<unsigned long long>(now.tv_sec), num));
            put(fd, "\nbacktrace:\n");
            void* frames[64];
            int n = backtrace(frames, 64);
            backtrace_symbols_fd(frames, n, fd);
            put(fd, "log:\n");
            copyLogTail(fd);
            put(fd, "end\n");
            ::fsync(fd);
            ::close(fd);
        }
    }
    // Die of the same signal, as without us (core dumps, exit status).
    signal(sig, SIG_DFL);
    // The signal is blocked while its own handler runs, so this one stays pending and kills the
    // process once the handler returns.
    raise(sig);
}

// dl_iterate_phdr callback that walks the ELF notes of the first object and appends its build id
// to `out` in hex. A non-zero return stops the iteration.
int findBuildId(dl_phdr_info* info, size_t, void* out) {
    auto* id = static_cast<std::string*>(out);
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE) continue;
        const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
        const char* end = p + ph.p_memsz;
        while (p + sizeof(ElfW(Nhdr)) <= end) {
            auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
            const char* name = p + sizeof(ElfW(Nhdr));
            // Name and descriptor are each padded to four bytes: a size of 5 takes up 8, a size of
            // 4 stays 4.
            const char* desc = name + ((note->n_namesz + 3) & ~3u);
            if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
                static const char* hex = "0123456789abcdef";
                for (unsigned j = 0; j < note->n_descsz; ++j) {
                    const auto b = static_cast<unsigned char>(desc[j]);
                    id->push_back(hex[b >> 4]);
                    id->push_back(hex[b & 15]);
                }
                return 1;
            }
            p = desc + ((note->n_descsz + 3) & ~3u);
        }
    }
    return 1;  // the first object is the program itself: stop there
}

std::string demangleFrame(const std::string& line) {
    // "file(symbol+0x1f) [0xaddr]": demangle the symbol when it is a C++ name.
    const size_t open = line.find('('), plus = line.find('+', open);
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return line;
    const std::string mangled = line.substr(open + 1, plus - open - 1);
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    if (status != 0 || !name) return line;
    return line.substr(0, open + 1) + name.get() + line.substr(plus);
}

}  // namespace

std::string CrashHandler::buildId() {
    std::string id;
    dl_iterate_phdr(findBuildId, &id);
    return id.empty() ? "unknown" : id;
}

bool CrashHandler::install(const CrashHandlerDesc& desc) {
    std::error_code ec;
    fs::create_directories(desc.reportDir, ec);
    if (!fs::is_directory(desc.reportDir, ec)) return false;
    const std::string dir = desc.reportDir.string(), log = desc.logFile.string(), build = buildId();
    // A path must leave room for its terminator. One that is too long is refused, since a cut path
    // would name another place; the build id below is merely cut.
    if (dir.size() >= sizeof g_state.dir || log.size() >= sizeof g_state.log) return false;
    // The zeroed buffers supply the terminators that the memcpy calls leave out.
    g_state = HandlerState{};
    std::memcpy(g_state.dir, dir.c_str(), dir.size());
    std::memcpy(g_state.log, log.c_str(), log.size());
    std::memcpy(g_state.build, build.c_str(), std::min(build.size(), sizeof g_state.build - 1));
    // The first backtrace loads the unwinder (a dlopen that allocates): do it now.
    void* warm[4];
    backtrace(warm, 4);
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof g_altStack;
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_sigaction = onFatalSignal;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // The empty mask blocks only the signal being handled, so a different fatal one can still
    // interrupt the handler; g_inHandler covers that case.
    sigemptyset(&sa.sa_mask);
    // The handlers go in last, when all they read is ready. Uninstall before installing again, or
    // g_previous would record our own handler as the earlier one.
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &sa, &g_previous[i]);
    g_state.installed = true;
    return true;
}

void CrashHandler::uninstall() {
    if (!g_state.installed) return;
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &g_previous[i], nullptr);
    g_state.installed = false;
}

// Reads section by section. A report cut short by a failed write still gives what it holds, and a
// file that cannot be opened gives empty fields.
CrashReport readCrashReport(const fs::path& file) {
    CrashReport r;
    r.file = file;
    std::ifstream in(file);
    std::string line;
    enum { Head, Frames, Log } part = Head;
    int lines = 0;
    while (std::getline(in, line) && ++lines < 2000) {
        if (line == "backtrace:") {
            part = Frames;
        } else if (line == "log:") {
            part = Log;
        } else if (line == "end") {
            break;
        } else if (part == Head && line.starts_with("signal: ")) {
            // From "signal: SIGSEGV (11)" this takes the word between offset 8 and the next space,
            // "SIGSEGV".
            r.signal = line.substr(8, line.find(' ', 8) - 8);
        } else if (part == Head && line.starts_with("build: ")) {
            r.build = line.substr(7);
        } else if (part == Frames) {
            r.frames.push_back(demangleFrame(line));
        } else if (part == Log) {
            r.log.push_back(line);
        }
    }
    return r;
}

std::vector<CrashReport> takeNewCrashReports(const fs::path& dir, size_t keep) {
    std::vector<fs::path> reports;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("crash-") && name.ends_with(".txt")) reports.push_back(it->path());
    }
    // crash-<seconds>-<pid>.txt: by time, then pid.
    auto key = [](const fs::path& p) {
        const std::string n = p.filename().string();
        // "crash-" is six characters long, so the seconds start at 6 and the pid after the next
        // dash. Comparing numbers keeps 999 before 1000, which comparing text would not.
        const size_t dash = n.find('-', 6);
        return std::pair(std::strtoll(n.c_str() + 6, nullptr, 10),
                         dash == std::string::npos ? 0 : std::strtoll(n.c_str() + dash + 1, nullptr, 10));
    };
    std::sort(reports.begin(), reports.end(), [&](auto& a, auto& b) { return key(a) < key(b); });
    // Pruning comes before reading, so a report beyond `keep` goes even if it was never returned.
    // Its marker goes with it.
    while (reports.size() > keep) {
        fs::remove(reports.front(), ec);
        fs::remove(reports.front().string() + ".read", ec);
        reports.erase(reports.begin());
    }
    std::vector<CrashReport> out;
    for (const auto& p : reports) {
        const fs::path marker = p.string() + ".read";
        if (fs::exists(marker, ec)) continue;
        out.push_back(readCrashReport(p));
        // The marker is made after the report has been read, so a crash while reading leaves it
        // new for the next start.
        std::ofstream(marker).put('\n');
    }
    return out;
}

}  // namespace bp
