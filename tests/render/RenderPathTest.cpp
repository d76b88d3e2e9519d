// What the GL renderer does between the scene and the picture: smoothed edges, instanced
// draws of repeated meshes, the white balance and the lights that come on at dusk.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "render/Atmosphere.h"
#include "render/DirectionalLight.h"
#include "render/MeshBuilder.h"
#include "render/MeshRenderer.h"

namespace bp::test {
namespace {

float luma(Color c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

GameObject& place(World& w, MeshPtr mesh, Vec3 at, const Material& m, float yaw = 0.f) {
    GameObject& o = w.createObject("Thing");
    o.transform().localPosition = at;
    o.transform().setLocalEulerAngles({0.f, yaw, 0.f});
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material = m;
    return o;
}

Material flat(Color c) {
    Material m;
    m.baseColor = c;
    m.unlit = true;
    m.fog = false;
    return m;
}

// A white plate turned 17 degrees, black behind it: its edges step across the pixel grid.
// Edge pixels that are neither black nor white are what smoothing adds.
struct EdgeFigures {
    int partial = 0;
};
EdgeFigures edgeFigures(AntiAliasing aa) {
    GLFixture fx(320, 240);
    if (!fx.ok()) return {};
    fx.renderer->setAntiAliasing(aa);
    MeshBuilder b;
    b.box({0, 0, 0}, {2.f, 2.f, 0.02f});
    GameObject& plate = place(fx.w.world, b.build("plate"), {0, 0, 0}, flat(Color(1.f)));
    plate.transform().setLocalEulerAngles({0.f, 0.f, 17.f});
    Camera& cam = fx.camera({0, 0, -4.f}, {0, 0, 0});
    cam.clear = CameraClear::SolidColor;
    cam.background = Color(0, 0, 0, 1);
    const Bitmap& shot = fx.capture();
    EdgeFigures f;
    for (int y = 1; y < shot.height() - 1; ++y)
        for (int x = 1; x < shot.width() - 1; ++x) {
            float l = luma(shot.get(x, y));
            f.partial += l > 0.08f && l < 0.92f;
        }
    return f;
}

TEST(RenderPath, SmoothingSoftensEdgesEitherWay) {
    {
        GLFixture probe(64, 64);
        BP_REQUIRE_GL(probe);
    }
    const EdgeFigures hard = edgeFigures(AntiAliasing::Off);
    EXPECT_LT(hard.partial, 40) << "without smoothing the edge is a staircase of whole pixels";
    for (AntiAliasing aa : {AntiAliasing::PostFilter, AntiAliasing::Multisample}) {
        const EdgeFigures soft = edgeFigures(aa);
        // The plate's outline is about 800 pixels long: most of it gets in-between shades.
        EXPECT_GT(soft.partial, 200) << antiAliasingName(aa);
        EXPECT_GT(soft.partial, hard.partial * 5) << antiAliasingName(aa);
    }
}

TEST(RenderPath, EveryQualityFromOneSmoothsAndZeroDoesNot) {
    GLFixture fx(64, 64);
    BP_REQUIRE_GL(fx);
    fx.camera({0, 0, -4.f}, {0, 0, 0});
    for (int level = 0; level <= 5; ++level) {
        fx.renderer->setQualityLevel(level);
        fx.w.frames(1);
        EXPECT_EQ(fx.renderer->antiAliasingInUse() != AntiAliasing::Off, level >= 1) << "quality " << level;
        // Mesa's rasteriser pays a whole shading per sample, so it gets the filter.
        EXPECT_NE(fx.renderer->antiAliasingInUse(), AntiAliasing::Auto);
    }
    fx.renderer->setAntiAliasing(AntiAliasing::Multisample);
    fx.w.frames(1);
    EXPECT_EQ(fx.renderer->antiAliasingInUse(), AntiAliasing::Multisample);
}

// Forty cones of one mesh and look draw in one call per pass, each where it stands; a
// cone in another colour is a call of its own.
TEST(RenderPath, RepeatedMeshesDrawInOneInstancedCall) {
    GLFixture fx(640, 360);
    BP_REQUIRE_GL(fx);
    fx.renderer->setAntiAliasing(AntiAliasing::Off);
    MeshBuilder b;
    b.box({0, 0.5f, 0}, {0.8f, 1.f, 0.8f});
    MeshPtr box = b.build("marker");
    std::vector<Vec3> spots;
    for (int i = 0; i < 40; ++i) {
        Vec3 p(float(i % 8) * 2.f - 7.f, 0.f, float(i / 8) * 2.f);
        spots.push_back(p);
        place(fx.w.world, box, p, flat(rgbHex(0xFF6D00)), float(i) * 9.f);
    }
    place(fx.w.world, box, {0.f, 0.f, -2.f}, flat(rgbHex(0x2962FF)));
    GameObject& sunObj = fx.w->createObject("Sun");
    sunObj.transform().setLocalEulerAngles({50.f, 30.f, 0.f});
    sunObj.addComponent<DirectionalLight>();
    Camera& cam = fx.camera({0, 14.f, -9.f}, {0, 0, 4.f});
    cam.clear = CameraClear::SolidColor;
    cam.background = Color(0, 0, 0, 1);
    const Bitmap& shot = fx.capture();
    const RenderStats& st = fx.renderer->stats();
    EXPECT_EQ(st.objectsDrawn, 41);
    // The shadow pass only needs the shape: one call for both looks; the camera one per look.
    EXPECT_EQ(st.drawCalls, 3);
    EXPECT_EQ(st.triangles, 41 * long(box->triangleCount()));
    for (Vec3 p : spots) {
        Vec3 s = cam.worldToScreen(p + Vec3(0, 1.f, 0), {640, 360});
        Color c = shot.get(int(s.x), 359 - int(s.y));
        EXPECT_GT(c.r, 0.8f) << "no cone drawn at " << p.x << ", " << p.z;
        EXPECT_LT(c.b, 0.2f) << "no cone drawn at " << p.x << ", " << p.z;
    }
    Vec3 s = cam.worldToScreen({0.f, 1.f, -2.f}, {640, 360});
    EXPECT_GT(shot.get(int(s.x), 359 - int(s.y)).b, 0.8f);
}

// The camera's white balance takes the sunset's orange off a grey wall; the lights of a
// bus glow and its beams show only once the atmosphere turns them on.
TEST(RenderPath, WhiteBalanceAndLightsFollowTheAtmosphere) {
    GLFixture fx(160, 120);
    BP_REQUIRE_GL(fx);
    fx.renderer->setAntiAliasing(AntiAliasing::Off);
    GameObject& sunObj = fx.w->createObject("Sun");
    sunObj.transform().setLocalEulerAngles({0.f, 0.f, 0.f});  // from behind the camera onto the wall
    auto& sun = sunObj.addComponent<DirectionalLight>();
    sun.color = rgbHex(0xFFA060);
    sun.shadows = false;
    auto& air = fx.w->createObject("Air").addComponent<Atmosphere>();
    air.settings.fogEnd = 0.f;
    air.settings.ambientIntensity = 0.f;
    MeshBuilder b;
    b.box({0, 0, 0}, {3.f, 3.f, 0.1f});
    MeshPtr wall = b.build("wall");
    Material grey;
    grey.baseColor = Color(0.6f, 0.6f, 0.6f, 1.f);
    grey.specular = 0.f;
    place(fx.w.world, wall, {-1.6f, 0, 0}, grey);
    Material lamp = flat(Color(0, 0, 0, 1));
    lamp.emissive = rgbHex(0xFF2020);
    lamp.emissiveStrength = 0.2f;
    lamp.emissiveLightsOn = 1.5f;
    place(fx.w.world, wall, {1.6f, 0.8f, 0}, lamp).transform().localScale = Vec3(0.5f);
    Material beam = flat(rgbHex(0x40FF40));
    beam.lightsOnly = true;
    beam.blend = BlendMode::Additive;
    place(fx.w.world, wall, {1.6f, -0.8f, -0.1f}, beam).transform().localScale = Vec3(0.5f);
    Camera& cam = fx.camera({0, 0, -6.f}, {0, 0, 0});
    cam.clear = CameraClear::SolidColor;
    cam.background = Color(0, 0, 0, 1);
    auto at = [&](const Bitmap& shot, Vec3 p) {
        Vec3 s = cam.worldToScreen(p, {160, 120});
        return shot.get(int(s.x), 119 - int(s.y));
    };

    air.settings.lightsOn = 0.f;
    Bitmap day = fx.capture();
    Color warm = at(day, {-1.6f, 0, 0});
    EXPECT_GT(warm.r - warm.b, 0.25f) << "unbalanced, the wall takes the sun's orange";
    Color lampOff = at(day, {1.6f, 0.8f, 0}), beamOff = at(day, {1.6f, -0.8f, 0});
    EXPECT_LT(beamOff.g, 0.05f) << "beams are not drawn in daylight";

    air.settings.whiteBalance = sun.color;
    air.settings.lightsOn = 1.f;
    Bitmap night = fx.capture();
    Color balanced = at(night, {-1.6f, 0, 0});
    EXPECT_LT(std::fabs(balanced.r - balanced.b), 0.05f) << "balanced for the sun, the wall is grey again";
    EXPECT_NEAR(luma(balanced), luma(warm), 0.12f) << "the balance keeps the brightness";
    EXPECT_GT(at(night, {1.6f, 0.8f, 0}).r, lampOff.r + 0.3f) << "the lamp glows brighter with the lights on";
    EXPECT_GT(at(night, {1.6f, -0.8f, 0}).g, 0.6f) << "the beam shows at night";
}

}  // namespace
}  // namespace bp::test
