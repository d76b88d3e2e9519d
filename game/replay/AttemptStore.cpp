/*
 * Keeps attempts as numbered files in a folder for each level, with a copy of the best one.
 * saveAttempt lists the folder to find the next number, writes the new file, lets a parked attempt
 * compete for best.bpr, and prunes last, so a failed write costs no older attempt. The number in
 * the file name alone decides age; file times are not consulted.
 */
#include "game/replay/AttemptStore.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "core/Log.h"

namespace replay {

namespace fs = std::filesystem;

namespace {

// saveAttempt spells this pattern out again in its format string. The two must agree, or new files
// would not be listed, numbered or pruned.
constexpr std::string_view kPrefix = "attempt_";
constexpr std::string_view kSuffix = ".bpr";

// The sequence number of an attempt file's name, -1 for any other name.
long sequenceOf(const fs::path& p) {
    const std::string n = p.filename().string();
    // At least one character must stand between prefix and suffix: "attempt_.bpr" has 12, exactly
    // 8 + 4, and is rejected. So are best.bpr and a leftover "attempt_000007.bpr.tmp".
    if (n.size() <= kPrefix.size() + kSuffix.size() || !n.starts_with(kPrefix) || !n.ends_with(kSuffix))
        return -1;
    const std::string digits = n.substr(kPrefix.size(), n.size() - kPrefix.size() - kSuffix.size());
    // Nine digits at most, so the value fits even a 32-bit long and stol cannot throw for range.
    // Leading zeros are fine: "000012" gives 12.
    if (digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::stol(digits);
}

// Written beside and renamed over, so a crash mid-write leaves the old file whole.
bool writeWhole(const fs::path& path, const std::string& bytes, std::string& error) {
    // In the target's own folder, so the rename stays within one file system. The inner block
    // closes the stream before the rename.
    const fs::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush()) {
            error = "cannot write " + tmp.string();
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        // The message is built before the clean-up, because remove overwrites ec.
        error = "cannot rename " + tmp.string() + ": " + ec.message();
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

fs::path levelFolder(const fs::path& replaysDir, int level) {
    char name[16];
    // Three digits is a minimum width: 7 gives level_007 and 1000 gives level_1000.
    std::snprintf(name, sizeof name, "level_%03d", level);
    return replaysDir / name;
}

std::vector<fs::path> listAttempts(const fs::path& replaysDir, int level) {
    std::vector<std::pair<long, fs::path>> found;
    std::error_code ec;
    // A folder that does not exist yet sets ec, which ends the loop at once and gives an empty
    // list.
    for (fs::directory_iterator it(levelFolder(replaysDir, level), ec), end; !ec && it != end;
         it.increment(ec)) {
        const long seq = sequenceOf(it->path());
        if (seq >= 0 && it->is_regular_file(ec)) found.emplace_back(seq, it->path());
    }
    // Sorts by number, not by name: as text, attempt_1000000 would come before attempt_999999.
    std::sort(found.begin(), found.end());
    std::vector<fs::path> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

SavedAttempt saveAttempt(const fs::path& replaysDir, const AttemptRecord& record, size_t keep) {
    SavedAttempt res;
    const fs::path folder = levelFolder(replaysDir, record.level);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        res.error = "cannot create " + folder.string() + ": " + ec.message();
        return res;
    }
    std::vector<fs::path> old = listAttempts(replaysDir, record.level);
    // One past the highest number present, so numbers freed by pruning are not reused while newer
    // files remain. With 3 to 7 on disk the next is 8, and with keep at 5 file 3 is then removed.
    const long next = old.empty() ? 1 : sequenceOf(old.back()) + 1;
    char name[48];
    std::snprintf(name, sizeof name, "attempt_%06ld.bpr", next);
    const std::string bytes = encodeAttempt(record);
    if (!writeWhole(folder / name, bytes, res.error)) return res;
    res.path = folder / name;
    // The new file counts towards the limit.
    old.push_back(res.path);

    if (record.outcome == Outcome::Parked) {
        const fs::path best = folder / "best.bpr";
        bool replace = true;
        if (fs::exists(best, ec)) {
            // A best file that cannot be read does not block the update: replace stays true and
            // the new attempt is written over it.
            DecodeResult kept = readAttemptFile(best.string());
            if (!kept)
                bp::logWarn("%s; the new attempt takes its place", kept.error.c_str());
            else
                replace = betterAttempt(record, *kept.record);
        }
        // Kept apart from res.error: the attempt itself is already saved, so a failure here is
        // logged and the save still counts as a success.
        std::string why;
        if (replace && writeWhole(best, bytes, why))
            res.newBest = true;
        else if (replace)
            bp::logWarn("replays: %s", why.c_str());
    }

    while (old.size() > keep) {
        fs::remove(old.front(), ec);
        if (ec) bp::logWarn("replays: cannot remove %s: %s", old.front().c_str(), ec.message().c_str());
        // Dropped from the list even if the removal failed, otherwise the loop would not end.
        old.erase(old.begin());
    }
    return res;
}

}  // namespace replay
