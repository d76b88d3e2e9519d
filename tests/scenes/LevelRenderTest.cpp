// A level drawn off-screen by the GL renderer (SDL's offscreen driver, Mesa): the bay's
// cyan glow must show, both from the follow camera behind the bus at the start and from
// above the bay.
#include <gtest/gtest.h>

#include <cstdlib>

#include "LevelSceneFixture.h"
#include "game/levels/LevelBuilder.h"
#include "render/Camera.h"
#include "render/GLRenderer.h"
#include "render/Window.h"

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

const Bitmap& capture(LevelSceneWorld& fx, int undrawn) {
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
    LevelSceneWorld fx(true);
    ASSERT_NE(fx.renderer, nullptr) << "no OpenGL 3.3 context on the offscreen driver, see the log";
    ASSERT_NE(fx.build(0), nullptr);  // a straight lane 37 m into the bay
    GameObject* bay = fx.level->child(levels::LevelBuilder::Finish)->findChild("Bay");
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

}  // namespace
}  // namespace bp::test
