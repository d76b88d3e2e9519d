/*
 * Walks the system's interface list and answers 2 at the first non-loopback interface that is up
 * with an IPv4 or IPv6 address, otherwise 0.
 */
#include "services/DesktopReachability.h"

#include <ifaddrs.h>
#include <net/if.h>

namespace bp {

int DesktopReachability::internetReachability() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    int result = 0;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        // An entry may have no address, so the pointer is tested before the family is read.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        const int family = a->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6) {
            result = 2;
            break;
        }
    }
    freeifaddrs(list);
    return result;
}

}  // namespace bp
