// The render components and services that need no GPU: confetti, the null renderer's
// culling and counters, painters and screenshots, camera projection, themes, the bus
// dressing and the glow pulse.
#include <gtest/gtest.h>

#include <algorithm>

#include "TestWorld.h"
#include "game/art/ArtLot.h"
#include "render/Camera.h"
#include "render/ConfettiEmitter.h"
#include "render/DirectionalLight.h"
#include "render/GlowPulse.h"
#include "render/MeshRenderer.h"
#include "render/NullRenderer.h"

namespace bp::test {
namespace {

TEST(Confetti, BurstRisesFallsSettlesAndExpires) {
    TestWorld w;
    GameObject& o = w->createObject("Fx");
    o.transform().localPosition = {0, 1.f, 0};
    o.setActive(false);
    auto& c = o.addComponent<ConfettiEmitter>();
    c.count = 50;
    c.life = 2.f;
    EXPECT_TRUE(c.particles().empty());
    o.setActive(true);  // the level-complete object is switched on
    ASSERT_EQ(c.particles().size(), 50u);
    w.step(0.3f);
    float top = 0;
    for (const Particle& p : c.particles()) top = std::max(top, p.position.y);
    EXPECT_GT(top, 2.f);
    // A paused game holds the pieces where they are.
    std::vector<Vec3> before;
    for (const Particle& p : c.particles()) before.push_back(p.position);
    w->time().timeScale = 0.f;
    w.step(0.5f);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(c.particles()[i].position, before[i]);
    w->time().timeScale = 1.f;
    w.step(1.2f);
    for (const Particle& p : c.particles()) EXPECT_GE(p.position.y, c.groundY);
    w.step(1.f);
    EXPECT_TRUE(c.particles().empty());
    c.Burst();  // by hand, as the bay trigger does
    EXPECT_EQ(c.particles().size(), 50u);
}

TEST(Confetti, SameSeedSameBurst) {
    TestWorld w;
    auto make = [&](uint32_t seed) {
        World::BuildScope scope(w.world);  // fields filled before the object wakes
        auto& c = w->createObject("Fx").addComponent<ConfettiEmitter>();
        c.burstOnEnable = false;
        c.seed = seed;
        c.count = 20;
        c.Burst();
        c.simulate(0.5f);
        std::vector<Vec3> out;
        for (const Particle& p : c.particles()) out.push_back(p.position);
        return out;
    };
    EXPECT_EQ(make(7), make(7));
    EXPECT_NE(make(7), make(8));
}

struct NullFixture {
    TestWorld w;
    std::unique_ptr<RenderSystem> r = createNullRenderer({800, 600});
    NullFixture() { r->install(w.world); }
    ~NullFixture() { r->uninstall(w.world); }
};

TEST(NullRenderer, CullsWhatNoCameraSeesAndCounts) {
    NullFixture fx;
    MeshBuilder b;
    b.box({0, 0, 0}, {1, 1, 1});
    MeshPtr box = b.build("box");
    struct Case {
        Vec3 at;
        bool visible;
    };
    const Case cases[] = {{{0, 0, 10}, true},
                          {{0, 0, -10}, false},
                          {{60, 0, 10}, false},
                          {{0, 0, 2000}, false},
                          {{3, 2, 20}, true}};
    for (const Case& c : cases) {
        GameObject& o = fx.w->createObject("Box");
        o.transform().localPosition = c.at;
        o.addComponent<MeshRenderer>().mesh = box;
    }
    GameObject& camObj = fx.w->createObject("Camera");
    camObj.addComponent<Camera>();  // at the origin, looking along +Z
    fx.w.frames(1);
    const RenderStats& s = fx.r->stats();
    EXPECT_EQ(s.cameras, 1);
    EXPECT_EQ(s.objectsDrawn, 2);
    EXPECT_EQ(s.objectsCulled, 3);
    EXPECT_EQ(s.triangles, long(2 * box->triangleCount()));
    // A switched-off renderer or object is not drawn at all.
    fx.w->find("Box")->setActive(false);
    fx.w.frames(1);
    EXPECT_EQ(fx.r->stats().objectsDrawn, 1);
}

TEST(RenderSystem, PaintersRunInOrderOnAFreshListAndShotsNeedAPicture) {
    NullFixture fx;
    std::vector<int> order;
    int listSizeSeen = -1;
    int late = fx.r->addPainter([&](Draw2D&, Vec2) { order.push_back(2); }, 10);
    fx.r->addPainter([&](Draw2D& d, Vec2 size) {
        order.push_back(1);
        listSizeSeen = int(d.vertices().size());
        d.rect({0, 0, size.x, size.y}, Color(1.f));
    });
    fx.w.frames(2);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(listSizeSeen, 0);  // last frame's drawing was cleared
    fx.r->removePainter(late);
    order.clear();
    fx.w.frames(1);
    EXPECT_EQ(order, (std::vector<int>{1}));

    fx.r->requestScreenshot("never.png");
    EXPECT_FALSE(fx.r->screenshotPending());
    fx.w.frames(1);
    EXPECT_EQ(fx.r->screenshotsWritten(), 0);

    fx.r->setQualityLevel(42);
    EXPECT_EQ(fx.r->qualityLevel(), 5);
    fx.r->setTextureLimit(-3);
    EXPECT_EQ(fx.r->textureLimit(), 0);
    for (int level = 1; level <= 5; ++level)
        EXPECT_GE(qualityForLevel(level).shadowMapSize, qualityForLevel(level - 1).shadowMapSize) << level;
    EXPECT_FALSE(qualityForLevel(-1).shadows);
}

// World +X must come out on the right of the screen for a camera looking along +Z, and
// a pixel's ray must pass back through the point that projected onto it.
TEST(Camera, ProjectsWithoutMirroringAndRaysInvertIt) {
    TestWorld w;
    GameObject& o = w->createObject("Camera");
    o.transform().localPosition = {1, 2, -3};
    o.transform().setLocalEulerAngles({10.f, 20.f, 0.f});
    Camera& cam = o.addComponent<Camera>();
    const Vec2 screen(1280, 720);
    Vec3 ahead = o.transform().position() + o.transform().forward() * 10.f;
    Vec3 c = cam.worldToScreen(ahead, screen);
    EXPECT_NEAR(c.x, 640.f, 0.5f);
    EXPECT_NEAR(c.y, 360.f, 0.5f);
    EXPECT_GT(cam.worldToScreen(ahead + o.transform().right(), screen).x, 660.f);
    EXPECT_GT(cam.worldToScreen(ahead + o.transform().up(), screen).y, 380.f);
    EXPECT_LT(cam.worldToScreen(o.transform().position() - o.transform().forward(), screen).z, 0.f);

    for (Vec3 p : {Vec3(4, 1, 12), Vec3(-3, 5, 30), Vec3(1, 2, 2)}) {
        Vec3 s = cam.worldToScreen(p, screen);
        Vec3 origin, dir;
        cam.screenRay(Vec2(s), screen, origin, dir);
        Vec3 toP = p - origin;
        EXPECT_LT(glm::length(toP - dir * glm::dot(toP, dir)), 1e-3f * glm::length(toP));
    }
}

TEST(Themes, NamesLooksAndReapplying) {
    struct Case {
        const char* name;
        bool known;
        art::Theme theme;
    };
    for (Case c :
         {Case{"day", true, art::Theme::CityDay}, Case{"evening", true, art::Theme::BusinessEvening},
          Case{"PortNight", true, art::Theme::PortNight}, Case{"noon", false, art::Theme::CityDay}}) {
        art::Theme t = art::Theme::CityDay;
        EXPECT_EQ(art::themeFromName(c.name, t), c.known) << c.name;
        if (c.known) {
            EXPECT_EQ(t, c.theme) << c.name;
        }
    }
    // Night is darker than evening, evening than day: the sky overhead and the sun.
    auto lum = [](Color c) { return 0.3f * c.r + 0.6f * c.g + 0.1f * c.b; };
    const auto &day = art::themeLook(art::Theme::CityDay), &eve = art::themeLook(art::Theme::BusinessEvening),
               &night = art::themeLook(art::Theme::PortNight);
    EXPECT_GT(lum(day.air.skyTop), lum(eve.air.skyTop));
    EXPECT_GT(lum(eve.air.skyTop), lum(night.air.skyTop));
    EXPECT_GT(day.sunIntensity, night.sunIntensity);
    EXPECT_TRUE(night.lampsLit);

    TestWorld w;
    art::applyTheme(w.world, art::Theme::CityDay);
    art::applyTheme(w.world, art::Theme::PortNight);  // a level reload re-themes in place
    int suns = 0;
    w->forEachObject([&](GameObject& o) { suns += o.getComponent<DirectionalLight>() != nullptr; });
    EXPECT_EQ(suns, 1);
    EXPECT_EQ(w->findObjectOfType<Atmosphere>()->settings.skyTop, night.air.skyTop);
    for (int level : {0, 39, 40, 119}) EXPECT_EQ(art::themeForLevel(level), art::themeForLevel(level % 40));
}

// The bus art goes onto whatever tree the physics built: wheels and steering wheel on
// their own objects (so they move with them), paint compensating a body child's offset.
TEST(BusArt, DressesTheNamedPartsWhereverTheyAre) {
    TestWorld w;
    art::BusModel model = art::buildBus();
    GameObject& bus = w->createObject("Bus");
    bus.transform().localPosition = {5, 0, 5};
    GameObject& body = w->createObject("Body", &bus);
    body.transform().localPosition = {0, 0.5f, 0};
    GameObject& axle = w->createObject("FrontAxle", &bus);  // a wheel one level further down
    w->createObject("Wheel_FL", &axle);
    w->createObject("Wheel_FR", &bus);
    w->createObject("Wheel_BL", &bus);
    w->createObject("Wheel_BR", &bus);
    w->createObject("Steering", &bus);
    EXPECT_EQ(art::dressBus(bus, model), 6);
    EXPECT_EQ(body.getComponents<MeshRenderer>().size(), 4u);  // paint, glass, lamps, their beams
    EXPECT_EQ(axle.findChild("Wheel_FL")->getComponent<MeshRenderer>()->mesh, model.wheel);
    // The paint lands in bus space despite the body child's offset.
    MeshRenderer* paint = body.getComponent<MeshRenderer>();
    Vec3 p = Vec3(body.transform().worldMatrix() * paint->localOffset * Vec4(0, 1, 0, 1));
    EXPECT_NEAR(glm::length(p - bus.transform().transformPoint({0, 1, 0})), 0.f, 1e-4f);

    GameObject& bare = w->createObject("Bare");  // no parts: the paint goes on the root
    EXPECT_EQ(art::dressBus(bare, model), 0);
    EXPECT_EQ(bare.getComponents<MeshRenderer>().size(), 4u);
}

TEST(GlowPulse, SwingsBetweenItsLimitsOnGlowingMeshesOnly) {
    TestWorld w;
    GameObject& o = w->createObject("Bay");
    auto& glow = o.addComponent<MeshRenderer>();
    glow.material.emissive = Color(0, 1, 1, 1);
    auto& plain = o.addComponent<MeshRenderer>();
    auto& pulse = o.addComponent<GlowPulse>();
    pulse.low = 0.5f, pulse.high = 1.5f, pulse.period = 1.f;
    float lo = 10, hi = -10;
    for (int i = 0; i < 60; ++i) {
        w.frames(1);
        lo = std::min(lo, glow.material.emissiveStrength), hi = std::max(hi, glow.material.emissiveStrength);
    }
    EXPECT_NEAR(lo, 0.5f, 0.02f);
    EXPECT_NEAR(hi, 1.5f, 0.02f);
    EXPECT_EQ(plain.material.emissiveStrength, 1.f);
}

}  // namespace
}  // namespace bp::test
