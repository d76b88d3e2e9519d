// The services in the whole game as a process: a crash leaves a report the next start
// names and reports; queued events reach a loopback collector in order once the
// bootstrap brings the uploader up; with no collector they stay local.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "LoopbackCollector.h"
#include "core/Log.h"
#include "prefs/SqlitePrefStore.h"
#include "services/SqliteEventQueue.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using bp::test::LoopbackCollector;

// The game with its standard error (and, when given, its output) in files. Its runtime
// directory is the test's own, so no user timer is ever made for a temporary data
// directory on a desktop that runs a systemd user manager.
pid_t spawnGame(const std::vector<std::string>& args, const fs::path& errFile, const fs::path& outFile = {}) {
    std::vector<char*> argv{const_cast<char*>(BP_GAME_EXE)};
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string runtime = "XDG_RUNTIME_DIR=" + errFile.parent_path().string();
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("XDG_RUNTIME_DIR=", 0) != 0) env.push_back(*e);
    env.push_back(const_cast<char*>(runtime.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (outFile.empty())
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    else
        posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, BP_GAME_EXE, &fa, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ServicesProcess : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("bp_svcproc_" + std::to_string(::getpid()));
    fs::path data = dir / "data";
    fs::path err = dir / "err.txt";
    ServicesProcess() {
        bp::Log::get().setEcho(false);
        fs::remove_all(dir);
        fs::create_directories(data);
    }
    ~ServicesProcess() override { fs::remove_all(dir); }
    fs::path out = dir / "out.txt";
    // Runs the game to its end; returns the wait status.
    int run(const std::vector<std::string>& args) {
        pid_t pid = spawnGame(args, err, out);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    // The last dump line of the previous run.
    nlohmann::json lastDump() {
        std::istringstream lines(slurp(out));
        nlohmann::json last;
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] == '{') last = nlohmann::json::parse(line, nullptr, false);
        return last;
    }
    // The identities in the reminder schedule the game keeps.
    std::vector<std::string> scheduledReminders() {
        std::vector<std::string> ids;
        const auto doc = nlohmann::json::parse(slurp(data / "reminders.json"), nullptr, false);
        if (doc.is_object() && doc.contains("scheduled"))
            for (const auto& s : doc["scheduled"]) ids.push_back(s.value("identity", ""));
        return ids;
    }
    std::vector<std::string> queuedNames() {
        std::string why;
        auto q = bp::SqliteEventQueue::openForReading(data / "events.db", why);
        std::vector<std::string> out;
        if (q)
            for (auto& e : q->peek(1000)) out.push_back(e.name);
        return out;
    }
};

TEST_F(ServicesProcess, ADeliberateCrashIsNamedAtTheNextStartAndQueuedOnce) {
    const std::vector<std::string> forever{"--headless", "--data-dir", data.string(), "--frames",
                                           "100000000",  "--network",  "offline"};
    pid_t pid = spawnGame(forever, err);
    ASSERT_GT(pid, 0);
    // The handler is armed once the crash folder exists (bounded wait).
    ASSERT_TRUE(LoopbackCollector::waitFor([&] { return fs::exists(data / "crashes"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::kill(pid, SIGSEGV);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::vector<std::string> once{"--headless", "--data-dir", data.string(), "--frames",
                                        "3",          "--network",  "offline"};
    status = run(once);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err);
    const std::string log = slurp(err);
    EXPECT_NE(log.find("the previous run crashed (SIGSEGV); its report is " + (data / "crashes").string() +
                       "/crash-"),
              std::string::npos)
        << log;
    EXPECT_EQ(queuedNames(), std::vector<std::string>{"app_crash"});

    run(once);
    EXPECT_EQ(slurp(err).find("previous run crashed"), std::string::npos);  // named once
    EXPECT_EQ(queuedNames(), std::vector<std::string>{"app_crash"});
}

TEST_F(ServicesProcess, QueuedEventsReachTheCollectorInOrderAndStayLocalWithoutOne) {
    {
        std::string why;
        auto q = bp::SqliteEventQueue::open(data / "events.db", why);
        ASSERT_TRUE(q) << why;
        for (const char* name : {"GameStart", "level_fail7", "Tap7", "level_complete7"})
            q->append("analytics", name, 1);
    }
    // No collector: the run keeps every event.
    int status = run({"--headless", "--data-dir", data.string(), "--frames", "30", "--network", "online"});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err);
    EXPECT_EQ(queuedNames().size(), 4u);

    LoopbackCollector collector;
    pid_t pid = spawnGame({"--headless", "--data-dir", data.string(), "--frames", "100000000", "--network",
                           "online", "--collector", collector.url()},
                          err);
    ASSERT_GT(pid, 0);
    // Acknowledged means gone from the queue: wait for both before ending the game.
    const bool arrived =
        LoopbackCollector::waitFor([&] { return collector.received().size() >= 4 && queuedNames().empty(); });
    ::kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    ASSERT_TRUE(arrived) << slurp(err);
    std::vector<std::string> names;
    for (auto& e : collector.received()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"GameStart", "level_fail7", "Tap7", "level_complete7"}));
    EXPECT_TRUE(queuedNames().empty());
}

TEST_F(ServicesProcess, EventsOfAPlayedLevelReachTheCollectorInOrder) {
    LoopbackCollector collector;
    const int status = run({"--headless", "--data-dir", data.string(), "--level", "1", "--script",
                            std::string(BP_SERVICES_SCRIPTS) + "/played_level.json", "--network", "online",
                            "--collector", collector.url()});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err);
    std::vector<std::string> names;
    for (auto& e : collector.received()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"level_fail1", "level_complete2"})) << slurp(err);
    EXPECT_TRUE(queuedNames().empty());  // sent before the game ended
}

TEST_F(ServicesProcess, WithAnalyticsOffAPlayedLevelQueuesNothing) {
    {
        // The stored opt-out, as the settings toggle leaves it.
        auto opened = bp::SqlitePrefStore::open(data / "prefs.sqlite");
        ASSERT_TRUE(opened.store);
        opened.store->setInt("AnalyticsOff", 1);
        opened.store->commitFrame();
    }
    const int status = run({"--headless", "--data-dir", data.string(), "--level", "1", "--script",
                            std::string(BP_SERVICES_SCRIPTS) + "/played_level.json", "--network", "offline"});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err);
    EXPECT_TRUE(queuedNames().empty());
}

// The settings switches as a player uses them: taps in the menu's settings turn both
// services off, a restart opens the panel on the stored choice with nothing collected
// and no reminder, and the next taps bring back exactly one reminder.
TEST_F(ServicesProcess, TheSettingsSwitchesHoldOverARestart) {
    const std::string scripts = BP_SERVICES_SCRIPTS;
    auto play = [&](const char* script) {
        const int status = run({"--headless", "--data-dir", data.string(), "--network", "offline", "--script",
                                scripts + "/" + script});
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << slurp(err);
        return lastDump();
    };
    auto shows = [](const nlohmann::json& dump, const std::string& face) {
        for (const auto& p : dump.value("active", nlohmann::json::array()))
            if (p.is_string() && p.get<std::string>() == "MenuCanvas/SettingsPanel/Card/" + face) return true;
        return false;
    };

    nlohmann::json dump = play("toggle_services.json");
    ASSERT_TRUE(dump.is_object()) << slurp(out);
    EXPECT_EQ(dump["prefs"].value("AnalyticsOff", -1), 1);
    EXPECT_EQ(dump["prefs"].value("ReminderOff", -1), 1);
    EXPECT_TRUE(shows(dump, "AnalyticsSwitch/Off"));
    EXPECT_TRUE(shows(dump, "ReminderSwitch/Off"));
    EXPECT_TRUE(queuedNames().empty()) << "the start's events are dropped with the opt-out";
    EXPECT_TRUE(scheduledReminders().empty());

    dump = play("open_settings.json");
    ASSERT_TRUE(dump.is_object()) << slurp(out);
    EXPECT_TRUE(shows(dump, "AnalyticsSwitch/Off"));
    EXPECT_FALSE(shows(dump, "AnalyticsSwitch/On"));
    EXPECT_TRUE(shows(dump, "ReminderSwitch/Off"));
    EXPECT_FALSE(shows(dump, "ReminderSwitch/On"));
    EXPECT_TRUE(queuedNames().empty()) << "a start with analytics off queues nothing";
    EXPECT_TRUE(scheduledReminders().empty()) << "a start with the reminder off schedules none";

    dump = play("toggle_services.json");
    ASSERT_TRUE(dump.is_object()) << slurp(out);
    EXPECT_EQ(dump["prefs"].value("AnalyticsOff", -1), 0);
    EXPECT_EQ(dump["prefs"].value("ReminderOff", -1), 0);
    EXPECT_TRUE(shows(dump, "AnalyticsSwitch/On"));
    EXPECT_TRUE(shows(dump, "ReminderSwitch/On"));
    EXPECT_EQ(scheduledReminders(), std::vector<std::string>{"daily_reminder"});

    play("open_settings.json");
    EXPECT_EQ(scheduledReminders(), std::vector<std::string>{"daily_reminder"}) << "still one after a start";
    EXPECT_FALSE(queuedNames().empty()) << "collecting again";
}

}  // namespace
