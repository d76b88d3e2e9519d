// Renders the widget gallery off-screen and writes a PNG:
//   ui_panel_shot OUT.png [--soft] [width height]
// Through the GL renderer in a hidden window (run with SDL_VIDEODRIVER=offscreen where
// there is no display); with --soft, or when no GL 3.3 context can be had, through the
// software rasteriser.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SoftRaster.h"
#include "UiGallery.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "render/Draw2D.h"
#include "render/GLRenderer.h"
#include "render/Window.h"
#include "ui/UiRenderer.h"
#include "ui/UiSystem.h"

namespace {

// Two frames: the first lays out, the second shows the "pressed" button held down.
void holdPressed(bp::World& world, bp::ScriptedInput& input, const bp::test::UiGallery& g) {
    world.frame(1.f / 60.f);
    bp::Vec2 centre = g.pressed->gameObject().getComponent<bp::RectTransform>()->worldCorners().center();
    input.touchDown(0, centre);
}

}  // namespace

int main(int argc, char** argv) {
    const char* out = nullptr;
    bool soft = false;
    int dims[2] = {1920, 1080}, nd = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--soft") == 0)
            soft = true;
        else if (!out)
            out = argv[i];
        else if (nd < 2)
            dims[nd++] = std::atoi(argv[i]);
    }
    if (!out || dims[0] < 16 || dims[1] < 16) {
        std::fprintf(stderr, "usage: %s OUT.png [--soft] [width height]  (at least 16 x 16)\n", argv[0]);
        return 2;
    }
    bp::Vec2 size{float(dims[0]), float(dims[1])};

    bp::World world;
    bp::InputSystem inputSystem(world);
    bp::ScriptedInput input;
    inputSystem.addBackend(&input);
    bp::UiSystem ui(world);
    ui.setScreenSize(size);
    bp::test::UiGallery g = bp::test::buildUiGallery(world);

    std::unique_ptr<bp::Window> window;
    std::unique_ptr<bp::RenderSystem> renderer;
    if (!soft) {
        window = bp::Window::open(
            {.title = "ui panel", .width = dims[0], .height = dims[1], .hidden = true, .vsync = false});
        if (window) renderer = bp::createGLRenderer(*window);
        if (!renderer) std::fprintf(stderr, "no GL 3.3 context: drawing in software\n");
    }

    int status = 1;
    if (renderer) {
        renderer->install(world);
        bp::UiRenderer painter;
        painter.attach(*renderer, ui);
        holdPressed(world, input, g);
        renderer->requestScreenshot(out);
        world.frame(1.f / 60.f);
        status = renderer->screenshotsWritten() == 1 ? 0 : 1;
        painter.detach();
        renderer->uninstall(world);
    } else {
        holdPressed(world, input, g);
        world.frame(1.f / 60.f);
        bp::Draw2D d;
        bp::UiRenderer::paint(ui.drawList(), d);
        bp::Bitmap picture(dims[0], dims[1], bp::Color(0.f, 0.f, 0.f, 1.f));
        bp::test::rasterise(d, picture);
        status = picture.writePng(out) ? 0 : 1;
    }
    inputSystem.removeBackend(&input);
    return status;
}
