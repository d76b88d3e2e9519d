// The sandbox as the player first sees it, drawn off-screen at 1280x720 with the bus's
// physics, the follow camera and the on-screen controls painted by the UI renderer.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "TestHost.h"
#include "game/vehicle/VehicelController.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "physics/PhysicsWorld.h"
#include "render/MeshRenderer.h"
#include "render/NullRenderer.h"
#include "scenes/Sandbox.h"
#include "ui/UiRenderer.h"
#include "ui/UiSystem.h"

namespace bp::test {
namespace {

Color pixelUp(const Bitmap& b, int x, int yUp) {
    return b.get(x, b.height() - 1 - yUp);
}

// The sandbox on a host with physics, input and UI; drawn by the GL renderer in a hidden
// window (desktop GL, or GL ES when asked), or by the null renderer where only the
// behaviour matters.
struct SandboxWorld {
    TestHost w;
    RenderSystem* renderer;
    ScriptedInput& script;
    UiSystem& ui;

    explicit SandboxWorld(bool gl, bool gles = false)
        : w({.video = gl ? host::Video::HiddenWindow : host::Video::Headless,
             .gles = gles,
             .audio = host::Audio::None,
             .store = host::Store::None,
             .vsync = false}),
          renderer(w.host.renderer()),
          script(w.host.scripted()),
          ui(*w.host.ui()) {
        if (renderer) buildSandbox(w.world, {.engineSound = false});
    }
    bool ok() const { return renderer != nullptr; }
    const UiWidgetInfo* widget(std::string_view name) {
        widgets_ = ui.widgets();
        for (const auto& i : widgets_)
            if (i.path.ends_with(name)) return &i;
        return nullptr;
    }

  private:
    std::vector<UiWidgetInfo> widgets_;
};

TEST(SandboxRender, BusSkyAndPedalsWhereTheyBelong) {
    SandboxWorld fx(true);
    BP_REQUIRE_GL(fx);
    fx.renderer->uninstall(fx.w.world);  // undrawn frames: the bus settles on its springs
    fx.w.frames(19);
    fx.renderer->install(fx.w.world);
    fx.renderer->requestScreenshot("");
    fx.w.frames(1);
    const Bitmap& shot = fx.renderer->lastCapture();
    if (const char* dir = std::getenv("BP_SHOT_DIR")) shot.writePng(std::string(dir) + "/sandbox.png");
    ASSERT_EQ(shot.width(), 1280);
    ASSERT_EQ(shot.height(), 720);

    // Not blank: the picture spans dark tyres to bright paint and sky.
    Color lo(1.f), hi(0.f);
    for (int y = 0; y < 720; y += 8)
        for (int x = 0; x < 1280; x += 8)
            lo = glm::min(lo, shot.get(x, y)), hi = glm::max(hi, shot.get(x, y));
    EXPECT_GT(glm::length(Vec3(hi - lo)), 1.f);

    // Sky along the top edge, over the middle of the lot.
    for (int x : {560, 640, 720}) {
        Color sky = pixelUp(shot, x, 714);
        EXPECT_GT(sky.b, sky.r + 0.1f) << x;
        EXPECT_GT(sky.b, 0.6f) << x;
    }
    // The bus near the centre of the picture, in its amber paint.
    Camera* cam = fx.w->find("Main Camera")->getComponent<Camera>();
    GameObject* bus = fx.w->findWithTag("Player");
    ASSERT_TRUE(cam && bus);
    Vec3 c = cam->worldToScreen(bus->transform().transformPoint({0.f, 1.6f, 0.f}), {1280, 720});
    EXPECT_NEAR(c.x, 640.f, 60.f);
    EXPECT_NEAR(c.y, 360.f, 160.f);
    int painted = 0, total = 0;
    for (int y = int(c.y) - 80; y < int(c.y) + 80; y += 4)
        for (int x = int(c.x) - 80; x < int(c.x) + 80; x += 4, ++total) {
            Color p = pixelUp(shot, x, y);
            painted += p.r > 0.6f && p.g > 0.35f && p.g < p.r * 0.9f && p.b < 0.35f;
        }
    EXPECT_GT(painted, total / 3);

    // The accelerator pedal bottom-right: its green face around the button's centre.
    const UiWidgetInfo* accel = fx.widget("Accelerator");
    ASSERT_NE(accel, nullptr);
    EXPECT_GT(accel->center.x, 1280 * 0.75f);
    EXPECT_LT(accel->center.y, 720 * 0.4f);
    int green = 0, samples = 0;
    for (int dy = -60; dy <= 60; dy += 10)
        for (int dx = -60; dx <= 60; dx += 10, ++samples) {
            Color p = pixelUp(shot, int(accel->center.x) + dx, int(accel->center.y) + dy);
            green += p.g > 0.55f && p.g > p.r + 0.15f && p.g > p.b + 0.15f;
        }
    EXPECT_GT(green, samples / 2);
}

// Holding the on-screen accelerator drives the bus forward; letting go lets go.
TEST(SandboxRender, PedalButtonDrivesTheBus) {
    SandboxWorld fx(false);
    fx.w.frames(30);
    auto* vc = fx.w->findObjectOfType<VehicelController>();
    ASSERT_NE(vc, nullptr);
    float z0 = vc->transform().position().z;
    const UiWidgetInfo* accel = fx.widget("Accelerator");
    ASSERT_NE(accel, nullptr);
    Vec2 at = accel->center;
    fx.script.touchDown(0, at);
    fx.w.frames(3);
    EXPECT_TRUE(vc->controls.Accelerate);
    fx.w.frames(120);
    EXPECT_GT(vc->transform().position().z, z0 + 1.f);
    fx.script.touchUp(0, at);
    fx.w.frames(2);
    EXPECT_FALSE(vc->controls.Accelerate);
}

// The steering buttons turn the front wheels, and the wheel meshes ride on the objects
// the physics moves, so what is drawn steers with them; the cab's wheel turns too.
TEST(SandboxRender, SteeringTurnsTheDrawnWheels) {
    SandboxWorld fx(false);
    fx.w.frames(30);
    GameObject* bus = fx.w->findWithTag("Player");
    ASSERT_NE(bus, nullptr);
    GameObject* front = bus->findChild("Wheel_FR");
    GameObject* rear = bus->findChild("Wheel_BR");
    GameObject* steering = bus->findChild("Steering");
    ASSERT_TRUE(front && rear && steering);
    for (GameObject* o : {front, rear, steering})
        EXPECT_NE(o->getComponent<MeshRenderer>(), nullptr) << o->name;
    const UiWidgetInfo* right = fx.widget("SteerRight");
    ASSERT_NE(right, nullptr);
    Vec2 at = right->center;
    Quat wheelRest = steering->transform().localRotation;
    fx.script.touchDown(1, at);
    fx.w.frames(60);
    auto yawOff = [&](GameObject* o) {
        Vec3 f = bus->transform().inverseTransformDirection(o->transform().rotation() * Vec3(0, 0, 1));
        return std::atan2(f.x, f.z) * kRad2Deg;
    };
    EXPECT_GT(yawOff(front), 5.f);  // + is right
    EXPECT_NEAR(yawOff(rear), 0.f, 1.f);
    EXPECT_GT(AngleBetween(steering->transform().localRotation, wheelRest), 20.f);
    fx.script.touchUp(1, at);
}

// The phones' API: the same sandbox through an OpenGL ES 3.0 context (Mesa's ES driver
// here) comes out as the desktop path draws it, pixel for pixel within rounding.
TEST(SandboxRender, TheEsPathDrawsWhatTheDesktopPathDraws) {
    auto shoot = [](bool gles, std::string& backend) {
        SandboxWorld fx(true, gles);
        if (!fx.ok()) return Bitmap();
        backend = fx.renderer->backendName();
        fx.renderer->uninstall(fx.w.world);
        fx.w.frames(19);
        fx.renderer->install(fx.w.world);
        fx.renderer->requestScreenshot("");
        fx.w.frames(1);
        return fx.renderer->lastCapture();
    };
    std::string desktopName, esName;
    const Bitmap desktop = shoot(false, desktopName);
    const Bitmap es = shoot(true, esName);
    ASSERT_FALSE(desktop.empty()) << "no OpenGL 3.3 context, see the log";
    ASSERT_FALSE(es.empty()) << "no OpenGL ES 3.0 context, see the log";
    if (const char* dir = std::getenv("BP_SHOT_DIR")) es.writePng(std::string(dir) + "/sandbox_es.png");
    EXPECT_EQ(desktopName, "opengl");
    EXPECT_EQ(esName, "opengl es");
    ASSERT_EQ(es.width(), desktop.width());
    ASSERT_EQ(es.height(), desktop.height());
    double diff = 0;
    int far = 0, n = 0;
    for (int y = 0; y < es.height(); y += 2)
        for (int x = 0; x < es.width(); x += 2, ++n) {
            float d = glm::length(Vec3(es.get(x, y)) - Vec3(desktop.get(x, y)));
            diff += d;
            far += d > 0.15f;
        }
    EXPECT_LT(diff / n, 0.01) << "mean colour difference";
    EXPECT_LT(far, n / 200) << "pixels that differ visibly";
    // And it is a picture, not two equally blank ones: the bus's paint under the camera.
    int yellow = 0;
    for (int y = 300; y < 600; y += 4)
        for (int x = 540; x < 740; x += 4) {
            Color p = es.get(x, y);  // rows top first
            yellow += p.r > 0.7f && p.g > 0.5f && p.b < 0.3f;
        }
    EXPECT_GT(yellow, 300);
}

}  // namespace
}  // namespace bp::test
