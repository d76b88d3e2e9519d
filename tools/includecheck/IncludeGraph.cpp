/*
 * Checks the #include lines of a source tree against layer rules saying which folder may include
 * which. parseRules turns the rules text into Rules, check walks the tree, resolves each include
 * to a folder and collects violations in a Report, and format prints them. An include found in the
 * tree is judged by the including folder's own rule; one not found there is judged by the outside
 * rules, which list the folders that may use a library. Nothing is preprocessed, so includes
 * inside inactive #if branches count as well.
 */
#include "tools/includecheck/IncludeGraph.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace includecheck {

namespace {

// Splits at any run of blanks or tabs, so no word is empty and a blank line gives an empty list.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// `pattern` covers `folder`: the same name, "x/*" for anything below x/, or "*".
bool covers(const std::string& pattern, const std::string& folder) {
    if (pattern == "*") return true;
    if (pattern.size() > 2 && pattern.ends_with("/*")) {
        const std::string base = pattern.substr(0, pattern.size() - 1);  // keeps the '/'
        return folder.starts_with(base);
    }
    return pattern == folder;
}

// The rule whose folder names `folder` most closely: an exact name beats a pattern, a
// longer pattern beats a shorter one.
const Rule* ruleFor(const Rules& rules, const std::string& folder) {
    // Points into rules.folders, so the rules must stay unchanged while the result is in use. It
    // is null when no rule covers the folder.
    const Rule* best = nullptr;
    size_t bestScore = 0;
    for (const Rule& r : rules.folders) {
        if (!covers(r.folder, folder)) continue;
        const size_t score = r.folder == folder ? std::string::npos : r.folder.size();
        if (!best || score > bestScore) best = &r, bestScore = score;
    }
    return best;
}

std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : " ") + s;
    // An empty list comes from a rule written with "-"; the words complete the sentence in the
    // violation message.
    return out.empty() ? "only its own folder" : out;
}

bool isSource(const fs::path& p) {
    static const char* exts[] = {".h", ".hpp", ".cpp", ".cc", ".c", ".inl"};
    return std::any_of(std::begin(exts), std::end(exts), [&](const char* e) { return p.extension() == e; });
}

// Hidden and build folders are skipped at any depth, by prefix, so "build-debug" is too. assets
// and docs are skipped only directly under the root.
bool skippedDir(const std::string& name, bool top) {
    if (name.starts_with(".") || name.starts_with("build")) return true;
    return top && (name == "assets" || name == "docs");
}

// A file at the top level gets ".", which check uses to leave it out.
std::string folderOf(const std::string& relFile) {
    const auto slash = relFile.rfind('/');
    return slash == std::string::npos ? std::string(".") : relFile.substr(0, slash);
}

// The platform folder a test or benchmark stands for when it reaches an outside library.
std::string mirroredPlatformFolder(const std::string& relFile) {
    // "tests/audio/x.cpp" gives "platform/audio", and so does "bench/audio_bench.cpp". Other
    // paths, including files directly in tests/, give an empty string, which check takes as no
    // mirror.
    if (relFile.starts_with("tests/")) {
        const std::string rest = relFile.substr(6);
        const auto slash = rest.find('/');
        if (slash != std::string::npos) return "platform/" + rest.substr(0, slash);
    }
    if (relFile.starts_with("bench/")) {
        const std::string name = relFile.substr(6);
        const auto cut = name.find("_bench.");
        if (cut != std::string::npos) return "platform/" + name.substr(0, cut);
    }
    return {};
}

}  // namespace

bool parseRules(const std::string& text, Rules& out, std::string& error) {
    // Old contents go first. On failure out holds the rules read before the bad line.
    out = {};
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        // Everything from '#' on is a comment. The line was counted before this and before blank
        // lines are skipped, so error messages give the number in the file.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        if (w[0] == "outside") {
            if (w.size() < 3) {
                error = "line " + std::to_string(n) + ": 'outside' needs a prefix and at least one owner";
                return false;
            }
            // The second word is a prefix of header names and the rest are the folders or patterns
            // that own it. Since "outside" is a keyword here, no folder rule can start with it.
            out.outside.push_back({w[1], {w.begin() + 2, w.end()}});
            continue;
        }
        if (w.size() < 2) {
            error = "line " + std::to_string(n) + ": '" + w[0] + "' needs what it may include (or '-')";
            return false;
        }
        Rule r{w[0], {}};
        // A lone "-" leaves allowed empty, so the folder may include only itself.
        if (!(w.size() == 2 && w[1] == "-")) r.allowed.assign(w.begin() + 1, w.end());
        out.folders.push_back(std::move(r));
    }
    return true;
}

Report check(const fs::path& root, const Rules& rules) {
    Report report;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            // Keeps the walk out of this one directory; it goes on with the next entry. Depth 0
            // means directly under the root.
            if (skippedDir(name, it.depth() == 0)) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && isSource(it->path()))
            files.push_back(fs::relative(it->path(), root).generic_string());
    }
    // Directory iteration has no fixed order; sorting makes the report the same on each run.
    std::sort(files.begin(), files.end());

    // Where a quoted name is looked for besides the including file's folder: the root
    // (game/, pkg/, scenes/, app/, tools/), the engine's root, and the tests' root.
    const std::vector<std::string> searchRoots = {"", "platform/", "tests/"};
    // Group 1 is the opening quote or bracket, group 2 the name. The match is anchored at the
    // start of the line, so an include behind // is ignored.
    const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");

    for (const std::string& file : files) {
        ++report.files;
        const std::string folder = folderOf(file);
        if (folder == ".") continue;  // nothing at the top level is part of a layer
        // May be null. That is reported only when the file includes something from another folder.
        const Rule* rule = ruleFor(rules, folder);
        std::ifstream in(root / file);
        int lineNo = 0;
        bool reportedNoRule = false;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            std::smatch m;
            if (!std::regex_search(line, m, includeLine)) continue;
            const bool quoted = m[1] == "\"";
            const std::string name = m[2];

            std::string target;
            // A quoted name is tried beside the including file first, as compilers do. Normalizing
            // removes "..": "../cars/Car.h" from game/ui becomes game/cars/Car.h, so the target is
            // game/cars.
            if (quoted && fs::exists(root / folder / name))
                target = folderOf(fs::path(folder + "/" + name).lexically_normal().generic_string());
            // Names in angle brackets are looked up here too. The first root that has the file
            // wins, since a target once set ends the loop.
            for (size_t i = 0; target.empty() && i < searchRoots.size(); ++i)
                if (fs::is_regular_file(root / (searchRoots[i] + name)))
                    target = folderOf(searchRoots[i] + name);

            if (target.empty()) {
                // The first prefix that matches decides, because of the break, so a narrower
                // prefix has to come before a broader one. A header no prefix matches, such as
                // <vector>, is left alone.
                for (const OutsideRule& o : rules.outside) {
                    if (!name.starts_with(o.prefix)) continue;
                    const std::string mirrored = mirroredPlatformFolder(file);
                    const bool owned =
                        std::any_of(o.owners.begin(), o.owners.end(), [&](const std::string& w) {
                            // A test or benchmark may also use a library when the platform folder
                            // it mirrors owns it.
                            return covers(w, folder) || (!mirrored.empty() && covers(w, mirrored));
                        });
                    if (!owned)
                        report.violations.push_back({file, lineNo,
                                                     "<" + name +
                                                         "> is an outside library's header, kept inside " +
                                                         joined(o.owners) + "; " + folder +
                                                         " must go through that folder's interface"});
                    break;
                }
                continue;
            }
            // Counts each include that resolves inside the tree, also within one folder and also
            // those that break a rule.
            ++report.edges;
            // A folder may include itself without any rule, so this comes before the missing rule
            // is reported.
            if (target == folder) continue;
            if (!rule) {
                // Once per file, at its first include of another folder; otherwise each further
                // one would repeat the message.
                if (!reportedNoRule)
                    report.violations.push_back(
                        {file, lineNo, "no layer rule names " + folder + "; give it a line in layers.txt"});
                reportedNoRule = true;
                continue;
            }
            // The target must be covered by at least one allowed pattern; an empty list allows
            // none.
            const bool ok = std::any_of(rule->allowed.begin(), rule->allowed.end(),
                                        [&](const std::string& p) { return covers(p, target); });
            if (!ok)
                report.violations.push_back({file, lineNo,
                                             folder + " may not include " + target + " (\"" + name +
                                                 "\"); it may include " + joined(rule->allowed)});
        }
    }
    return report;
}

// One line per violation as file:line: message, in the order found. No violations give an empty
// string.
std::string format(const Report& report) {
    std::string out;
    for (const Violation& v : report.violations)
        out += v.file + ":" + std::to_string(v.line) + ": " + v.message + "\n";
    return out;
}

}  // namespace includecheck
