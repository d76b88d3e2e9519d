// The end of a parked level drawn off-screen at each screen size the game is played at:
// the celebration's confetti shows, the bus parked in front of the camera does not hide
// it, and the parking fill and the star reveal are on the screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "GamePlayFixture.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/starFxController.h"
#include "render/Camera.h"
#include "render/ConfettiEmitter.h"
#include "ui/RectTransform.h"

namespace bp::test {
namespace {

// Game time passing with nothing drawn (the software rasteriser is the slow part).
void run(GamePlayWorld& fx, float seconds) {
    fx.renderer->uninstall(fx.w.world);
    fx.w.step(seconds);
    fx.renderer->install(fx.w.world);
}

const Bitmap& draw(GamePlayWorld& fx) {
    fx.renderer->requestScreenshot("");
    fx.w.frames(1);
    return fx.renderer->lastCapture();
}

struct PixelBox {
    int x0, y0, x1, y1;  // screen pixels, origin bottom-left, inclusive-exclusive
};

PixelBox wholeScreen(const Bitmap& b) {
    return {0, 0, b.width(), b.height()};
}

int changedPixels(const Bitmap& a, const Bitmap& b, PixelBox box) {
    int n = 0;
    for (int y = std::max(0, box.y0); y < std::min(a.height(), box.y1); ++y)
        for (int x = std::max(0, box.x0); x < std::min(a.width(), box.x1); ++x) {
            const Color p = a.get(x, a.height() - 1 - y), q = b.get(x, b.height() - 1 - y);
            n += std::fabs(p.r - q.r) + std::fabs(p.g - q.g) + std::fabs(p.b - q.b) > 0.15f;
        }
    return n;
}

// The frame drawn with the effect's object on and off, the game held still between.
std::pair<Bitmap, Bitmap> withAndWithout(GamePlayWorld& fx, GameObject& effect) {
    Bitmap with = draw(fx);
    effect.setActive(false);
    Bitmap without = draw(fx);
    effect.setActive(true);
    return {with, without};
}

PixelBox screenBox(const Camera& cam, const GameObject& body, Vec2 screen) {
    Vec3 lo(1e9f), hi(-1e9f);
    for (float x : {-1.3f, 1.3f})
        for (float y : {0.2f, 3.2f})
            for (float z : {-6.f, 6.f}) {
                Vec3 s = cam.worldToScreen(body.transform().transformPoint({x, y, z}), screen);
                lo = glm::min(lo, s), hi = glm::max(hi, s);
            }
    return {int(lo.x), int(lo.y), int(hi.x), int(hi.y)};
}

// Pixels of a colour close to `c` inside a UI object's rectangle.
int pixelsLike(const Bitmap& shot, const GameObject& o, Color c) {
    const Quad q = o.getComponent<RectTransform>()->worldCorners();
    int n = 0;
    for (int y = int(q.c[0].y); y < int(q.c[2].y); ++y)
        for (int x = int(q.c[0].x); x < int(q.c[2].x); ++x) {
            if (x < 0 || y < 0 || x >= shot.width() || y >= shot.height()) continue;
            const Color p = shot.get(x, shot.height() - 1 - y);
            n += std::fabs(p.r - c.r) + std::fabs(p.g - c.g) + std::fabs(p.b - c.b) < 0.25f;
        }
    return n;
}

void keep(const Bitmap& shot, const std::string& name) {
    if (const char* dir = std::getenv("BP_SHOT_DIR")) shot.writePng(std::string(dir) + "/" + name);
}

class CompletionPicture : public ::testing::TestWithParam<GlWindow> {};

TEST_P(CompletionPicture, ConfettiShowsInFrontOfTheBusFillAndStarsOnScreen) {
    const GlWindow size = GetParam();
    const Vec2 screen(float(size.width), float(size.height));
    const std::string tag = std::to_string(size.width) + "x" + std::to_string(size.height);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GamePlayWorld fx(size);
    ASSERT_NE(fx.renderer, nullptr) << "no OpenGL 3.3 context on the offscreen driver, see the log";
    // The last level of a ten: the extra celebration bursts while the bus stands in the bay.
    LevelManager* lm = fx.play(9, 0);
    ASSERT_TRUE(lm && lm->levelLoaded());
    GameObject& bus = *lm->Player.get();
    const Camera& cam = *fx.w->find("Main Camera")->getComponent<Camera>();
    run(fx, 0.3f);
    fx.bus()->OnTriggerEnter(*lm->currentobj->child(levels::LevelBuilder::Finish));
    run(fx, 0.6f);
    Time& time = fx.w->time();
    time.timeScale = 0.f;  // the pieces hold still between the pictures

    GameObject& party = *lm->lvlcompleteParticles.get();
    ASSERT_TRUE(party.activeInHierarchy());
    const PixelBox busBox = screenBox(cam, bus, screen);
    auto [with, without] = withAndWithout(fx, party);
    keep(with, "completion_fill_" + tag + ".png");
    const int overBus = changedPixels(with, without, busBox);
    bus.setActive(false);
    auto [clearWith, clearWithout] = withAndWithout(fx, party);
    bus.setActive(true);
    const int overBusAlone = changedPixels(clearWith, clearWithout, busBox);
    EXPECT_GT(changedPixels(clearWith, clearWithout, wholeScreen(with)), int(screen.x * screen.y) / 200)
        << "confetti on the screen";
    EXPECT_GT(overBusAlone, 0) << "confetti where the bus stands";
    EXPECT_GE(overBus, overBusAlone * 9 / 10) << "the bus hides the confetti in front of the camera";
    EXPECT_GT(pixelsLike(with, *lm->parkingPanelFill->findChild("Track"), Color(0.26f, 0.75f, 0.29f, 1.f)),
              50)
        << "the parking fill's green bar";

    // The level-complete screen: its confetti bursts around the card, the stars come out.
    time.timeScale = 1.f;
    run(fx, 1.2f);  // the fill's clip ends, the screen opens
    ASSERT_TRUE(lm->lvlCompletePanel->activeInHierarchy());
    run(fx, 1.f);
    time.timeScale = 0.f;
    GameObject& burst = *lm->levelCompleteEffect.get();
    auto [done, doneWithout] = withAndWithout(fx, burst);
    keep(done, "completion_" + tag + ".png");
    EXPECT_GT(changedPixels(done, doneWithout, wholeScreen(done)), int(screen.x * screen.y) / 400)
        << "confetti around the level-complete card";
    time.timeScale = 1.f;
    run(fx, 1.f);  // every star out
    const Bitmap& stars = draw(fx);
    const starFxController& reveal = *lm->starReveal.get();
    ASSERT_GT(reveal.ea, 0);
    for (int i = 0; i < reveal.ea; ++i)
        EXPECT_GT(pixelsLike(stars, *reveal.starFX[size_t(i)].get(), Color(1.f, 0.62f, 0.11f, 1.f)), 100)
            << "star " << i;
}

INSTANTIATE_TEST_SUITE_P(Sizes, CompletionPicture,
                         ::testing::Values(GlWindow{1280, 720, true}, GlWindow{1920, 1080, true},
                                           GlWindow{800, 600, true}, GlWindow{720, 1280, true}),
                         [](const auto& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

}  // namespace
}  // namespace bp::test
