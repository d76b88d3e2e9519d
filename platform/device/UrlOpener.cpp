/*
 * Checks an address, then hands it to the desktop in a child process. open() calls launch only
 * after isOpenableUrl passes, so launch itself does no checking. Started pids stay in children_
 * until a later launch finds them ended.
 */
#include "device/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>

#include "core/Log.h"

extern char** environ;

namespace bp {

namespace {

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool isOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > 2048) return false;
    size_t rest = 0;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c == '"' || c == '\'' || c == '`' || c == '\\' || c == '<' || c == '>')
            return false;
    }
    // A host must follow; "https:///etc/passwd" or "http://?x" are not addresses of a site.
    if (rest >= url.size()) return false;
    char first = url[rest];
    return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

bool UrlOpener::open(std::string_view url) {
    std::string u(url);
    if (!isOpenableUrl(u)) {
        Log::get().warn("link: refused to open \"" + u.substr(0, 200) + "\" (only http and https addresses)");
        return false;
    }
    if (!launch(u)) {
        Log::get().warn("link: could not start the browser for " + u);
        return false;
    }
    return true;
}

bool DesktopUrlOpener::launch(const std::string& url) {
    // Not waited for; earlier openers that have ended are reaped here so none lingers.
    for (size_t i = 0; i < children_.size();) {
        // 0 means the child still runs. Its pid (now reaped) or -1 (nothing to wait for) drops the
        // entry, and i stays because erase moves the next pid into its slot.
        if (waitpid(children_[i], nullptr, WNOHANG) != 0)
            children_.erase(children_.begin() + long(i));
        else
            ++i;
    }
    char prog[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog, arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, prog, nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so strerror takes rc, not errno.
    if (rc != 0) {
        Log::get().warn(std::string("link: xdg-open: ") + std::strerror(rc));
        return false;
    }
    children_.push_back(pid);
    Log::get().info("link: opening " + url);
    return true;
}

}  // namespace bp
