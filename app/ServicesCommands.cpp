#include "app/ServicesCommands.h"

#include <ctime>
#include <ostream>

#include "services/SqliteEventQueue.h"

namespace {

std::string utc(int64_t ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

}  // namespace

int printEventQueue(const std::filesystem::path& dataDir, std::ostream& out) {
    const auto file = dataDir / "events.db";
    std::string why;
    auto queue = bp::SqliteEventQueue::openForReading(file, why);
    if (!queue) {
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) {
            out << "no events queued (" << file.string() << " does not exist yet)\n";
            return 0;
        }
        out << why << "\n";
        return 1;
    }
    const auto events = queue->peek(queue->size());
    for (const auto& e : events)
        out << e.seq << "\t" << utc(e.timeMs) << "\t" << e.service << "\t" << e.name << "\n";
    out << events.size() << " events queued in " << file.string() << ", " << queue->dropped()
        << " dropped over the bound\n";
    return 0;
}
