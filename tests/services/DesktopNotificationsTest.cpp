// Reminders on the desktop: the kept schedule, one identity replacing the last, the
// user timer's files and systemctl calls (through a recording runner), paths quoted
// for the unit file, the --remind step, a damaged store, and the icon.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Log.h"
#include "pkg/services/NotificationManager.h"
#include "services/CommandRunner.h"
#include "services/DesktopNotifications.h"
#include "services/DesktopNotify.h"

namespace {

namespace fs = std::filesystem;

struct RecordingRunner : bp::CommandRunner {
    std::vector<std::vector<std::string>> calls;
    int status = 0;
    int run(const std::vector<std::string>& argv) override {
        calls.push_back(argv);
        return status;
    }
};

struct DesktopReminders : ::testing::Test {
    fs::path dir =
        fs::temp_directory_path() / ("bp_remind_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    RecordingRunner runner;
    DesktopReminders() {
        bp::Log::get().setEcho(false);
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    ~DesktopReminders() override { fs::remove_all(dir); }
    bp::DesktopNotificationsDesc desc(bool scheduler) {
        bp::DesktopNotificationsDesc d;
        d.storeFile = dir / "data" / "reminders.json";
        d.dataDir = (dir / "data").string();
        d.executable = "/opt/bus parking/busparking";
        if (scheduler) {
            d.runner = &runner;
            d.unitDir = dir / "units";
        }
        return d;
    }
    // One start of the component: what NotificationManager does before its first frame.
    void start(bp::DesktopNotifications& service, int64_t now) {
        service.registerChannel(NotificationManager::Channel());
        service.schedule(NotificationManager::Reminder(now), NotificationManager::kChannelId,
                         NotificationManager::kIdentity);
    }
};

TEST_F(DesktopReminders, StartsAcrossRunsLeaveOneReminderAndOneTimer) {
    for (int run = 0; run < 3; ++run) {
        bp::DesktopNotifications service(desc(true));  // a new process each time
        start(service, 1'800'000'000 + run * 100);
    }
    bp::DesktopNotifications service(desc(true));
    ASSERT_EQ(service.scheduled().size(), 1u);
    EXPECT_EQ(service.scheduled()[0].notification.fireTime,
              NotificationManager::NextDaySameTime(1'800'000'200));
    ASSERT_EQ(service.channels().size(), 1u);
    size_t timers = 0;
    for (auto& e : fs::directory_iterator(dir / "units")) timers += e.path().extension() == ".timer";
    EXPECT_EQ(timers, 1u);
    const std::string name = service.unitName("daily_reminder");
    EXPECT_EQ(runner.calls.back(),
              (std::vector<std::string>{"systemctl", "--user", "enable", "--now", name + ".timer"}));
}

TEST_F(DesktopReminders, TheTimerRunsTheGamesRemindEntryDailyAtTheFireTime) {
    bp::DesktopNotifications service(desc(true));
    bp::LocalNotification n = NotificationManager::Reminder(1'800'000'000);
    n.fireTime = 1'800'000'000;
    const auto timer = service.timerUnit(n);
    ASSERT_TRUE(timer);
    std::time_t t = 1'800'000'000;
    std::tm local{};
    localtime_r(&t, &local);
    char expected[32];
    std::strftime(expected, sizeof expected, "OnCalendar=*-*-* %H:%M:%S\n", &local);
    EXPECT_NE(timer->find(expected), std::string::npos) << *timer;
    EXPECT_NE(timer->find("Persistent=true"), std::string::npos);
    const auto unit = service.serviceUnit();
    ASSERT_TRUE(unit);
    EXPECT_NE(unit->find("ExecStart=\"/opt/bus parking/busparking\" --remind --data-dir \"" +
                         (dir / "data").string() + "\"\n"),
              std::string::npos)
        << *unit;
}

TEST_F(DesktopReminders, PathsAreQuotedSoTheyCannotChangeTheUnit) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"/home/a b/game", "\"/home/a b/game\""},
        {"/x/\"quoted\"", "\"/x/\\\"quoted\\\"\""},
        {"/x/100%", "\"/x/100%%\""},
        {"/x/$HOME", "\"/x/$$HOME\""},
        {"/x\\y", "\"/x\\\\y\""},
    };
    for (const Case& c : cases) EXPECT_EQ(bp::systemdQuote(c.in), c.out) << c.in;

    auto d = desc(true);
    d.dataDir = "/tmp/evil\nExecStartPost=/bin/rm -rf ~";
    bp::DesktopNotifications service(d);
    EXPECT_FALSE(service.serviceUnit());  // a newline would start a new unit line: refused
    start(service, 1'800'000'000);
    EXPECT_TRUE(runner.calls.empty());  // no timer, the reminder only kept
    EXPECT_EQ(service.scheduled().size(), 1u);
}

TEST_F(DesktopReminders, TurningTheReminderOffRemovesTimerAndSchedule) {
    bp::DesktopNotifications service(desc(true));
    start(service, 1'800'000'000);
    const std::string name = service.unitName("daily_reminder");
    ASSERT_TRUE(fs::exists(dir / "units" / (name + ".timer")));
    runner.calls.clear();
    service.cancel("daily_reminder");
    EXPECT_FALSE(fs::exists(dir / "units" / (name + ".timer")));
    EXPECT_FALSE(fs::exists(dir / "units" / (name + ".service")));
    ASSERT_FALSE(runner.calls.empty());
    EXPECT_EQ(runner.calls.front(),
              (std::vector<std::string>{"systemctl", "--user", "disable", "--now", name + ".timer"}));
    EXPECT_TRUE(bp::DesktopNotifications(desc(true)).scheduled().empty());
}

TEST_F(DesktopReminders, WithoutASchedulerTheScheduleIsKeptAndLogged) {
    bp::Log::get().clearRecent();
    bp::DesktopNotifications service(desc(false));
    start(service, 1'800'000'000);
    EXPECT_EQ(bp::DesktopNotifications(desc(false)).scheduled().size(), 1u);
    bool logged = false;
    for (auto& line : bp::Log::get().takeRecent())
        logged |= line.find("no per-user scheduler") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(DesktopReminders, RemindShowsWhatIsDueAndMovesItToTheNextDay) {
    const int64_t start0 = 1'800'000'000;
    {
        bp::DesktopNotifications service(desc(false));
        start(service, start0);
    }
    bp::DesktopNotifications service(desc(false));
    const int64_t first = service.scheduled()[0].notification.fireTime;
    EXPECT_TRUE(service.takeDue(first - 3600).empty());  // an hour early: nothing
    EXPECT_EQ(service.takeDue(first).size(), 1u);
    EXPECT_EQ(bp::DesktopNotifications(desc(false)).scheduled()[0].notification.fireTime,
              NotificationManager::NextDaySameTime(first));
    EXPECT_TRUE(service.takeDue(first + 10).empty());  // once per day
    // A machine that was off for three days shows it once, then the next day.
    EXPECT_EQ(service.takeDue(first + 3 * 86400 + 5).size(), 1u);
    EXPECT_GT(service.scheduled()[0].notification.fireTime, first + 3 * 86400 + 5);
}

TEST_F(DesktopReminders, ADamagedStoreGivesAnEmptyScheduleAndIsRewritten) {
    const char* bad[] = {"not json", "{\"scheduled\": 5}", "{\"scheduled\": [{\"identity\": 1}]}",
                         "{\"channels\": [{\"id\": \"c\"}]}"};
    for (const char* text : bad) {
        std::ofstream(dir / "data" / "reminders.json", std::ios::trunc) << text;
        bp::DesktopNotifications service(desc(false));
        EXPECT_TRUE(service.scheduled().empty()) << text;
        start(service, 1'800'000'000);
        EXPECT_EQ(bp::DesktopNotifications(desc(false)).scheduled().size(), 1u) << text;
    }
}

TEST(ReminderIcon, ABusOnADiscWithClearCorners) {
    const int size = 64;
    const auto px = bp::drawReminderIcon(size);
    ASSERT_EQ(px.size(), size_t(size * size * 4));
    auto at = [&](int x, int y) { return &px[(size_t(y) * size + x) * 4]; };
    EXPECT_EQ(at(0, 0)[3], 0);                          // outside the disc
    EXPECT_EQ(at(size / 2, 4)[3], 255);                 // the disc
    EXPECT_GT(at(size / 2, 4)[2], at(size / 2, 4)[0]);  // blue
    const unsigned char* body = at(size / 2, int(0.56f * size));
    EXPECT_GT(body[0], 200);  // yellow body
    EXPECT_GT(body[1], 150);
    EXPECT_LT(body[2], 80);
    const unsigned char* wheel = at(int(0.30f * size), int(0.68f * size) + 4);
    EXPECT_LT(wheel[0], 60);  // dark tyre
}

}  // namespace
