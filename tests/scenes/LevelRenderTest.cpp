// A level drawn off-screen by the GL renderer (SDL's offscreen driver, Mesa): the bay's
// cyan glow must show, both from the follow camera behind the bus at the start and from
// above the bay.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GamePlayFixture.h"
#include "game/art/BusArt.h"
#include "game/art/Themes.h"
#include "game/levels/LevelBuilder.h"
#include "render/Atmosphere.h"
#include "render/Camera.h"
#include "render/GLRenderer.h"
#include "render/Window.h"
#include "scenes/LevelScene.h"

namespace bp::test {
namespace {

bool bayCyan(Color p) {
    return p.b > 0.7f && p.g > 0.7f && p.r < 0.5f;
}

// Pixels of the bay's colour within `radius` pixels of `center` (screen, origin bottom-left).
int cyanAround(const Bitmap& shot, Vec3 center, Vec2 radius) {
    int n = 0;
    for (int y = int(center.y - radius.y); y <= int(center.y + radius.y); ++y)
        for (int x = int(center.x - radius.x); x <= int(center.x + radius.x); ++x) {
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
            n += bayCyan(shot.get(x, shot.height() - 1 - y));
        }
    return n;
}

const Bitmap& capture(GamePlayWorld& fx, int undrawn) {
    fx.renderer->uninstall(fx.w.world);  // undrawn frames while the bus settles on its springs
    fx.w.frames(undrawn);
    fx.renderer->install(fx.w.world);
    fx.renderer->requestScreenshot("");
    fx.w.frames(1);
    return fx.renderer->lastCapture();
}

void keep(const Bitmap& shot, const char* name) {
    if (const char* dir = std::getenv("BP_SHOT_DIR")) shot.writePng(std::string(dir) + "/" + name);
}

TEST(LevelRender, TheBayGlowsSeenFromBehindAndAbove) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GamePlayWorld fx(GlWindow{});
    ASSERT_NE(fx.renderer, nullptr) << "no OpenGL 3.3 context on the offscreen driver, see the log";
    ASSERT_TRUE(fx.play(0, 0) && fx.lm()->levelLoaded());  // a straight lane 37 m into the bay
    GameObject* bay = fx.lm()->currentobj->child(levels::LevelBuilder::Finish)->findChild("Bay");
    ASSERT_NE(bay, nullptr);
    const Vec3 bayCenter = bay->transform().position();

    // Behind the bus at the start, the way the player first sees the level.
    GameObject* mainCam = fx.w->find("Main Camera");
    ASSERT_NE(mainCam, nullptr);
    const Bitmap& behind = capture(fx, 20);
    keep(behind, "level_000_behind.png");
    Vec3 c = mainCam->getComponent<Camera>()->worldToScreen(bayCenter, {1280, 720});
    EXPECT_GT(c.z, 0.f);
    EXPECT_GT(cyanAround(behind, c, {110.f, 45.f}), 150);

    // From above the bay's open end, looking down into it.
    mainCam->setActive(false);
    GameObject& top = fx.w->createObject("Top Camera");
    top.transform().localPosition = bayCenter + bay->transform().rotation() * Vec3(0.f, 20.f, -9.f);
    top.transform().lookAt(bayCenter);
    Camera& topCam = top.addComponent<Camera>();
    const Bitmap& above = capture(fx, 0);
    keep(above, "level_000_above.png");
    Vec3 t = topCam.worldToScreen(bayCenter, {1280, 720});
    EXPECT_GT(cyanAround(above, t, {260.f, 300.f}), 4000);
}

// Hue in degrees, saturation and value of a colour.
Vec3 hsv(Color c) {
    float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
    float h = 0.f;
    if (d > 1e-4f) {
        if (mx == c.r)
            h = 60.f * std::fmod((c.g - c.b) / d + 6.f, 6.f);
        else if (mx == c.g)
            h = 60.f * ((c.b - c.r) / d + 2.f);
        else
            h = 60.f * ((c.r - c.g) / d + 4.f);
    }
    return {h, mx > 0 ? d / mx : 0.f, mx};
}

Color meanAround(const Bitmap& shot, Vec3 at, int r) {
    Color sum(0.f);
    int n = 0;
    for (int y = int(at.y) - r; y <= int(at.y) + r; ++y)
        for (int x = int(at.x) - r; x <= int(at.x) + r; ++x) {
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
            sum += shot.get(x, shot.height() - 1 - y);
            ++n;
        }
    return n ? sum / float(n) : sum;
}

// 8x8 blocks that are almost all blown-out white: what a lamp lying on the ground or a
// light pool with a hard edge leaves in the picture.
int whiteBlocks(const Bitmap& shot) {
    int blocks = 0;
    for (int by = 0; by + 8 <= shot.height(); by += 8)
        for (int bx = 0; bx + 8 <= shot.width(); bx += 8) {
            int white = 0;
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) {
                    Color p = shot.get(x, y);
                    white += p.r > 0.96f && p.g > 0.96f && p.b > 0.96f;
                }
            blocks += white >= 58;
        }
    return blocks;
}

// Hard steps (a jump of more than a third between neighbours) inside the bus's part of
// the picture: its outline against the ground and the sky, its windows and lamps.
int hardSteps(const Bitmap& shot, Vec3 lo, Vec3 hi) {
    auto luma = [](Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; };
    int n = 0;
    for (int y = std::max(1, int(lo.y)); y < std::min(shot.height() - 1, int(hi.y)); ++y)
        for (int x = std::max(1, int(lo.x)); x < std::min(shot.width() - 1, int(hi.x)); ++x) {
            const int row = shot.height() - 1 - y;
            float l = luma(shot.get(x, row));
            n += std::fabs(l - luma(shot.get(x + 1, row))) > 0.33f;
            n += std::fabs(l - luma(shot.get(x, row + 1))) > 0.33f;
        }
    return n;
}

// One level of each look, as the player first sees it from behind the bus: the bus's
// paint keeps its hue, the bay glows in the picture, nothing burns out to white, and the
// bus's outline is smoother with the edges smoothed than without.
struct ThemeCase {
    int level;
    levels::Theme theme;
};

class ThemePicture : public ::testing::TestWithParam<ThemeCase> {};

TEST_P(ThemePicture, BusKeepsItsColourBayGlowsNoBurntPatchesSmoothOutline) {
    const ThemeCase tc = GetParam();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GamePlayWorld fx(GlWindow{640, 360});
    ASSERT_NE(fx.renderer, nullptr) << "no OpenGL 3.3 context on the offscreen driver, see the log";
    ASSERT_TRUE(fx.play(tc.level, 0) && fx.lm()->levelLoaded());
    GameObject* bus = fx.w->findWithTag("Player");
    GameObject* bay = fx.lm()->currentobj->child(levels::LevelBuilder::Finish)->findChild("Bay");
    Camera* cam = fx.w->find("Main Camera")->getComponent<Camera>();
    ASSERT_TRUE(bus && bay && cam);
    const auto* air = fx.w->find("Atmosphere")->getComponent<Atmosphere>();
    ASSERT_EQ(air->settings.skyTop, art::themeLook(tc.theme).air.skyTop) << "not that look";
    const Bitmap shot = capture(fx, 20);
    keep(shot, ("theme_" + std::to_string(tc.level) + ".png").c_str());
    const Vec2 screen(640, 360);

    // The paint of the bus's back, between the lamps and the rear window.
    const art::BusStyle style;
    const Vec3 paint = hsv(
        meanAround(shot,
                   cam->worldToScreen(
                       bus->transform().transformPoint({0.6f, 1.1f, -style.length * 0.5f - 0.05f}), screen),
                   3));
    const Vec3 livery = hsv(style.body);
    EXPECT_NEAR(paint.x, livery.x, 10.f) << "hue of the paint, degrees";
    EXPECT_GT(paint.y, 0.65f) << "saturation of the paint";
    EXPECT_GT(paint.z, 0.6f) << "brightness of the paint";

    // The bay, or the column of light over it, in the first frame.
    Vec3 c = cam->worldToScreen(bay->transform().position() + Vec3(0, 2.f, 0), screen);
    ASSERT_GT(c.z, 0.f);
    EXPECT_GT(cyanAround(shot, c, {60.f, 60.f}), 12) << "bay at " << c.x << ", " << c.y;

    EXPECT_EQ(whiteBlocks(shot), 0);

    // The bus's outline, without and then with smoothed edges.
    Vec3 lo(1e9f), hi(-1e9f);
    for (float x : {-1.4f, 1.4f})
        for (float y : {0.f, 3.4f})
            for (float z : {-6.2f, 6.2f}) {
                Vec3 s = cam->worldToScreen(bus->transform().transformPoint({x, y, z}), screen);
                lo = glm::min(lo, s), hi = glm::max(hi, s);
            }
    fx.renderer->setAntiAliasing(AntiAliasing::Off);
    const int hard = hardSteps(capture(fx, 0), lo, hi);
    fx.renderer->setAntiAliasing(AntiAliasing::Auto);
    const int smooth = hardSteps(capture(fx, 0), lo, hi);
    EXPECT_LT(float(smooth), float(hard) * 0.8f) << hard << " hard steps without smoothing";
}

INSTANTIATE_TEST_SUITE_P(EachLook, ThemePicture,
                         ::testing::Values(ThemeCase{0, levels::Theme::CityDay},
                                           ThemeCase{48, levels::Theme::BusinessEvening},
                                           ThemeCase{90, levels::Theme::PortNight}),
                         [](const auto& p) { return std::string(levels::themeName(p.param.theme)); });

// Every level's first frame, as the GL renderer draws it at the default quality: under
// 150 draw calls (the shadow pass included) however many props it holds, since repeated
// meshes are drawn instanced. The aspect is the game's, so culling is too.
TEST(LevelRender, EveryLevelDrawsInUnder150Calls) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GamePlayWorld fx(GlWindow{160, 90});
    ASSERT_NE(fx.renderer, nullptr) << "no OpenGL 3.3 context on the offscreen driver, see the log";
    int most = 0, mostAt = -1;
    for (int level = 0; level < 120; ++level) {
        ASSERT_TRUE(fx.play(level, 1) && fx.lm()->levelLoaded()) << "level " << level;
        const RenderStats st = fx.renderer->stats();
        EXPECT_LT(st.drawCalls, 150) << "level " << level;
        EXPECT_GT(st.objectsDrawn, 10) << "level " << level << " drew next to nothing";
        if (st.drawCalls > most) most = st.drawCalls, mostAt = level;
    }
    std::printf("most draw calls: %d, level %d\n", most, mostAt);
}

}  // namespace
}  // namespace bp::test
