// Where the game keeps its files when no --data-dir is given: the XDG rules, with relative
// settings ignored and every choice explained for the log.
#include <gtest/gtest.h>

#include "app/DataDir.h"

namespace {

// The table runs resolveDataDir over made-up environments, from the strongest source to the last
// resort, and compares the chosen path, the stated source and the number of warnings. No real
// environment variable is read, because each row supplies its own values and the current directory
// is fixed at /cwd.
TEST(DataDir, ChoiceFollowsTheXdgRulesAndSaysWhy) {
    struct Case {
        const char* what;
        std::optional<std::string> xdg, home;
        std::string passwd;
        std::string path, from;
        size_t warnings;
    } cases[] = {
        {"option wins", "/x", "/h", "/p", "/opt", "--data-dir", 0},
        {"absolute XDG_DATA_HOME", "/x", "/h", "/p", "/x/busparking", "$XDG_DATA_HOME", 0},
        {"relative XDG_DATA_HOME is ignored", "rel/data", "/h", "/p", "/h/.local/share/busparking", "$HOME",
         1},
        {"empty XDG_DATA_HOME is unset", "", "/h", "/p", "/h/.local/share/busparking", "$HOME", 0},
        {"no HOME: the account's home", std::nullopt, std::nullopt, "/p", "/p/.local/share/busparking",
         "the home directory of the user account", 0},
        {"relative HOME is ignored too", "x", "h", "/p", "/p/.local/share/busparking", "user account", 2},
        {"nothing known: beside the current directory", std::nullopt, std::nullopt, "",
         "/cwd/busparking-data", "the current directory", 1},
    };
    for (const Case& c : cases) {
        DataDirEnv env{c.xdg, c.home, c.passwd, "/cwd"};
        // The option is passed only to the row whose text is exactly "option wins", so renaming
        // that row would change what it tests.
        DataDirChoice got = resolveDataDir(std::string(c.what) == "option wins" ? "/opt" : "", env);
        EXPECT_EQ(got.path, c.path) << c.what;
        // The source is matched as a part of the text, so "user account" is enough for the longer
        // wording.
        EXPECT_NE(got.from.find(c.from), std::string::npos) << c.what << ": " << got.from;
        EXPECT_EQ(got.warnings.size(), c.warnings) << c.what;
    }
}

}  // namespace
