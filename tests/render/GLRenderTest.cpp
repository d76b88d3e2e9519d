// Pictures drawn by the GL renderer off-screen, read back and checked by colour at the
// places where each thing must show. BP_SHOT_DIR, when set, keeps the PNGs for a look.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "game/art/ArtLot.h"
#include "game/art/BusArt.h"
#include "game/art/GroundArt.h"
#include "render/ConfettiEmitter.h"
#include "render/DirectionalLight.h"
#include "render/MeshRenderer.h"

namespace bp::test {
namespace {

// Pixel (x, y) with y counted from the BOTTOM, as the 2D API counts.
Color pixelUp(const Bitmap& b, int x, int yUp) {
    return b.get(x, b.height() - 1 - yUp);
}

float distance(Color a, Color b) {
    return glm::length(Vec3(a) - Vec3(b));
}

void keep(const Bitmap& b, const std::string& name) {
    if (const char* dir = std::getenv("BP_SHOT_DIR")) b.writePng(std::string(dir) + "/" + name + ".png");
}

MeshPtr boxMesh(Vec3 size, Color c) {
    MeshBuilder b;
    b.color(c).box({0, 0, 0}, size);
    return b.build("box");
}

GameObject& place(World& w, MeshPtr mesh, Vec3 at, Material m = {}) {
    GameObject& o = w.createObject("Thing");
    o.transform().localPosition = at;
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material = m;
    return o;
}

Material unlit() {
    Material m;
    m.unlit = true;
    m.fog = false;
    return m;
}

TEST(GLRender, ArtLotShowsSkyBusAndBay) {
    GLFixture fx;
    BP_REQUIRE_GL(fx);
    art::ArtLot lot = art::buildArtLot(fx.w.world, {.theme = art::Theme::CityDay});
    art::BusModel bus = art::buildBus();
    GameObject& busObj = art::spawnBusModel(fx.w.world, bus);
    busObj.transform().localPosition = {0, 0, 0};
    fx.camera({0, 6.5f, -15.f}, {0, 1.6f, 2.f});
    const Bitmap& shot = fx.capture();
    keep(shot, "artlot_day");
    ASSERT_EQ(shot.width(), 1280);
    ASSERT_EQ(shot.height(), 720);

    // Not blank: plenty of distinct colours.
    Color lo(1.f), hi(0.f);
    for (int y = 0; y < shot.height(); y += 16)
        for (int x = 0; x < shot.width(); x += 16)
            lo = glm::min(lo, shot.get(x, y)), hi = glm::max(hi, shot.get(x, y));
    EXPECT_GT(glm::length(Vec3(hi - lo)), 0.6f);

    // The sky along the top edge lies between the theme's horizon and zenith colours.
    const auto& air = art::themeLook(art::Theme::CityDay).air;
    Color sky = pixelUp(shot, 640, 715);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_GE(sky[ch], std::min(air.skyTop[ch], air.skyHorizon[ch]) - 0.08f) << "channel " << ch;
        EXPECT_LE(sky[ch], std::max(air.skyTop[ch], air.skyHorizon[ch]) + 0.08f) << "channel " << ch;
    }
    // The bus's paint fills its rear below the windows, where the camera sees it.
    Camera& cam = *fx.w->find("Camera")->getComponent<Camera>();
    Vec3 lo3 = cam.worldToScreen({-1.f, 0.6f, -6.05f}, {1280, 720}),
         hi3 = cam.worldToScreen({1.f, 1.2f, -6.05f}, {1280, 720});
    int painted = 0, total = 0;
    for (int y = int(lo3.y); y < int(hi3.y); y += 2)
        for (int x = int(lo3.x); x < int(hi3.x); x += 2, ++total) {
            Color c = pixelUp(shot, x, y);
            painted += c.r > 0.6f && c.g > 0.35f && c.g < c.r && c.b < 0.35f;  // amber
        }
    ASSERT_GT(total, 100);
    EXPECT_GT(painted, total / 2);
    (void)lot;
}

// One-sided faces must show from their front and vanish from their back: this pins the
// winding the mirrored camera space needs.
TEST(GLRender, FrontFacesShowBackFacesCull) {
    GLFixture fx(320, 240);
    BP_REQUIRE_GL(fx);
    MeshBuilder b;
    b.color(rgbHex(0x00FF00)).quad({-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0});  // normal +Z or -Z
    MeshPtr quad = b.build("quad");
    ASSERT_FALSE(quad->vertices.empty());
    Vec3 normal = quad->vertices[0].normal;
    place(fx.w.world, quad, {0, 0, 0}, unlit());
    Camera& cam = fx.camera(normal * 4.f, {0, 0, 0});
    cam.clear = CameraClear::SolidColor;
    cam.background = Color(0, 0, 0, 1);
    Color front = fx.capture().get(160, 120);
    EXPECT_GT(front.g, 0.9f);
    cam.transform().localPosition = -normal * 4.f;
    cam.transform().lookAt({0, 0, 0});
    Color back = fx.capture().get(160, 120);
    EXPECT_LT(back.g, 0.1f);
}

// A frame of camera clears alone skips the smoothing pass and goes straight to the
// final picture; each camera's colour must still fill exactly its viewport, with the 2D
// list on top, and a mesh added later must bring the smoothed path back. Run at each
// edge smoothing, since the frame's targets differ with it.
TEST(GLRender, ClearsAloneFillTheirViewportsAndMeshesStillDraw) {
    GLFixture fx(320, 240);
    BP_REQUIRE_GL(fx);
    Camera& left = fx.camera({0, 0, 0}, {0, 0, 10.f});
    left.clear = CameraClear::SolidColor;
    left.background = rgbHex(0xFF0000);
    left.viewport = Vec4(0.f, 0.f, 0.5f, 1.f);
    Camera& right = fx.camera({0, 0, 0}, {0, 0, 10.f});
    right.clear = CameraClear::SolidColor;
    right.background = rgbHex(0x0000FF);
    right.viewport = Vec4(0.5f, 0.f, 0.5f, 1.f);
    fx.renderer->addPainter([](Draw2D& d, Vec2) { d.rect({0, 0, 20, 20}, rgbHex(0x00FF00)); });
    for (AntiAliasing aa :
         {AntiAliasing::Auto, AntiAliasing::Off, AntiAliasing::Multisample, AntiAliasing::PostFilter}) {
        SCOPED_TRACE(antiAliasingName(aa));
        fx.renderer->setAntiAliasing(aa);
        if (GameObject* box = fx.w->find("Thing")) fx.w->destroy(*box);
        const Bitmap& flat = fx.capture(2);
        ASSERT_FALSE(flat.empty());
        EXPECT_LT(distance(pixelUp(flat, 159, 120), rgbHex(0xFF0000)), 0.02f) << "last column on the left";
        EXPECT_LT(distance(pixelUp(flat, 160, 120), rgbHex(0x0000FF)), 0.02f) << "first column on the right";
        EXPECT_LT(distance(pixelUp(flat, 10, 10), rgbHex(0x00FF00)), 0.02f) << "the 2D list";

        place(fx.w.world, boxMesh({2, 2, 2}, rgbHex(0xFFFFFF)), {0, 0, 10.f}, unlit());
        const Bitmap& drawn = fx.capture(1);
        ASSERT_FALSE(drawn.empty());
        EXPECT_GT(pixelUp(drawn, 80, 120).g, 0.9f) << "the box in the left view";
        EXPECT_GT(pixelUp(drawn, 240, 120).g, 0.9f) << "the box in the right view";
        EXPECT_LT(distance(pixelUp(drawn, 2, 230), rgbHex(0xFF0000)), 0.02f);
        EXPECT_LT(distance(pixelUp(drawn, 317, 230), rgbHex(0x0000FF)), 0.02f);
    }
}

// Left stays left and up stays up from world to screen to file: a marker to the camera's
// right (+X) must land on the right half, a 2D rectangle at the bottom-left on the
// bottom rows of the top-first capture, and the PNG must hold the same picture.
TEST(GLRender, OrientationSurvivesToThePng) {
    GLFixture fx(320, 240);
    BP_REQUIRE_GL(fx);
    place(fx.w.world, boxMesh({1, 1, 1}, rgbHex(0xFF0000)), {2.f, 0, 10.f}, unlit());
    Camera& cam = fx.camera({0, 0, 0}, {0, 0, 10.f});
    cam.clear = CameraClear::SolidColor;
    cam.background = Color(0, 0, 0, 1);
    fx.renderer->addPainter([](Draw2D& d, Vec2) { d.rect({0, 0, 40, 30}, rgbHex(0x0000FF)); });
    auto path = std::filesystem::temp_directory_path() / "bp_render_orientation.png";
    std::filesystem::remove(path);
    fx.renderer->requestScreenshot(path.string());
    fx.w.frames(1);
    ASSERT_EQ(fx.renderer->screenshotsWritten(), 1);
    const Bitmap& shot = fx.renderer->lastCapture();
    Vec3 screen = cam.worldToScreen({2.f, 0, 10.f}, {320, 240});
    EXPECT_GT(screen.x, 160.f);
    Color marker = pixelUp(shot, int(screen.x), int(screen.y));
    EXPECT_GT(marker.r, 0.9f);
    EXPECT_LT(pixelUp(shot, 320 - int(screen.x), int(screen.y)).r, 0.1f);  // nothing mirrored on the left
    EXPECT_GT(pixelUp(shot, 10, 10).b, 0.9f);
    EXPECT_LT(pixelUp(shot, 10, 230).b, 0.1f);

    Bitmap file = Bitmap::readFile(path.string());
    ASSERT_EQ(file.width(), 320);
    ASSERT_EQ(file.height(), 240);
    EXPECT_EQ(file.pixels(), shot.pixels());
    std::filesystem::remove(path);
}

// A box over the ground darkens the ground under it only while shadows are on, and every
// quality level (shadow map sizes, multisampling) still draws the picture.
TEST(GLRender, ShadowsFollowTheQualityLevel) {
    GLFixture fx(320, 240);
    BP_REQUIRE_GL(fx);
    World& w = fx.w.world;
    MeshBuilder g;
    g.color(Color(0.8f, 0.8f, 0.8f, 1.f)).box({0, -0.1f, 0}, {40, 0.2f, 40});
    place(w, g.build("ground"), {0, 0, 0});
    place(w, boxMesh({2, 2, 2}, rgbHex(0xFF0000)), {0, 3.f, 0}, unlit());
    GameObject& sunObj = w.createObject("Sun");
    sunObj.transform().setLocalEulerAngles({90.f, 0, 0});  // straight down
    auto& sun = sunObj.addComponent<DirectionalLight>();
    sun.shadowStrength = 0.8f;
    Camera& cam = fx.camera({0, 6.f, -9.f}, {0, 0.f, 0});
    cam.clear = CameraClear::SolidColor;
    Vec3 under = cam.worldToScreen({0, 0, 0}, {320, 240});
    Vec3 open = cam.worldToScreen({5, 0, 0}, {320, 240});
    Vec3 box = cam.worldToScreen({0, 4.f, 0.f}, {320, 240});

    struct Case {
        int level;
        bool shadowed;
    };
    for (Case c : {Case{0, false}, Case{1, true}, Case{3, true}, Case{5, true}}) {
        SCOPED_TRACE(c.level);
        fx.renderer->setQualityLevel(c.level);
        const Bitmap& shot = fx.capture(1);
        float dark = pixelUp(shot, int(under.x), int(under.y)).g,
              lit = pixelUp(shot, int(open.x), int(open.y)).g;
        if (c.shadowed)
            EXPECT_LT(dark, lit * 0.7f);
        else
            EXPECT_NEAR(dark, lit, 0.05f);
        EXPECT_GT(pixelUp(shot, int(box.x), int(box.y)).r, 0.5f);
    }
}

// Each theme's sky, and confetti that shows in the air once triggered.
TEST(GLRender, ThemesAndConfetti) {
    for (art::Theme theme : {art::Theme::CityDay, art::Theme::BusinessEvening, art::Theme::PortNight}) {
        const auto& look = art::themeLook(theme);
        SCOPED_TRACE(look.name);
        GLFixture fx(640, 360);
        BP_REQUIRE_GL(fx);
        art::buildArtLot(fx.w.world, {.theme = theme});
        art::spawnBusModel(fx.w.world, art::buildBus());
        fx.camera({0, 6.5f, -15.f}, {0, 1.6f, 2.f});
        GameObject& fxObj = fx.w->createObject("Confetti");
        fxObj.transform().localPosition = {0, 0.5f, 8.f};
        auto& confetti = fxObj.addComponent<ConfettiEmitter>();
        const Bitmap& shot = fx.capture(10);
        keep(shot, std::string("artlot_") + look.name);
        EXPECT_GT(fx.renderer->stats().particles, 0);
        EXPECT_GT(confetti.particles().size(), 0u);
        Color sky = pixelUp(shot, 320, 357);
        float toTop = distance(sky, look.air.skyTop), toHorizon = distance(sky, look.air.skyHorizon);
        EXPECT_LT(std::min(toTop, toHorizon), distance(look.air.skyTop, look.air.skyHorizon) + 0.1f);
    }
}

// The bay's P must read the right way round to a driver behind the bay looking along
// its +Z, both painted on the ground and on the sign: stem on the left, bowl on the
// right at the top, nothing at the bottom right.
TEST(GLRender, BayLetterReadsFromBehind) {
    GLFixture fx(640, 480);
    BP_REQUIRE_GL(fx);
    World& w = fx.w.world;
    const Vec2 size{3.9f, 13.f};
    MeshBuilder solid, glow;
    art::buildParkingBay(solid, glow, size);
    place(w, solid.build("sign"), {0, 0, 0}, unlit());
    Material gm = unlit();
    gm.baseColor = rgbHex(0x00FFFF);
    gm.doubleSided = true;
    place(w, glow.build("glow"), {0, 0, 0}, gm);
    auto cyan = [](Color c) { return c.g > 0.8f && c.b > 0.8f && c.r < 0.3f; };

    struct View {
        const char* name;
        Vec3 eye, target;
        Vec3 letterCenter;  // where the letter's middle is
        float height;       // letter height
        bool ground;        // on the ground (x, z) or upright on the sign (x, y)
    };
    float h = std::min(size.y * 0.4f, size.x * 1.3f);
    View views[] = {
        {"ground", {0, 16.f, -6.f}, {0, 0, 1.f}, {0, 0.02f, size.y * 0.5f * 0.15f}, h, true},
        {"sign",
         {0, 2.6f, size.y * 0.5f - 3.f},
         {0, 2.55f, size.y * 0.5f + 0.7f},
         {0, 2.55f, size.y * 0.5f + 0.7f - 0.05f},
         0.8f,
         false},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        auto* cam = w.find("Camera") ? w.find("Camera")->getComponent<Camera>() : &fx.camera(v.eye, v.target);
        cam->transform().localPosition = v.eye;
        cam->transform().lookAt(v.target);
        cam->clear = CameraClear::SolidColor;
        cam->background = Color(0, 0, 0, 1);
        const Bitmap& shot = fx.capture(1);
        keep(shot, std::string("bay_") + v.name);
        float ww = v.height * 0.62f, stroke = v.ground ? 0.36f : 0.16f;
        float stemX = -ww * 0.5f + stroke * 0.5f, rightX = ww * 0.5f - stroke * 0.5f - 0.02f;
        auto at = [&](float x, float up) {
            Vec3 p = v.ground ? v.letterCenter + Vec3(x, 0, up * v.height)
                              : v.letterCenter + Vec3(x, up * v.height, 0);
            Vec3 s = cam->worldToScreen(p, {640, 480});
            return pixelUp(shot, int(s.x), int(s.y));
        };
        EXPECT_TRUE(cyan(at(stemX, -0.3f))) << "stem, lower left";
        EXPECT_TRUE(cyan(at(stemX, 0.3f))) << "stem, upper left";
        EXPECT_TRUE(cyan(at(rightX, 0.5f - 0.26f))) << "bowl, upper right";
        EXPECT_FALSE(cyan(at(rightX, -0.3f))) << "lower right stays empty";
    }
}

// The texture limit uploads scene textures at a fraction of their size: a one-texel
// checker shows crisply at full size and averages to flat grey once halved twice.
TEST(GLRender, TextureLimitShrinksSceneTextures) {
    GLFixture fx(320, 240);
    BP_REQUIRE_GL(fx);
    auto checker = std::make_shared<Bitmap>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) checker->set(x, y, (x + y) % 2 ? Color(1.f) : Color(0, 0, 0, 1));
    MeshBuilder b;
    b.quad({-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0});
    Mesh quad = b.toMesh("quad");
    for (auto& v : quad.vertices) v.uv = Vec2(v.position.x, v.position.y) * 0.5f + 0.5f;
    Material m = unlit();
    m.texture = checker;
    m.doubleSided = true;
    place(fx.w.world, std::make_shared<const Mesh>(quad), {0, 0, 0}, m);
    Camera& cam = fx.camera({0, 0, -1.2f}, {0, 0, 0});
    cam.clear = CameraClear::SolidColor;
    auto spread = [&](int limit) {
        fx.renderer->setTextureLimit(limit);
        const Bitmap& shot = fx.capture(1);
        float lo = 1, hi = 0;
        for (int y = 110; y < 130; ++y)
            for (int x = 150; x < 170; ++x)
                lo = std::min(lo, shot.get(x, y).g), hi = std::max(hi, shot.get(x, y).g);
        return hi - lo;
    };
    EXPECT_GT(spread(0), 0.6f);
    EXPECT_LT(spread(2), 0.1f);
    EXPECT_GT(spread(0), 0.6f);  // and back when the limit is lifted
}

// What the renderer is handed may be wrong: a hand-made mesh with a stray index is
// refused with an error naming it (the rest still draws), and a screenshot that cannot
// be written says so and names the file, keeping the picture in memory.
TEST(GLRender, BadMeshesAndUnwritableShotsAreReported) {
    GLFixture fx(320, 240);
    BP_REQUIRE_GL(fx);
    auto broken = std::make_shared<Mesh>();
    broken->name = "broken_cone";
    broken->vertices.resize(3);
    broken->indices = {0, 1, 7};
    broken->recalculateBounds();
    place(fx.w.world, broken, {0, 0, 5});
    place(fx.w.world, boxMesh({1, 1, 1}, rgbHex(0xFF0000)), {0, 0, 5}, unlit());
    Camera& cam = fx.camera({0, 0, 0}, {0, 0, 5});
    cam.clear = CameraClear::SolidColor;
    Log::get().clearRecent();
    std::string path = "/nonexistent-dir/shot.png";
    fx.renderer->requestScreenshot(path);
    fx.w.frames(1);
    auto lines = Log::get().peekRecent();
    auto mentions = [&](const std::string& what) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(what) != std::string::npos; });
    };
    EXPECT_TRUE(mentions("broken_cone"));
    EXPECT_TRUE(mentions(path));
    EXPECT_TRUE(fx.renderer->lastScreenshotFailed());
    EXPECT_EQ(fx.renderer->screenshotsWritten(), 0);
    EXPECT_GT(fx.renderer->lastCapture().get(160, 120).r, 0.9f);  // the box drew all the same
}

}  // namespace
}  // namespace bp::test
