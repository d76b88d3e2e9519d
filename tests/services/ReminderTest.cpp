// The daily reminder: its records, the fire time rule, one identity across starts, the toggle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "pkg/services/NotificationManager.h"
#include "pkg/services/ServicesSettings.h"
#include "prefs/MemoryPrefStore.h"
#include "services/LocalNotifications.h"
#include "support/TestWorld.h"

namespace {

// Runs the body with TZ set, restoring the previous zone after.
struct ZoneScope {
    std::string old;
    // Tells an unset TZ from an empty one, so the destructor can put back either state.
    bool had;
    explicit ZoneScope(const char* tz) {
        const char* o = std::getenv("TZ");
        had = o != nullptr;
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (had) old = o;
        setenv("TZ", tz, 1);
        // Makes the C library take up the new zone at once; the destructor does the same for the
        // old one.
        tzset();
    }
    ~ZoneScope() {
        if (had)
            setenv("TZ", old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

// Takes the month as 1 to 12 and reads the time in the current TZ, so call it inside a ZoneScope.
// June 2026 becomes tm_year 126 and tm_mon 5. The -1 lets mktime work out whether summer time
// applies.
int64_t localTime(int y, int mon, int d, int h, int m) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mon - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

TEST(ReminderTime, SameClockTimeTheNextDay) {
    // Must come before the table, whose entries are computed in this zone.
    ZoneScope zone("Europe/Berlin");
    struct Case {
        const char* what;
        int64_t start;
        int64_t expected;
    };
    const Case cases[] = {
        {"18:30 gives 18:30 the next day", localTime(2026, 6, 10, 18, 30), localTime(2026, 6, 11, 18, 30)},
        {"end of month", localTime(2026, 1, 31, 23, 59), localTime(2026, 2, 1, 23, 59)},
        {"end of year", localTime(2026, 12, 31, 18, 30), localTime(2027, 1, 1, 18, 30)},
        {"spring forward keeps the clock time (23 h)", localTime(2026, 3, 28, 18, 30),
         localTime(2026, 3, 29, 18, 30)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NotificationManager::NextDaySameTime(c.start), c.expected) << c.what;
    }
    // Proves that the zone data is in effect: without the clock change the gap would be 24 hours,
    // and the spring case would also pass for a rule that just adds 86400 seconds.
    EXPECT_EQ(localTime(2026, 3, 29, 18, 30) - localTime(2026, 3, 28, 18, 30), 23 * 3600);
}

TEST(ReminderRecords, ChannelAndNotificationAsTheDeviceGetsThem) {
    ZoneScope zone("UTC");
    const auto ch = NotificationManager::Channel();
    EXPECT_EQ(ch.id, "channel_id");
    EXPECT_EQ(ch.name, "Notifications Channel");
    EXPECT_EQ(ch.importance, 3);
    EXPECT_EQ(ch.description, "Reminder notifications");
    const auto n = NotificationManager::Reminder(localTime(2026, 6, 10, 18, 30));
    EXPECT_EQ(n.title, "New Car Parking Environment is Ready!");
    EXPECT_EQ(n.text, "Drive Be Careful While Driving in Velmora");
    EXPECT_EQ(n.fireTime, localTime(2026, 6, 11, 18, 30));
    EXPECT_EQ(n.repeatSeconds, 24 * 3600);
    EXPECT_EQ(n.smallIcon, "icon_1");
    EXPECT_EQ(n.largeIcon, "icon_0");
}

// The two stores belong to the fixture and outlive every world, so they play the part of what a
// device keeps between starts.
struct ReminderFixture : ::testing::Test {
    bp::MemoryPrefStore prefs;
    bp::MemoryNotifications service;

    // One start of the game: a fresh world on the same stores, run for one frame and then
    // destroyed.
    void startOnce() {
        bp::test::TestWorld w;
        w->provide<bp::PrefStore>(&prefs);
        w->provide<bp::LocalNotifications>(&service);
        w->createObject("Services").addComponent<NotificationManager>();
        w.frames(1);
    }
};

TEST_F(ReminderFixture, AnyNumberOfStartsLeavesExactlyOneReminder) {
    for (int i = 0; i < 3; ++i) startOnce();
    const auto s = service.scheduled();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].identity, "daily_reminder");
    EXPECT_EQ(s[0].channel, "channel_id");
    ASSERT_EQ(service.channels().size(), 1u);
    const auto now = std::time(nullptr);
    // The allowance is 3600 seconds for a clock change plus 100 for the time the test takes, so
    // 82700 to 90100 seconds pass.
    EXPECT_NEAR(double(s[0].notification.fireTime - now), 24 * 3600.0, 3700.0);  // a day, DST aside
}

TEST_F(ReminderFixture, TheToggleRemovesTheReminderAndStartsKeepItRemoved) {
    startOnce();
    // This world has no NotificationManager, so what changes below comes from the toggle itself.
    bp::test::TestWorld w;
    w->provide<bp::PrefStore>(&prefs);
    w->provide<bp::LocalNotifications>(&service);
    TarvoPkg::ServicesSettings::SetReminderEnabled(w.world, false);
    EXPECT_EQ(prefs.getInt("ReminderOff", 0), 1);
    EXPECT_TRUE(service.scheduled().empty());
    // A new start must respect the stored choice and not schedule again.
    startOnce();
    EXPECT_TRUE(service.scheduled().empty());
    TarvoPkg::ServicesSettings::SetReminderEnabled(w.world, true);
    // Checked before the next start: switching on schedules at once, and the start after it must
    // not add a second.
    EXPECT_EQ(service.scheduled().size(), 1u);
    startOnce();
    EXPECT_EQ(service.scheduled().size(), 1u);
}

}  // namespace
