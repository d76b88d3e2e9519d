/*
 * Keeps notification channels and scheduled notifications in two in-memory lists, replacing the
 * earlier entry when a channel id or an identity comes again.
 */
#include <algorithm>

#include "services/LocalNotifications.h"

namespace bp {

void MemoryNotifications::registerChannel(const NotificationChannel& channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(), [&](auto& c) { return c.id == channel.id; });
    if (it == channels_.end())
        channels_.push_back(channel);
    else
        *it = channel;
}

void MemoryNotifications::schedule(const LocalNotification& n, std::string_view channelId,
                                   std::string_view identity) {
    // Removing the earlier entry first leaves one per identity, the newest, at the end.
    cancel(identity);
    scheduled_.push_back({std::string(identity), std::string(channelId), n});
}

void MemoryNotifications::cancel(std::string_view identity) {
    std::erase_if(scheduled_, [&](auto& s) { return s.identity == identity; });
}

}  // namespace bp
