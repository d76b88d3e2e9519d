/*
 * Keeps notification channels and scheduled reminders in a small JSON store and, given a runner,
 * tries to back each reminder with a systemd user timer. The constructor loads the store; later
 * changes are made in memory and the whole store is written again. schedule and cancel then add or
 * remove the unit files, whose service starts the game with --remind. takeDue hands out what has
 * come due and moves repeating reminders on. A store that cannot be used counts as empty, and a
 * timer that cannot be started leaves its reminder in the store.
 */
#include "services/DesktopNotifications.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/Log.h"
#include "services/CommandRunner.h"

namespace bp {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr size_t kMaxStoreBytes = 64 * 1024;
constexpr int64_t kDay = 24 * 60 * 60;

// Steps the calendar day rather than adding 86400 seconds, so a reminder at 18:00 stays at 18:00
// when a clock change makes the day 23 or 25 hours long. mktime turns day 32 into the next month,
// and tm_isdst = -1 makes it work out summer time afresh.
int64_t nextDaySameTime(int64_t t) {
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm local{};
    localtime_r(&tt, &local);
    local.tm_mday += 1;
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

// Unit files are read line by line, so a line break in a path would end the ExecStart line.
// systemdQuote does not escape control characters, which is why serviceUnit asks here first.
bool safeForUnit(std::string_view s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return false;
    return !s.empty();
}

}  // namespace

// Escapes by doubling or with a backslash and adds the outer quotes: a$b%c becomes "a$$b%%c".
std::string systemdQuote(std::string_view arg) {
    std::string out = "\"";
    for (char c : arg) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '%') {
            out += "%%";  // a specifier otherwise
        } else if (c == '$') {
            out += "$$";  // an environment variable otherwise
        } else {
            out += c;
        }
    }
    return out + "\"";
}

DesktopNotifications::DesktopNotifications(DesktopNotificationsDesc desc) : desc_(std::move(desc)) {
    load(desc_.storeFile, channels_, scheduled_);
}

// All or nothing: one bad entry clears both lists, so no half-read schedule is left. A store that
// does not exist yet is normal and gives no warning.
void DesktopNotifications::load(const fs::path& file, std::vector<NotificationChannel>& channels,
                                std::vector<ScheduledNotification>& scheduled) {
    channels.clear();
    scheduled.clear();
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    const auto size = fs::file_size(file, ec);
    if (ec || size > kMaxStoreBytes) {
        logWarn("reminders: %s is larger than %zu bytes; starting an empty schedule", file.c_str(),
                kMaxStoreBytes);
        return;
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, broken JSON gives a discarded value, which the is_object test
    // below refuses.
    const json doc = json::parse(text.str(), nullptr, false);
    auto bad = [&](const char* where) {
        logWarn("reminders: %s: %s is missing or of the wrong type; starting an empty schedule", file.c_str(),
                where);
        channels.clear();
        scheduled.clear();
    };
    if (!doc.is_object()) return bad("the document");
    // contains has to come first: operator[] on a const json object is undefined for a key that is
    // not there.
    const auto str = [](const json& o, const char* k, std::string& out) {
        if (!o.contains(k) || !o[k].is_string()) return false;
        out = o[k].get<std::string>();
        return true;
    };
    const auto num = [](const json& o, const char* k, int64_t& out) {
        if (!o.contains(k) || !o[k].is_number_integer()) return false;
        out = o[k].get<int64_t>();
        return true;
    };
    if (doc.contains("channels")) {
        if (!doc["channels"].is_array() || doc["channels"].size() > 16) return bad("/channels");
        for (const auto& c : doc["channels"]) {
            NotificationChannel ch;
            int64_t importance = 0;
            if (!c.is_object() || !str(c, "id", ch.id) || !str(c, "name", ch.name) ||
                !str(c, "description", ch.description) || !num(c, "importance", importance))
                return bad("/channels/*");
            // Clamped while still 64 bits wide, so a huge number cannot wrap in the cast to int.
            ch.importance = static_cast<int>(std::clamp<int64_t>(importance, 0, 4));
            channels.push_back(ch);
        }
    }
    if (doc.contains("scheduled")) {
        if (!doc["scheduled"].is_array() || doc["scheduled"].size() > 16) return bad("/scheduled");
        for (const auto& s : doc["scheduled"]) {
            ScheduledNotification n;
            auto& m = n.notification;
            if (!s.is_object() || !str(s, "identity", n.identity) || !str(s, "channel", n.channel) ||
                !str(s, "title", m.title) || !str(s, "text", m.text) || !num(s, "fireTime", m.fireTime) ||
                !num(s, "repeatSeconds", m.repeatSeconds) || !str(s, "smallIcon", m.smallIcon) ||
                !str(s, "largeIcon", m.largeIcon) || m.repeatSeconds < 0)
                return bad("/scheduled/*");
            scheduled.push_back(n);
        }
    }
}

void DesktopNotifications::save() const {
    json doc{{"version", 1}, {"channels", json::array()}, {"scheduled", json::array()}};
    for (const auto& c : channels_)
        doc["channels"].push_back(
            {{"id", c.id}, {"name", c.name}, {"importance", c.importance}, {"description", c.description}});
    for (const auto& s : scheduled_) {
        const auto& m = s.notification;
        doc["scheduled"].push_back({{"identity", s.identity},
                                    {"channel", s.channel},
                                    {"title", m.title},
                                    {"text", m.text},
                                    {"fireTime", m.fireTime},
                                    {"repeatSeconds", m.repeatSeconds},
                                    {"smallIcon", m.smallIcon},
                                    {"largeIcon", m.largeIcon}});
    }
    // Written beside and renamed over, so a crash leaves the old schedule or the new one.
    const fs::path tmp = desc_.storeFile.string() + ".tmp";
    {
        // The inner scope closes the stream, and so flushes it, before the rename puts the file in
        // place.
        std::ofstream out(tmp, std::ios::trunc);
        out << doc.dump(2) << "\n";
        if (!out) {
            logWarn("reminders: cannot write %s", tmp.c_str());
            return;
        }
    }
    std::error_code ec;
    fs::rename(tmp, desc_.storeFile, ec);
    if (ec) logWarn("reminders: cannot replace %s: %s", desc_.storeFile.c_str(), ec.message().c_str());
}

// A channel with a known id is replaced where it stands; a new one goes to the end.
void DesktopNotifications::registerChannel(const NotificationChannel& channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(), [&](auto& c) { return c.id == channel.id; });
    if (it == channels_.end())
        channels_.push_back(channel);
    else
        *it = channel;
    save();
}

void DesktopNotifications::schedule(const LocalNotification& n, std::string_view channelId,
                                    std::string_view identity) {
    // One reminder per identity: scheduling it again replaces the earlier one.
    std::erase_if(scheduled_, [&](auto& s) { return s.identity == identity; });
    scheduled_.push_back({std::string(identity), std::string(channelId), n});
    // Saved before the timer is set up, so the reminder is kept even when systemctl fails.
    save();
    installTimer(scheduled_.back());
}

void DesktopNotifications::cancel(std::string_view identity) {
    const size_t before = scheduled_.size();
    std::erase_if(scheduled_, [&](auto& s) { return s.identity == identity; });
    if (scheduled_.size() != before) save();
    // Done even when the list held no such reminder, which clears a timer left over from an
    // earlier store.
    removeTimer(identity);
}

// Must give the same name for the same identity and data directory each time, or removeTimer would
// not find what installTimer wrote. Characters other than letters and digits become '-', so
// identities have to differ in more than those: "a b" and "a-b" share a name.
std::string DesktopNotifications::unitName(std::string_view identity) const {
    uint32_t h = 2166136261u;  // FNV-1a of the data directory: one timer per player folder
    for (unsigned char c : desc_.dataDir) h = (h ^ c) * 16777619u;
    std::string id;
    for (char c : identity) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", h);
    return "busparking-" + id + "-" + hex;
}

std::optional<std::string> DesktopNotifications::timerUnit(const LocalNotification& n) const {
    std::time_t t = static_cast<std::time_t>(n.fireTime);
    std::tm local{};
    localtime_r(&t, &local);
    char when[64];
    // A daily reminder keeps only its time of day, as in "*-*-* 18:00:00"; any other names one
    // full date. Both are in local time.
    if (n.repeatSeconds == kDay)
        std::strftime(when, sizeof when, "*-*-* %H:%M:%S", &local);
    else
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    std::string unit = "[Unit]\nDescription=Bus Parking reminder\n\n[Timer]\nOnCalendar=";
    unit += when;
    // A reminder missed while the machine was off comes at the next login instead.
    unit += "\nPersistent=true\n\n[Install]\nWantedBy=timers.target\n";
    return unit;
}

std::optional<std::string> DesktopNotifications::serviceUnit() const {
    if (!safeForUnit(desc_.executable) || !safeForUnit(desc_.dataDir)) return std::nullopt;
    return "[Unit]\nDescription=Bus Parking reminder\n\n[Service]\nType=oneshot\nExecStart=" +
           systemdQuote(desc_.executable) + " --remind --data-dir " + systemdQuote(desc_.dataDir) + "\n";
}

void DesktopNotifications::installTimer(const ScheduledNotification& s) {
    if (!desc_.runner) {
        logInfo(
            "reminders: no per-user scheduler on this desktop; \"%s\" is kept in %s and shown by "
            "busparking --remind when it is due",
            s.identity.c_str(), desc_.storeFile.c_str());
        return;
    }
    const auto timer = timerUnit(s.notification);
    const auto service = serviceUnit();
    if (!timer || !service) {
        logWarn(
            "reminders: the game's path or data directory cannot go into a timer; the reminder is only kept");
        return;
    }
    const std::string name = unitName(s.identity);
    std::error_code ec;
    fs::create_directories(desc_.unitDir, ec);
    // Each temporary stream closes at the end of its statement, so both files are written before
    // systemctl looks for them.
    std::ofstream(desc_.unitDir / (name + ".service"), std::ios::trunc) << *service;
    std::ofstream(desc_.unitDir / (name + ".timer"), std::ios::trunc) << *timer;
    // systemd learns of new unit files through the reload, so it must come before enable. If it
    // fails, enable is not tried.
    if (desc_.runner->run({"systemctl", "--user", "daemon-reload"}) != 0 ||
        desc_.runner->run({"systemctl", "--user", "enable", "--now", name + ".timer"}) != 0) {
        logWarn("reminders: systemctl --user could not start %s.timer; the reminder is kept in %s",
                name.c_str(), desc_.storeFile.c_str());
        return;
    }
    logInfo("reminders: %s.timer runs the reminder daily", name.c_str());
}

void DesktopNotifications::removeTimer(std::string_view identity) {
    if (!desc_.runner) return;
    const std::string name = unitName(identity);
    std::error_code ec;
    const fs::path timer = desc_.unitDir / (name + ".timer");
    if (!fs::exists(timer, ec)) return;
    // disable needs the unit file still in place, so the files go afterwards and the last reload
    // makes systemd forget them.
    desc_.runner->run({"systemctl", "--user", "disable", "--now", name + ".timer"});
    fs::remove(timer, ec);
    fs::remove(desc_.unitDir / (name + ".service"), ec);
    desc_.runner->run({"systemctl", "--user", "daemon-reload"});
}

// Returns reminders due by `now`, which is in seconds as fireTime is. One-off reminders leave the
// list; repeating ones move to their next time.
std::vector<ScheduledNotification> DesktopNotifications::takeDue(int64_t now) {
    std::vector<ScheduledNotification> due;
    bool changed = false;
    // A timer may fire a little early; a minute of slack keeps that from skipping a day.
    constexpr int64_t kSlack = 60;
    for (auto it = scheduled_.begin(); it != scheduled_.end();) {
        auto& n = it->notification;
        if (n.fireTime > now + kSlack) {
            ++it;
            continue;
        }
        // Copied before fireTime moves on, so the caller sees the time that came due.
        due.push_back(*it);
        changed = true;
        if (n.repeatSeconds <= 0) {
            it = scheduled_.erase(it);
            continue;
        }
        // Skips missed repeats, so a long absence gives one reminder and not a pile. With fireTime
        // 1000, a repeat of 600 and now 2500, the limit is 2560 and the time steps through 1600
        // and 2200 to 2800. The guard bounds the loop when a very old time meets a short repeat.
        for (int guard = 0; n.fireTime <= now + kSlack && guard < 100000; ++guard)
            n.fireTime = n.repeatSeconds == kDay ? nextDaySameTime(n.fireTime) : n.fireTime + n.repeatSeconds;
        ++it;
    }
    if (changed) save();
    return due;
}

}  // namespace bp
