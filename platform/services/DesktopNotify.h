// Shows one notification now through the desktop's notification service (D-Bus, by
// libnotify), with the game's own icons drawn by code.
#pragma once

#include <filesystem>
#include <string>

#include "services/LocalNotifications.h"

namespace bp {

// `iconDir` receives the icons as PNG files the first time. False with `why` when the
// desktop has no notification service or refused it.
bool showDesktopNotification(const LocalNotification& n, const NotificationChannel* channel,
                             const std::filesystem::path& iconDir, std::string& why);

// The reminder's icon, RGBA, `size`x`size`: a yellow bus from the side on a blue disc.
std::vector<unsigned char> drawReminderIcon(int size);

}  // namespace bp
