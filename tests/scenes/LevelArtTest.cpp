// The level art: obstacles drawn where their colliders are, sizes defaulted, lamps lit
// on the dark themes, obstacles warm against a cool bay, meshes shared, and unknown
// kinds still drawn and reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TestWorld.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "game/art/LevelArt.h"
#include "game/art/PropKinds.h"
#include "game/levels/LevelData.h"
#include "render/MeshRenderer.h"

namespace bp::test {
namespace {

using art::LevelArt;
using art::Theme;

// Bounds of the parts that cast shadows (the solid body, not glows or light pools).
struct Box {
    Vec3 lo{1e9f}, hi{-1e9f};
    Vec3 size() const { return hi - lo; }
};
Box solidBounds(const art::ArtModel& m) {
    Box b;
    for (const art::ArtPart& p : m.parts) {
        if (!p.castShadows) continue;
        b.lo = glm::min(b.lo, p.mesh->boundsMin);
        b.hi = glm::max(b.hi, p.mesh->boundsMax);
    }
    return b;
}

Vec3 meanColor(const art::ArtModel& m) {
    Vec3 sum(0.f);
    size_t n = 0;
    for (const art::ArtPart& p : m.parts) {
        if (!p.castShadows) continue;
        for (const MeshVertex& v : p.mesh->vertices) {
            sum += Vec3(float(v.color & 0xFF), float((v.color >> 8) & 0xFF), float((v.color >> 16) & 0xFF)) /
                   255.f;
            ++n;
        }
    }
    return n ? sum / float(n) : sum;
}

// What is drawn is what the bus can hit: the body of every obstacle fills its size
// (the collider's box or cylinder), on the ground, centred on its origin.
TEST(LevelArt, ObstaclesFillTheirColliders) {
    struct Case {
        const char* kind;
        Vec3 size;
        bool checkDepth;  // barriers' feet reach past the plank
    } cases[] = {
        {"cone", {0.5f, 0.75f, 0.5f}, true},   {"bollard", {0.25f, 1.f, 0.25f}, true},
        {"cylinder", {0.6f, 1.f, 0.6f}, true}, {"cylinder", {0.9f, 3.f, 0.9f}, true},
        {"barrier", {2.f, 1.f, 0.5f}, false},  {"barrier", {3.5f, 1.2f, 0.5f}, false},
        {"car", {1.9f, 1.5f, 4.5f}, true},     {"box", {1.f, 1.f, 1.f}, true},
        {"box", {2.f, 1.2f, 1.2f}, true},      {"box", {2.4f, 2.6f, 6.f}, true},
        {"box", {6.f, 2.6f, 2.4f}, true},      {"wall", {9.5f, 1.2f, 0.3f}, true},
        {"wall", {0.3f, 1.2f, 3.f}, true},     {"kerb", {4.f, 0.16f, 0.3f}, true},
        {"kerb", {0.3f, 0.2f, 3.f}, true},
    };
    LevelArt art(Theme::CityDay);
    for (const Case& c : cases) {
        for (unsigned variant : {0u, 1u, 2u}) {
            Box b = solidBounds(art.model(c.kind, c.size, variant));
            std::string what =
                std::string(c.kind) + " " + std::to_string(c.size.x) + "x" + std::to_string(c.size.z);
            const float tol = 0.08f;
            EXPECT_NEAR(b.size().x, c.size.x, std::max(tol, c.size.x * 0.05f)) << what;
            EXPECT_NEAR(b.size().y, c.size.y, std::max(tol, c.size.y * 0.05f)) << what;
            if (c.checkDepth) {
                EXPECT_NEAR(b.size().z, c.size.z, std::max(tol, c.size.z * 0.05f)) << what;
            }
            EXPECT_NEAR(b.lo.y, 0.f, 0.02f) << what;
            EXPECT_NEAR(b.lo.x + b.hi.x, 0.f, 0.1f) << what;
            EXPECT_NEAR(b.lo.z + b.hi.z, 0.f, 0.1f) << what;
        }
    }
}

// A size left at 0 takes the kind's own; scenery given a size keeps its footprint.
TEST(LevelArt, SizesDefaultPerAxis) {
    LevelArt art(Theme::PortNight);
    Box cone = solidBounds(art.model("cone"));
    EXPECT_NEAR(cone.size().x, 0.5f, 0.03f);
    EXPECT_NEAR(cone.size().y, 0.75f, 0.03f);
    Box tall = solidBounds(art.model("bollard", {0.f, 1.4f, 0.f}));
    EXPECT_NEAR(tall.size().x, 0.25f, 0.03f);
    EXPECT_NEAR(tall.size().y, 1.4f, 0.03f);
    Box stack = solidBounds(art.model("container_stack", {2.4f, 5.2f, 6.1f}));
    EXPECT_NEAR(stack.size().x, 2.4f, 0.1f);
    EXPECT_NEAR(stack.size().y, 5.2f, 0.1f);
    EXPECT_NEAR(stack.size().z, 6.1f, 0.4f);  // the tiers sit a little out of line
    Box tower = solidBounds(art.model("office_tower", {14.f, 32.f, 14.f}));
    EXPECT_NEAR(tower.size().x, 14.f, 0.5f);
    EXPECT_GE(tower.size().y, 32.f);
}

// Evening and night light the lamps (a strong glow and a pool of light on the ground);
// by day they stay dark.
TEST(LevelArt, DarkThemesLightTheLamps) {
    auto glowAndPool = [](const art::ArtModel& m) {
        float glow = 0.f;
        bool pool = false;
        for (const art::ArtPart& p : m.parts) {
            if (p.material.emissive.r + p.material.emissive.g + p.material.emissive.b > 0.f)
                glow = std::max(glow, p.material.emissiveStrength);
            pool |= p.material.blend == BlendMode::Additive;
        }
        return std::pair{glow, pool};
    };
    LevelArt day(Theme::CityDay), evening(Theme::BusinessEvening), night(Theme::PortNight);
    for (const char* kind : {"lamp_post", "street_lamp", "floodlight", "bollard_light"}) {
        auto [dayGlow, dayPool] = glowAndPool(day.model(kind));
        EXPECT_LT(dayGlow, 0.5f) << kind;
        EXPECT_FALSE(dayPool) << kind;
        for (LevelArt* dark : {&evening, &night}) {
            auto [glow, pool] = glowAndPool(dark->model(kind));
            EXPECT_GE(glow, 1.f) << kind;
            EXPECT_TRUE(pool) << kind;
        }
    }
}

// Obstacles read as obstacles: warm bodies (more red than blue), while the bay glows cyan.
TEST(LevelArt, ObstaclesAreWarmAndTheBayIsCool) {
    struct Case {
        const char* kind;
        Vec3 size;
    } cases[] = {{"cone", {}},
                 {"barrier", {}},
                 {"bollard", {}},
                 {"cylinder", {}},
                 {"cylinder", {0.8f, 3.f, 0.8f}},
                 {"box", {1.f, 1.f, 1.f}},
                 {"box", {2.f, 1.f, 1.f}},
                 {"box", {2.4f, 2.6f, 6.f}},
                 {"wall", {6.f, 1.2f, 0.3f}},
                 {"barrier_arm", {}},
                 {"barrier_post", {}}};
    for (Theme theme : {Theme::CityDay, Theme::BusinessEvening, Theme::PortNight}) {
        LevelArt art(theme);
        for (const Case& c : cases)
            for (unsigned v = 0; v < 5; ++v) {
                Vec3 mean = meanColor(art.model(c.kind, c.size, v));
                EXPECT_GT(mean.r, mean.b + 0.05f) << c.kind << " variant " << v;
            }
    }
    TestWorld w;
    GameObject& bay = w->createObject("Bay");
    LevelArt(Theme::CityDay).dressBay(bay, {3.6f, 13.f});
    bool cyan = false;
    for (MeshRenderer* r : bay.getComponents<MeshRenderer>())
        cyan |= r->material.emissive.b > 0.8f && r->material.emissive.r < 0.3f &&
                r->material.emissiveStrength > 0.3f;
    EXPECT_TRUE(cyan);
}

// A level's many copies of a piece share meshes: one model per kind, size and variant,
// variants wrapping at the kind's own count.
TEST(LevelArt, CopiesShareTheirMeshes) {
    LevelArt art(Theme::PortNight);
    TestWorld w;
    std::vector<GameObject*> drums;
    for (unsigned i = 0; i < 40; ++i) {
        drums.push_back(&w->createObject("drum"));
        EXPECT_TRUE(art.dress(*drums.back(), "cylinder", {0.6f, 1.f, 0.6f}, i));
    }
    EXPECT_EQ(art.cachedModels(), 4u);
    auto mesh = [](GameObject* o) { return o->getComponent<MeshRenderer>()->mesh.get(); };
    EXPECT_EQ(mesh(drums[0]), mesh(drums[4]));
    EXPECT_NE(mesh(drums[0]), mesh(drums[1]));
    EXPECT_NE(art.model("car", {}, 0).parts[0].mesh, art.model("car", {}, 1).parts[0].mesh);
    EXPECT_NE(art.model("cylinder", {0.6f, 1.2f, 0.6f}).parts[0].mesh.get(), mesh(drums[0]));
}

// A kind the art does not know is still drawn (a plain block of its size) and named in
// one warning, however many pieces use it.
TEST(LevelArt, UnknownKindIsDrawnAndReportedOnce) {
    TestWorld w;
    Log::get().clearRecent();
    LevelArt art(Theme::CityDay);
    for (int i = 0; i < 3; ++i) {
        GameObject& o = w->createObject("statue_" + std::to_string(i));
        EXPECT_FALSE(art.dress(o, "statue", {1.f, 3.f, 1.f}));
        auto* r = o.getComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        EXPECT_NEAR(r->mesh->boundsMax.y, 3.f, 0.01f);
    }
    int warnings = 0;
    for (const std::string& line : Log::get().peekRecent())
        warnings += line.starts_with("warning: ") && line.find("'statue'") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(art::hasLevelArt("statue"));
    for (const std::string& kind : art::levelArtKinds()) EXPECT_TRUE(art::hasLevelArt(kind)) << kind;
}

// One table of kinds: every kind in it has a model, and every shape a level file can
// name is in it, with the default size the parser gives it.
TEST(LevelArt, EveryKindHasAModelAndEveryShapeAKind) {
    for (const art::PropKind& k : art::propKinds()) EXPECT_TRUE(art::hasLevelArt(k.name)) << k.name;
    EXPECT_EQ(art::levelArtKinds().size(), art::propKinds().size());
    for (size_t i = 0; i < levels::kShapeNames.size(); ++i) {
        const std::string_view name = levels::kShapeNames[i];
        const art::PropKind* k = art::findPropKind(name);
        ASSERT_NE(k, nullptr) << name;
        const levels::Shape shape = levels::Shape(i);
        EXPECT_EQ(levels::defaultSize(shape), (levels::Float3{k->width, k->height, k->length})) << name;
        EXPECT_EQ(art::levelArtDefaultSize(name), Vec3(k->width, k->height, k->length)) << name;
    }
}

}  // namespace
}  // namespace bp::test
