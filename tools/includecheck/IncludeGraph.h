// The include graph of the source tree against the layer rules (layers.txt): which
// folder's files may include which folders, and which platform folders own each outside
// library's headers. The include_graph test runs it over the tree; docs/layers.md
// explains the order.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace includecheck {

struct Rule {
    std::string folder;                // "game/vehicle", "platform/*"
    std::vector<std::string> allowed;  // folder names and patterns; empty: only its own
};

struct OutsideRule {
    std::string prefix;               // of the included name: "SDL", "AL/"
    std::vector<std::string> owners;  // platform folders
};

struct Rules {
    std::vector<Rule> folders;
    std::vector<OutsideRule> outside;
};

// Parses layers.txt; false with `error` naming the line on a malformed one.
bool parseRules(const std::string& text, Rules& out, std::string& error);

struct Violation {
    std::string file;  // from the root, '/' separated
    int line = 0;
    std::string message;
};

struct Report {
    int files = 0;
    int edges = 0;  // includes that resolved to a folder of the tree
    std::vector<Violation> violations;
};

// The files checked are the C and C++ sources under `root`, except build trees, dot
// folders, assets/ and docs/.
Report check(const std::filesystem::path& root, const Rules& rules);

// "path:line: message", one a line.
std::string format(const Report& report);

}  // namespace includecheck
