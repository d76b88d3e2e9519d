// The level file format: every kind of bad input is refused with the file and the
// field named, a parsed level writes back to text that reads back equal, and the
// committed files are in the canonical layout the writer produces.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "game/levels/LevelFile.h"

using namespace levels;
using Json = nlohmann::json;

namespace {

// A small level using every part of the format.
const char* kFixture = R"({
  "format": 1, "level": 3, "name": "fixture", "theme": "city_day", "isreveseCheck": true,
  "ground": {"size": [40, 60], "center": [1, 20]},
  "start": {"position": [0, 0, 0], "yaw": 180},
  "finish": {"position": [0, 0, 30], "yaw": 0, "size": [3.5, 3, 1.2]},
  "obstacles": [
    {"shape": "cone", "position": [-3.3, 0, 5], "yaw": 0},
    {"shape": "wall", "position": [0, 0, 32], "yaw": 0, "size": [8, 1.2, 0.3]}
  ],
  "triggers": [{"tag": "BreakTrigger", "position": [0, 0, 10], "yaw": 0, "size": [6, 3, 2]}],
  "barrier": {"position": [3.9, 0, 15], "yaw": 180, "armLength": 7.6},
  "afterBrake": [{"shape": "car", "position": [3.7, 0, 28], "yaw": 0}],
  "decorations": [{"kind": "tree", "position": [9, 0, 4], "yaw": 30}],
  "route": [
    {"position": [0, 3], "direction": -1, "speed": 1.5},
    {"position": [0, 27], "direction": -1, "speed": 1.5}
  ]
})";

// Reads the bytes unchanged, since the committed files are compared with the writer's text byte
// for byte. A file that cannot be opened gives an empty string, which parseLevel then refuses as
// not valid JSON.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// The fixture leaves out the cone's size and the barrier's openAngle on purpose, so both must come
// from the defaults, while armLength is given and must survive as 7.6.
TEST(LevelFile, FixtureReadsWithDefaultsFilledIn) {
    auto r = parseLevel(kFixture, "fixture.json");
    ASSERT_TRUE(r) << r.error.text();
    const LevelData& l = *r.level;
    EXPECT_TRUE(l.isreveseCheck);
    EXPECT_EQ(l.obstacles[0].size, defaultSize(Shape::Cone));
    EXPECT_TRUE(l.hasBarrier);
    EXPECT_FLOAT_EQ(l.barrier.armLength, 7.6f);
    // Compared with a default-constructed Barrier rather than a number, so changing the default
    // does not break this test.
    EXPECT_FLOAT_EQ(l.barrier.openAngle, Barrier{}.openAngle);
    EXPECT_EQ(l.route[0].direction, -1);
    EXPECT_EQ(l.afterBrake.size(), 1u);
}

// Each case edits the fixture at a JSON pointer (or replaces the whole text) and
// names the field the error must point at and a word the message must contain.
struct BadCase {
    // Also becomes the test's name, so two cases must still differ once punctuation and spaces
    // have turned into underscores.
    const char* what;
    const char* pointer;  // null: use `text` as the whole file
    // May be null only when pointer is set: without a pointer this is assigned straight to a
    // std::string.
    const char* value;    // JSON text to put there; null removes the field
    // Written like the pointer but without the leading slash; empty when the error concerns the
    // text as a whole.
    const char* field;
    const char* message;
};

class LevelFileBad : public ::testing::TestWithParam<BadCase> {};

// Builds one bad text, parses it and checks the parts of the error separately: the file, the exact
// field path, a piece of the message, and the file name at the front of the combined text.
TEST_P(LevelFileBad, RefusedNamingFileAndField) {
    const BadCase& c = GetParam();
    std::string text;
    if (!c.pointer) {
        // Broken syntax, a repeated key or 1e999 cannot be made by editing a parsed Json, so these
        // cases supply their text raw.
        text = c.value;
    } else {
        // Parsed afresh for every case, so one case's edit cannot leak into the next.
        Json j = Json::parse(kFixture);
        Json::json_pointer p(c.pointer);
        // Assigning through the pointer also creates a missing member, which is how
        // "/obstacles/0/posiiton" and "/barrier/openAngle" get in. Removal goes through the
        // parent: "/finish/size" erases "size" from the object at "/finish". Erasing by key throws
        // on an array, so a null value must name an object member.
        if (c.value)
            j[p] = Json::parse(c.value);
        else
            j[p.parent_pointer()].erase(p.back());
        text = j.dump();
    }
    // The name carries no level number, so the check of number against file name cannot get in
    // before the error under test.
    auto r = parseLevel(text, "level_bad.json");
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error.file, "level_bad.json");
    EXPECT_EQ(r.error.field, c.field) << c.what << ": " << r.error.text();
    EXPECT_NE(r.error.message.find(c.message), std::string::npos) << c.what << ": " << r.error.text();
    // rfind starting at position 0 can match only there, so this means "begins with the file
    // name".
    EXPECT_EQ(r.error.text().rfind("level_bad.json", 0), 0u);
}

// The pointer usually equals the expected field: "/start/position/2" set to 5000 gives [0, 0,
// 5000] and must be reported as start/position/2. They part where the fault is known only higher
// up, as with the one-point route, or where raw text is used.
INSTANTIATE_TEST_SUITE_P(
    Table, LevelFileBad,
    ::testing::Values(
        BadCase{"not JSON", nullptr, "{\"format\": 1,", "", "not valid JSON"},
        BadCase{"empty file", nullptr, "", "", "not valid JSON"},
        BadCase{"top level is an array", nullptr, "[1, 2]", "", "expected an object"},
        BadCase{"nested too deep", nullptr, "[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]", "", "nested deeper"},
        BadCase{"newer format", "/format", "2", "format", "unsupported format version 2"},
        BadCase{"format as text", "/format", "\"1\"", "format", "expected an integer"},
        BadCase{"level out of range", "/level", "120", "level", "out of range"},
        BadCase{"level negative", "/level", "-1", "level", "out of range"},
        BadCase{"unknown theme", "/theme", "\"beach\"", "theme", "unknown theme"},
        BadCase{"reverse flag as number", "/isreveseCheck", "1", "isreveseCheck", "expected true or false"},
        BadCase{"no finish volume", "/finish", nullptr, "finish", "every level needs a finish volume"},
        BadCase{"finish without size", "/finish/size", nullptr, "finish/size", "missing"},
        BadCase{"finish size too small", "/finish/size/1", "0.01", "finish/size/1", "out of range"},
        BadCase{"no start", "/start", nullptr, "start", "missing"},
        BadCase{"start position too short", "/start/position", "[0, 0]", "start/position",
                "expected 3 numbers"},
        BadCase{"start far away", "/start/position/2", "5000", "start/position/2", "out of range"},
        BadCase{"yaw as text", "/start/yaw", "\"north\"", "start/yaw", "expected a number"},
        BadCase{"unknown shape", "/obstacles/1/shape", "\"pyramid\"", "obstacles/1/shape",
                "unknown shape \"pyramid\""},
        BadCase{"wall without size", "/obstacles/1/size", nullptr, "obstacles/1/size", "no default size"},
        BadCase{"negative size", "/obstacles/1/size/0", "-2", "obstacles/1/size/0", "out of range"},
        BadCase{"misspelt field", "/obstacles/0/posiiton", "[0, 0, 0]", "obstacles/0/posiiton",
                "unknown field"},
        BadCase{"obstacles not a list", "/obstacles", "{}", "obstacles", "expected an array"},
        BadCase{"unknown trigger tag", "/triggers/0/tag", "\"JumpTrigger\"", "triggers/0/tag",
                "unknown trigger tag"},
        BadCase{"barrier opens too far", "/barrier/openAngle", "120", "barrier/openAngle", "out of range"},
        BadCase{"decoration kind with spaces", "/decorations/0/kind", "\"big tree\"", "decorations/0/kind",
                "only a-z"},
        BadCase{"no route", "/route", nullptr, "route", "the reference route"},
        BadCase{"one-point route", "/route", "[{\"position\": [0, 3], \"direction\": 1, \"speed\": 1}]",
                "route", "fewer than 2"},
        BadCase{"direction zero", "/route/1/direction", "0", "route/1/direction", "found 0"},
        BadCase{"speed too high", "/route/1/speed", "40", "route/1/speed", "out of range"},
        BadCase{"repeated waypoint", "/route/1/position", "[0, 3]", "route/1/position", "same point"},
        BadCase{"number too large for a double", nullptr, "{\"format\": 1, \"level\": 1e999}", "",
                "number overflow"},
        BadCase{"key given twice", nullptr, "{\"format\": 1, \"level\": 3, \"level\": 4}", "level",
                "the key \"level\" appears twice"},
        BadCase{
            "key given twice deep inside", nullptr,
            "{\"format\": 1, \"obstacles\": [{\"shape\": \"cone\"}, [], {\"shape\": \"cone\", \"yaw\": 0, "
            "\"shape\": \"box\"}]}",
            "obstacles/2/shape", "appears twice"}),
    [](const ::testing::TestParamInfo<BadCase>& p) {
        std::string n;
        // Test names may hold only letters, digits and underscores, so "one-point route" becomes
        // one_point_route. The cast is needed because isalnum is undefined for negative char
        // values.
        for (const char* c = p.param.what; *c; ++c)
            n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return n;
    });

// docs/levels.md: the level number inside a file must be the one its name gives.
TEST(LevelFile, LevelNumberMustMatchTheFileName) {
    // The fixture always says level 3, so the name alone decides the outcome. level_000.json is
    // listed because zero is a real level number and must be compared, not taken for "no number".
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {
        {"assets/levels/level_003.json", true},
        {"level_003.json", true},
        {"assets/levels/level_007.json", false},
        {"level_000.json", false},
        {"fixture.json", true},  // no number in the name, nothing to compare
        {"level_3.json", true},  // not the level files' naming
        {"level_003.json.bak", true},
    };
    for (const Case& c : cases) {
        auto r = parseLevel(kFixture, c.name);
        EXPECT_EQ(bool(r), c.ok) << c.name << ": " << r.error.text();
        if (!c.ok) {
            EXPECT_EQ(r.error.field, "level") << c.name;
            // The text stops before the file's own number so that it fits both failing names, 7
            // and 0.
            EXPECT_NE(r.error.message.find("level 3 in the file of level"), std::string::npos)
                << r.error.text();
        }
    }
}

// A FIFO would block the open (and then the read) for ever; devices and directories are
// no level files either.
TEST(LevelFile, OnlyRegularFilesAreRead) {
    // The process id keeps test runs going on at the same time apart, as mkfifo fails when the
    // path already exists.
    const std::string fifo = ::testing::TempDir() + "level_fifo_" + std::to_string(::getpid()) + ".json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Nobody writes to the FIFO and /dev/zero never ends, so a reader that skipped the file type
    // check would hang here instead of failing an expectation.
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/tmp")}) {
        auto r = readLevelFile(path);
        ASSERT_FALSE(r) << path;
        EXPECT_EQ(r.error.file, path);
        EXPECT_NE(r.error.message.find("not a regular file"), std::string::npos) << r.error.text();
    }
    ::unlink(fifo.c_str());
}

TEST(LevelFile, MissingFileNamesThePath) {
    auto r = readLevelFile("/nonexistent/level_042.json");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error.file, "/nonexistent/level_042.json");
    EXPECT_NE(r.error.message.find("cannot open"), std::string::npos);
}

// Goes from fixture to level, to text, and back to level. Comparing the levels shows that nothing
// was lost on the way; comparing the texts shows that the layout has settled after one write.
TEST(LevelFile, WriteThenReadGivesTheSameLevel) {
    auto r = parseLevel(kFixture, "fixture.json");
    ASSERT_TRUE(r);
    std::string text = writeLevel(*r.level);
    auto again = parseLevel(text, "rewritten.json");
    ASSERT_TRUE(again) << again.error.text();
    EXPECT_EQ(*again.level, *r.level);
    // Canonical: writing the re-read level gives the same text.
    EXPECT_EQ(writeLevel(*again.level), text);
}

TEST(LevelFile, ValuesKeepTheirTenthOfAMillimetre) {
    Json j = Json::parse(kFixture);
    // The first value rounds up to 1.2346. The second lies just under the halfway point, so it
    // rounds to -7.0000, but the nearest float is about -7.00005007, which would round to -7.0001.
    // The rounding therefore has to happen on the double, before it is narrowed to float.
    j["obstacles"][0]["position"] = {1.23456789, 0, -7.00004999};
    auto r = parseLevel(j.dump(), "f.json");
    ASSERT_TRUE(r);
    auto again = parseLevel(writeLevel(*r.level), "g.json");
    ASSERT_TRUE(again);
    EXPECT_FLOAT_EQ(again.level->obstacles[0].pose.position.x, 1.2346f);
    EXPECT_FLOAT_EQ(again.level->obstacles[0].pose.position.z, -7.0f);
    // The first level has to be rounded already when it is read: if only the writer rounded, r
    // would still hold 1.2345679 against 1.2346 here.
    EXPECT_EQ(*again.level, *r.level);
}

TEST(LevelFile, CommittedLevelsAreCanonicalAndNumberedByName) {
    // Levels are numbered from 0, so the last file is kLevelCount - 1. A missing or unreadable one
    // stops the loop at the ASSERT, and the files after it are not looked at.
    for (int n = 0; n < kLevelCount; ++n) {
        std::string path = std::string(BP_LEVEL_DIR) + "/" + levelFileName(n);
        std::string text = readAll(path);
        auto r = parseLevel(text, path);
        ASSERT_TRUE(r) << r.error.text();
        EXPECT_EQ(r.level->level, n) << path;
        // Compares whole texts, so a hand edit that changes only spacing, field order or number of
        // decimals fails although the level itself reads correctly.
        EXPECT_EQ(writeLevel(*r.level), text)
            << path << " is not in the writer's layout (run levelgen --tidy)";
    }
}
