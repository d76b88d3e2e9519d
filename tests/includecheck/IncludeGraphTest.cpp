// The include check against the committed layer rules, on small trees written here: a
// clean tree passes, and each kind of wrong edge is reported with its file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <unistd.h>

#include "tools/includecheck/IncludeGraph.h"

namespace fs = std::filesystem;
using namespace includecheck;

namespace {

// Reads the rules file the project itself uses, its path set at build time through BP_LAYER_RULES,
// so a change to the layers there can change what these tests expect. EXPECT is used since ASSERT
// cannot stand in a function that returns a value.
Rules committedRules() {
    std::ifstream in(BP_LAYER_RULES);
    std::stringstream text;
    text << in.rdbuf();
    Rules rules;
    std::string error;
    EXPECT_TRUE(parseRules(text.str(), rules, error)) << error;
    return rules;
}

// A few files of a pretend tree: the engine, a vehicle and a menu, each including what
// the layers allow.
const std::map<std::string, std::string> kCleanTree = {
    {"platform/core/World.h", "#pragma once\n#include <vector>\n"},
    {"platform/audio/AudioSource.h", "#pragma once\n#include \"core/World.h\"\n"},
    {"platform/audio/OpenAL.cpp", "#include <AL/al.h>\n#include \"audio/AudioSource.h\"\n"},
    {"game/state/SaveValues.h", "#pragma once\n#include \"core/World.h\"\n"},
    {"game/vehicle/Bus.h",
     "#pragma once\n#include \"audio/AudioSource.h\"\n#include \"game/state/SaveValues.h\"\n"},
    {"game/frontend/Menu.cpp", "#include \"game/vehicle/Bus.h\"\n#include \"Menu.h\"\n"},
    {"game/frontend/Menu.h", "#pragma once\n"},
    {"tests/audio/MixTest.cpp", "#include <AL/alc.h>\n#include \"game/frontend/Menu.h\"\n"},
};

// Gives each test its own copy of the clean tree on disk. The folder's name joins the process id
// and the test's name, so tests running side by side do not share files; it is emptied before use
// and removed afterwards.
class IncludeGraph : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("includecheck_" + std::to_string(::getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        for (const auto& [path, text] : kCleanTree) write(path, text);
    }
    void TearDown() override { fs::remove_all(root); }
    // Takes a path relative to the root, creates the folders it needs and replaces a file that is
    // already there.
    void write(const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        std::ofstream(root / path) << text;
    }
    fs::path root;
};

TEST_F(IncludeGraph, TheCleanTreePasses) {
    const Report r = check(root, committedRules());
    EXPECT_TRUE(r.violations.empty()) << format(r);
    EXPECT_EQ(r.files, int(kCleanTree.size()));
    // Proves that includes were really followed, since a check that read none would find no
    // violations either. The tree has eight quoted includes, seven of them from one folder to
    // another; Menu.cpp including its neighbour Menu.h is the eighth.
    EXPECT_GE(r.edges, 7);
}

TEST_F(IncludeGraph, EachWrongEdgeIsReportedWithItsFileAndLine) {
    struct Case {
        const char* what;
        const char* file;
        const char* text;
        // Counted from 1. The first case puts a harmless include above the wrong one, so its 2
        // shows that the line is found and not assumed.
        int line;
        // Only a part of the message, so the wording around it may change.
        const char* says;
    } cases[] = {
        {"upwards inside game", "game/state/Progress.cpp",
         "#include <string>\n#include \"game/frontend/Menu.h\"\n", 2,
         "game/state may not include game/frontend"},
        {"the engine reaching into the game", "platform/audio/Mixer.cpp", "#include \"game/vehicle/Bus.h\"\n",
         1, "platform/audio may not include game/vehicle"},
        {"the core reaching sideways", "platform/core/Log.cpp", "#include \"audio/AudioSource.h\"\n", 1,
         "platform/core may not include platform/audio"},
        {"the package reaching into the game", "pkg/ads/Ads.cpp", "#include \"game/state/SaveValues.h\"\n", 1,
         "pkg/ads may not include game/state"},
        {"a relative path climbing out", "game/vehicle/Horn.cpp", "#include \"../frontend/Menu.h\"\n", 1,
         "game/vehicle may not include game/frontend"},
        {"an outside header in the game", "game/vehicle/Engine.cpp", "#include <AL/al.h>\n", 1,
         "<AL/al.h> is an outside library's header, kept inside platform/audio"},
        {"an outside header in the wrong platform folder", "platform/physics/Body.cpp", "#include <SDL.h>\n",
         1, "kept inside platform/render platform/input"},
        {"Bullet outside physics", "scenes/Lot.cpp", "#include <btBulletDynamicsCommon.h>\n", 1,
         "kept inside platform/physics"},
        {"a test reaching another backend's library", "tests/vehicle/BusTest.cpp", "#include <sqlite3.h>\n",
         1, "kept inside platform/prefs"},
        {"a folder with no rule", "game/garage/Lift.cpp", "#include \"game/state/SaveValues.h\"\n", 1,
         "no layer rule names game/garage"},
    };
    const Rules rules = committedRules();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file is added to a tree that passes by itself, so the single violation expected
        // below must come from it. In the relative case, "../frontend/Menu.h" seen from
        // game/vehicle leads to game/frontend, and the rule applies to that folder rather than to
        // the text of the path.
        write(c.file, c.text);
        const Report r = check(root, rules);
        ASSERT_EQ(r.violations.size(), 1u) << format(r);
        EXPECT_EQ(r.violations[0].file, c.file);
        EXPECT_EQ(r.violations[0].line, c.line);
        EXPECT_NE(r.violations[0].message.find(c.says), std::string::npos) << r.violations[0].message;
        // Without this the next case would find two violations. If an ASSERT leaves the loop
        // early, TearDown removes the file with the rest.
        fs::remove(root / c.file);
    }
}

TEST(IncludeRules, MalformedLinesAreRefusedWithTheirNumber) {
    Rules rules;
    std::string error;
    EXPECT_FALSE(parseRules("game/state pkg/*\ngame/vehicle\n", rules, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    // The comment line is skipped but still counted, so the number matches what an editor shows.
    // "outside SDL" lacks the folder that the header is kept to.
    EXPECT_FALSE(parseRules("# owners\noutside SDL\n", rules, error));
    EXPECT_NE(error.find("line 2"), std::string::npos) << error;
}

TEST(IncludeRules, TheMostSpecificRuleWins) {
    Rules rules;
    std::string error;
    ASSERT_TRUE(parseRules("platform/core -\nplatform/* platform/*\n", rules, error)) << error;
    // A plain TEST without the fixture, so it builds and removes its own folder and holds only the
    // files written here.
    const fs::path root = fs::temp_directory_path() / ("includecheck_specific_" + std::to_string(::getpid()));
    fs::remove_all(root);
    for (const char* f : {"platform/core/A.h", "platform/render/B.h"}) {
        fs::create_directories((root / f).parent_path());
        std::ofstream(root / f) << "#pragma once\n";
    }
    std::ofstream(root / "platform/render/C.cpp") << "#include \"core/A.h\"\n";  // allowed by platform/*
    std::ofstream(root / "platform/core/D.cpp") << "#include \"render/B.h\"\n";  // not by platform/core
    const Report r = check(root, rules);
    ASSERT_EQ(r.violations.size(), 1u) << format(r);
    EXPECT_EQ(r.violations[0].file, "platform/core/D.cpp");
    fs::remove_all(root);
}

}  // namespace
