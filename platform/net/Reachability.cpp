/*
 * Scans the system's network interfaces and rates the best usable one, with a failed scan rated 0.
 * The rating is cached under a mutex, so callers on several threads share one reading.
 */
#include "net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <string_view>

namespace bp {

namespace {

int readInterfaces(bool loopbackCounts) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    int best = 0;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        if (a->ifa_flags & IFF_LOOPBACK) {
            if (loopbackCounts) best = 2;
            continue;
        }
        const std::string_view name = a->ifa_name ? a->ifa_name : "";
        const bool carrier = name.starts_with("wwan") || name.starts_with("ppp") || name.starts_with("rmnet");
        // The highest rating wins in any order: wwan0 and wlan0 both running give 2.
        best = std::max(best, carrier ? 1 : 2);
    }
    freeifaddrs(list);
    return best;
}

}  // namespace

int SystemReachability::reachability() {
    std::lock_guard lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // The flag forces the first scan; the steady clock keeps the cache's age right when the wall
    // clock changes.
    if (!read_ || now - readAt_ > std::chrono::seconds(1)) {
        value_ = readInterfaces(loopbackCounts_);
        readAt_ = now;
        read_ = true;
    }
    return value_;
}

}  // namespace bp
