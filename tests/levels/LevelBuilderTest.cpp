// The loader: a bad file builds nothing and reports one error naming the file and the
// field; a good one becomes the level object laid out as the level controller expects,
// with every collider tagged; the brake lesson's barrier really opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "core/Animator.h"
#include "game/levels/BarrierArm.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/LevelDescription.h"
#include "game/levels/LevelProp.h"
#include "physics/PhysicsFixture.h"

using namespace levels;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// BP_LEVEL_DIR comes from the build, so these tests read the real level files.
std::string levelPath(int n) {
    return LevelBuilder::pathFor(BP_LEVEL_DIR, n);
}

// Parses the file anew on each call, so a test may change its copy freely. A missing file makes
// the parse throw.
Json committed(int n) {
    std::ifstream in(levelPath(n));
    return Json::parse(in);
}

size_t levelRoots(bp::World& w) {
    size_t n = 0;
    // rfind with position 0 matches only at the start of the name, and the resulting bool is added
    // as 0 or 1.
    for (auto* r : w.roots()) n += r->name.rfind("Level_", 0) == 0;
    return n;
}

struct BadFile {
    // Also the test name, once each character that is not a letter or digit has become an
    // underscore.
    const char* what;
    const char* text;  // the whole file; null: take level 0 and break one field
    // JSON pointer to the field to break, used only when text is null. When text is null too, no
    // file is written.
    const char* pointer;
    // Parsed as JSON, so a string needs its own quotes: "\"here\"" is text while "500" is a
    // number.
    const char* value;  // null removes the field
    // Field path the error must name, without the leading slash. Empty when the file fails as a
    // whole.
    const char* field;
};

}  // namespace

class LoaderBadFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(LoaderBadFile, BuildsNothingAndNamesFileAndField) {
    const BadFile& c = GetParam();
    // The process id keeps test processes that run side by side out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("bp_levels_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "level_017.json";
    if (c.text) {
        std::ofstream(file) << c.text;
    } else if (c.pointer) {
        // Starts from a level that loads, so the one broken field is the only possible cause of
        // the error.
        Json j = committed(0);
        Json::json_pointer p(c.pointer);
        // A null value erases the last step of the pointer from its parent: for "/finish" that is
        // key "finish" in the root object.
        if (c.value)
            j[p] = Json::parse(c.value);
        else
            j[p.parent_pointer()].erase(p.back());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the loader opens it.
        std::ofstream(file) << j.dump(1);
    }  // neither: the file is missing

    bp::test::PhysicsFixture f;
    // Comes after the fixture and right before the load, so the single line expected below can
    // only come from the loader.
    bp::Log::get().clearRecent();
    LevelLoadResult r = LevelBuilder::load(f.w.world, file.string());
    // Removed before the checks, because a failing ASSERT leaves the function early.
    fs::remove_all(dir);

    EXPECT_FALSE(r) << c.what;
    EXPECT_EQ(r.level, nullptr);
    EXPECT_EQ(levelRoots(f.w.world), 0u) << c.what;
    EXPECT_EQ(r.error.file, file.string());
    EXPECT_EQ(r.error.field, c.field) << c.what << ": " << r.error.text();
    auto lines = bp::Log::get().peekRecent();
    // ASSERT, since the next lines index lines[0].
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    // An empty field would be found in any string, so that check would prove nothing.
    if (*c.field) {
        EXPECT_NE(lines[0].find(c.field), std::string::npos) << lines[0];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoaderBadFile,
    ::testing::Values(
        BadFile{"missing file", nullptr, nullptr, nullptr, ""},
        BadFile{"not JSON", "level: 17", nullptr, nullptr, ""},
        BadFile{"truncated", "{\"format\": 1, \"level\": 17, \"theme\": ", nullptr, nullptr, ""},
        BadFile{"wrong type", nullptr, "/obstacles/0/position", "\"here\"", "obstacles/0/position"},
        BadFile{"out of range", nullptr, "/finish/size/0", "500", "finish/size/0"},
        BadFile{"unknown shape", nullptr, "/obstacles/2/shape", "\"tetrahedron\"", "obstacles/2/shape"},
        BadFile{"no finish volume", nullptr, "/finish", nullptr, "finish"},
        BadFile{"route direction as text", nullptr, "/route/0/direction", "\"forward\"",
                "route/0/direction"}),
    [](const ::testing::TestParamInfo<BadFile>& p) {
        std::string n;
        // The cast matters: isalnum is undefined for negative values, which a plain char can hold.
        for (const char* c = p.param.what; *c; ++c)
            n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return n;
    });

TEST(LevelBuilder, LevelObjectFollowsTheTemplateLayout) {
    bp::test::PhysicsFixture f;
    // Level 3 has both a barrier and a tutorial trigger, so those holders have something in them
    // to check.
    LevelLoadResult r = LevelBuilder::load(f.w.world, levelPath(3));
    ASSERT_TRUE(r) << r.error.text();
    bp::GameObject& lv = *r.level;
    // The same file read as plain data. Counts and poses are compared with it, so editing the
    // level does not break the test.
    auto parsed = readLevelFile(levelPath(3));
    const LevelData& data = *parsed.level;

    // Order counts, as children are fetched by position through the LevelBuilder constants. Adding
    // a holder changes this list and those constants together.
    const char* names[] = {"StartPoint", "Barrier",  "AfterBrake",  "Obstacles",
                           "Finish",     "Triggers", "Decorations", "Ground"};
    // Must stop the test on a mismatch, or the loop could ask for a child that is not there.
    ASSERT_EQ(lv.childCount(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(lv.child(i)->name, names[i]) << i;

    // The root sits at the origin, so the marker's local pose is the bus's world pose.
    EXPECT_EQ(lv.transform().position(), bp::Vec3(0.f));
    bp::Transform& start = lv.child(LevelBuilder::StartPoint)->transform();
    EXPECT_EQ(start.localPosition,
              bp::Vec3(data.start.position.x, data.start.position.y, data.start.position.z));
    EXPECT_NEAR(start.localEulerAngles().y, data.start.yaw, 1e-3);

    bp::GameObject* arm = lv.child(LevelBuilder::BarrierChild)->child(0);
    ASSERT_NE(arm, nullptr);
    auto* anim = arm->getComponent<bp::Animator>();
    ASSERT_NE(anim, nullptr);
    // These parameter names are the whole interface for moving the arm; BarrierOpens drives it
    // through them.
    EXPECT_TRUE(anim->hasParameter("IsOpen"));
    EXPECT_TRUE(anim->hasParameter("IsClose"));
    EXPECT_FALSE(anim->GetBool("IsOpen"));

    EXPECT_EQ(lv.child(LevelBuilder::AfterBrake)->childCount(), data.afterBrake.size());
    EXPECT_EQ(lv.child(LevelBuilder::Obstacles)->childCount(), data.obstacles.size());
    for (auto* holder : {lv.child(LevelBuilder::Obstacles), lv.child(LevelBuilder::AfterBrake)}) {
        for (auto& o : holder->children()) {
            // What the bus can hit is solid and tagged "probe". The finish and the prompt are
            // triggers with tags of their own.
            EXPECT_EQ(o->tag, "probe") << o->name;
            auto* c = o->getComponent<bp::Collider>();
            ASSERT_NE(c, nullptr) << o->name;
            EXPECT_FALSE(c->isTrigger());
        }
    }
    bp::GameObject* finish = lv.child(LevelBuilder::Finish);
    EXPECT_EQ(finish->tag, "finish");
    ASSERT_NE(finish->getComponent<bp::Collider>(), nullptr);
    EXPECT_TRUE(finish->getComponent<bp::Collider>()->isTrigger());
    bp::GameObject* prompt = lv.child(LevelBuilder::Triggers)->child(0);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->tag, "BreakTrigger");
    EXPECT_TRUE(prompt->getComponent<bp::Collider>()->isTrigger());
    for (auto& d : lv.child(LevelBuilder::Decorations)->children()) {
        // Scenery has no collider, so it can neither block the bus nor set anything off.
        EXPECT_EQ(d->getComponent<bp::Collider>(), nullptr) << d->name;
        EXPECT_NE(d->getComponent<LevelProp>(), nullptr) << d->name;
    }
    EXPECT_NE(lv.child(LevelBuilder::Ground)->getComponent<bp::Collider>(), nullptr);
    // The ground is solid too, but must not carry the tag of an obstacle.
    EXPECT_NE(lv.child(LevelBuilder::Ground)->tag, "probe");
}

TEST(LevelBuilder, TutorialLevelsCarryTheirLessons) {
    bp::test::PhysicsFixture f;
    struct Case {
        int level;
        bool reverse;
        const char* prompt;  // tag of the tutorial trigger, or empty
        bool barrier;
    } cases[] = {{0, false, "", false},
                 {1, true, "", false},
                 {2, false, "SteerTrigger", false},
                 {3, false, "BreakTrigger", true},
                 {4, false, "", false}};
    // The levels pile up in one world, so each check goes through r.level and not through a search
    // of the scene.
    for (const Case& c : cases) {
        LevelLoadResult r = LevelBuilder::load(f.w.world, levelPath(c.level));
        ASSERT_TRUE(r) << r.error.text();
        auto* desc = r.level->getComponent<LevelDescription>();
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->isreveseCheck, c.reverse) << c.level;
        bp::GameObject* triggers = r.level->child(LevelBuilder::Triggers);
        // An empty prompt means that the Triggers holder exists but has no children.
        if (*c.prompt) {
            ASSERT_EQ(triggers->childCount(), 1u) << c.level;
            EXPECT_EQ(triggers->child(0)->tag, c.prompt);
        } else {
            EXPECT_EQ(triggers->childCount(), 0u) << c.level;
        }
        EXPECT_EQ(r.level->child(LevelBuilder::BarrierChild)->childCount() > 0, c.barrier) << c.level;
    }
}

// Looks along the road of level 3 at the arm's height; the arm crosses it at z = 22.
static bp::GameObject* armInTheWay(bp::test::PhysicsFixture& f) {
    bp::RaycastHit hit;
    // The ray covers z = 10 to 30, so the closed arm is met 12 units in. A hit on something else
    // returns null just like a miss, so null alone does not prove that the road is clear.
    if (!f.physics.raycast({0.f, 1.1f, 10.f}, {0.f, 0.f, 1.f}, 20.f, hit)) return nullptr;
    return hit.object && hit.object->name == "Arm" ? hit.object : nullptr;
}

// Loaded straight into the scene, and copied from a template as the level controller does.
class BarrierOpens : public ::testing::TestWithParam<bool> {};

TEST_P(BarrierOpens, WhenItsAnimatorSaysSoAndClosesAgain) {
    bp::test::PhysicsFixture f;
    const bool fromTemplate = GetParam();
    // The template flag is the only difference between the two runs; both must end with the same
    // working barrier.
    LevelLoadResult r = LevelBuilder::load(f.w.world, levelPath(3), nullptr, {.asTemplate = fromTemplate});
    ASSERT_TRUE(r);
    if (fromTemplate) {
        // Gives physics a chance to pick up the colliders, so the missing hit is not merely a
        // matter of timing.
        f.steps(2);
        ASSERT_EQ(armInTheWay(f), nullptr) << "a template must not collide";
        // From here on the test works on the copy, which shows that the animator and the arm's
        // script still belong together after copying.
        r.level = &f.w->instantiate(*r.level);
    }
    bp::Ref<bp::GameObject> arm(r.level->child(LevelBuilder::BarrierChild)->child(0));
    f.steps(2);
    ASSERT_NE(armInTheWay(f), nullptr) << "the closed arm should block the road";

    auto* anim = arm->getComponent<bp::Animator>();
    auto* ctl = arm->getComponent<BarrierArm>();
    // The two flags are set as an opposite pair, here and again for closing.
    anim->SetBool("IsOpen", true);
    anim->SetBool("IsClose", false);
    f.steps(10);  // 0.2 s: on its way up, not yet open
    EXPECT_GT(ctl->angle(), 0.f);
    EXPECT_FALSE(ctl->isOpen());
    // Steps for one full swing at 0.02 s each, plus 5 to cover the fraction lost in the cast. An
    // opening time of 1 s would give about 55 steps, on top of the 10 already run.
    f.steps(static_cast<int>(ctl->openSeconds / 0.02f) + 5);
    EXPECT_TRUE(ctl->isOpen());
    EXPECT_EQ(armInTheWay(f), nullptr) << "the open arm must let the bus through";

    anim->SetBool("IsOpen", false);
    anim->SetBool("IsClose", true);
    // Closing is given the same time as opening.
    f.steps(static_cast<int>(ctl->openSeconds / 0.02f) + 5);
    // The angle has to stop at zero and not swing past it, although more steps run than the swing
    // needs.
    EXPECT_FLOAT_EQ(ctl->angle(), 0.f);
    EXPECT_NE(armInTheWay(f), nullptr);
}

// Bool() runs the test with false and then true; the lambda replaces the bare 0 and 1 in the
// names.
INSTANTIATE_TEST_SUITE_P(LoadedAndCopied, BarrierOpens, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "FromTemplate" : "Loaded";
                         });
