/*
 * Draws the bus icon in code and shows one notification with it over D-Bus. shade() gives the
 * colour at one point of a unit square, drawReminderIcon() averages it into RGBA pixels, and
 * iconPixbuf() wraps those for GdkPixbuf. showDesktopNotification() uses the result twice: as a
 * small PNG cached on disk by ensureIcon(), and as a larger picture passed in memory.
 */
#include "services/DesktopNotify.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libnotify/notify.h>

#include <algorithm>
#include <cmath>

namespace bp {

namespace fs = std::filesystem;

namespace {

struct Rgba {
    float r, g, b, a;
};

// Rounded rectangle in unit coordinates: true when (x, y) is inside.
bool inRoundRect(float x, float y, float x0, float y0, float x1, float y1, float radius) {
    // The point is pulled to the nearest spot of the rectangle shrunk by the radius, then must lie
    // within the radius of it. The radius may be at most half of either side, or clamp gets
    // reversed limits. For the bus body the corner (0.14, 0.30) is pulled to (0.20, 0.36); 0.0072
    // exceeds 0.0036, so it is outside.
    const float cx = std::clamp(x, x0 + radius, x1 - radius), cy = std::clamp(y, y0 + radius, y1 - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius && x >= x0 && x <= x1 && y >= y0 &&
           y <= y1;
}

// The colour of the icon at (x, y) in [0, 1]^2, y down.
Rgba shade(float x, float y) {
    // Shapes are painted back to front and a later one overwrites an earlier one, so the order of
    // these blocks is the stacking order.
    const float dx = x - 0.5f, dy = y - 0.5f;
    Rgba c{0, 0, 0, 0};
    if (dx * dx + dy * dy <= 0.25f) c = {0.16f, 0.42f, 0.82f, 1};  // the disc
    if (inRoundRect(x, y, 0.14f, 0.30f, 0.86f, 0.68f, 0.06f)) {
        c = {0.98f, 0.78f, 0.12f, 1};                                          // body
        if (y > 0.36f && y < 0.48f && x > 0.20f && x < 0.80f) {                // window band
            // The band repeats every 0.15, giving four panes, and the first 12% of each step keeps
            // the body colour. At x = 0.36 the fraction is about 0.07, a pillar; at 0.40 it is
            // 0.33, glass.
            const bool pillar = std::fmod((x - 0.20f) / 0.15f, 1.0f) < 0.12f;  // between panes
            if (!pillar) c = {0.72f, 0.88f, 0.98f, 1};
        }
        if (y > 0.60f && y < 0.63f) c = {0.85f, 0.55f, 0.08f, 1};  // skirt line
    }
    for (float wx : {0.30f, 0.70f}) {  // wheels with hubs
        const float wdx = x - wx, wdy = y - 0.68f;
        const float d2 = wdx * wdx + wdy * wdy;
        if (d2 <= 0.0081f) c = {0.12f, 0.12f, 0.14f, 1};
        if (d2 <= 0.0016f) c = {0.75f, 0.75f, 0.78f, 1};
    }
    return c;
}

// The caller owns the returned reference and must unref it; null when the pixbuf cannot be
// allocated.
GdkPixbuf* iconPixbuf(int size) {
    std::vector<unsigned char> px = drawReminderIcon(size);
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, size, size);
    if (!pb) return nullptr;
    const int stride = gdk_pixbuf_get_rowstride(pb);
    guchar* dst = gdk_pixbuf_get_pixels(pb);
    // Copied row by row because a pixbuf row may be padded beyond size * 4 bytes.
    for (int y = 0; y < size; ++y) std::copy_n(&px[size_t(y) * size * 4], size * 4, dst + y * stride);
    return pb;
}

// Writes icon_<n>.png once; returns its path (empty on failure).
std::string ensureIcon(const fs::path& dir, const std::string& name, int size) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path file = dir / (name + ".png");
    // An existing file is returned untouched, so a changed drawing shows up only under a new name
    // or after the old file is removed.
    if (fs::exists(file, ec)) return file.string();
    GdkPixbuf* pb = iconPixbuf(size);
    if (!pb) return {};
    GError* error = nullptr;
    const bool ok = gdk_pixbuf_save(pb, file.c_str(), "png", &error, nullptr);
    if (error) g_error_free(error);
    g_object_unref(pb);
    return ok ? file.string() : std::string();
}

}  // namespace

std::vector<unsigned char> drawReminderIcon(int size) {
    std::vector<unsigned char> out(size_t(size) * size * 4);
    constexpr int kSub = 4;  // 4x4 samples a pixel for smooth edges
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx) {
                    const Rgba c = shade((x + (sx + 0.5f) / kSub) / size, (y + (sy + 0.5f) / kSub) / size);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            unsigned char* p = &out[(size_t(y) * size + x) * 4];
            const float n = kSub * kSub;
            // Colour is divided by the summed alpha, not the sample count, so edge pixels do not
            // darken. With 8 of 16 samples on the disc, red stays 255 * 0.16 = 40 and only alpha
            // drops to 127.
            p[0] = static_cast<unsigned char>(a > 0 ? 255.f * r / a : 0);
            p[1] = static_cast<unsigned char>(a > 0 ? 255.f * g / a : 0);
            p[2] = static_cast<unsigned char>(a > 0 ? 255.f * b / a : 0);
            p[3] = static_cast<unsigned char>(255.f * a / n);
        }
    }
    return out;
}

bool showDesktopNotification(const LocalNotification& n, const NotificationChannel* channel,
                             const fs::path& iconDir, std::string& why) {
    if (!notify_is_initted() && !notify_init("Bus Parking")) {
        why = "no desktop notification service (D-Bus session)";
        return false;
    }
    // The small icon names the app; the large one is the picture in the bubble.
    const std::string small = ensureIcon(iconDir, n.smallIcon.empty() ? "icon_1" : n.smallIcon, 48);
    NotifyNotification* note = notify_notification_new(n.title.c_str(), n.text.c_str(), small.c_str());
    if (GdkPixbuf* large = iconPixbuf(128)) {
        notify_notification_set_image_from_pixbuf(note, large);
        g_object_unref(large);
    }
    if (channel) {
        notify_notification_set_category(note, "reminder");
        // Importance 4 and up is critical, 2 and below low, 3 normal. Without a channel the
        // urgency is left unset.
        notify_notification_set_urgency(note, channel->importance >= 4   ? NOTIFY_URGENCY_CRITICAL
                                              : channel->importance <= 2 ? NOTIFY_URGENCY_LOW
                                                                         : NOTIFY_URGENCY_NORMAL);
    }
    GError* error = nullptr;
    const bool ok = notify_notification_show(note, &error);
    if (!ok) why = error ? error->message : "the notification service refused it";
    if (error) g_error_free(error);
    g_object_unref(note);
    return ok;
}

}  // namespace bp
