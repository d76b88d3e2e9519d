// The player's choices about the services, kept in the preference store: analytics on
// or off, the daily reminder on or off. Both default to on (the keys read 0).
#pragma once

namespace bp {
class World;
}

namespace TarvoPkg {

class ServicesSettings {
  public:
    static constexpr const char* kAnalyticsOffKey = "AnalyticsOff";  // 1: nothing is collected
    static constexpr const char* kReminderOffKey = "ReminderOff";    // 1: no daily reminder

    static bool AnalyticsEnabled(const bp::World& world);
    // Stores the choice and applies it at once; off drops what was waiting to be sent.
    static void SetAnalyticsEnabled(bp::World& world, bool on);

    static bool ReminderEnabled(const bp::World& world);
    // Stores the choice; off removes the scheduled reminder, on schedules it again.
    static void SetReminderEnabled(bp::World& world, bool on);

    // Applies the stored analytics choice to the services (at start-up).
    static void Apply(bp::World& world);
};

}  // namespace TarvoPkg
