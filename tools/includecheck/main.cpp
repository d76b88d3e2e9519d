// includecheck [--root DIR] [--rules FILE]
// Checks every include in the tree against the layer rules; prints each wrong edge as
// "file:line: why" and exits 1 when there is one, 2 when the rules cannot be read.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/includecheck/IncludeGraph.h"

int main(int argc, char** argv) {
    std::string root = ".", rulesPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (a == "--rules" && i + 1 < argc) {
            rulesPath = argv[++i];
        } else {
            std::fputs("usage: includecheck [--root DIR] [--rules FILE]\n", stderr);
            return 2;
        }
    }
    if (rulesPath.empty()) rulesPath = root + "/tools/includecheck/layers.txt";
    std::ifstream in(rulesPath);
    if (!in) {
        std::fprintf(stderr, "includecheck: %s: cannot be read\n", rulesPath.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    includecheck::Rules rules;
    std::string error;
    if (!includecheck::parseRules(text.str(), rules, error)) {
        std::fprintf(stderr, "includecheck: %s: %s\n", rulesPath.c_str(), error.c_str());
        return 2;
    }
    const includecheck::Report report = includecheck::check(root, rules);
    std::fputs(includecheck::format(report).c_str(), stdout);
    std::printf("includecheck: %d files, %d includes within the tree, %zu wrong\n", report.files,
                report.edges, report.violations.size());
    return report.violations.empty() ? 0 : 1;
}
