// Renders the widget gallery off-screen with the software rasteriser and writes a PNG:
//   ui_panel_shot docs/screenshots/ui_panel.png [width height]
#include <cstdio>
#include <cstdlib>

#include "SoftRaster.h"
#include "UiGallery.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "render/Draw2D.h"
#include "ui/UiRenderer.h"
#include "ui/UiSystem.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [width height]\n", argv[0]);
        return 2;
    }
    bp::Vec2 size(1920.f, 1080.f);
    if (argc >= 4) size = bp::Vec2(float(std::atoi(argv[2])), float(std::atoi(argv[3])));
    if (size.x < 16 || size.y < 16) {
        std::fprintf(stderr, "width and height must be at least 16\n");
        return 2;
    }

    bp::World world;
    bp::InputSystem inputSystem(world);
    bp::ScriptedInput input;
    inputSystem.addBackend(&input);
    bp::UiSystem ui(world);
    ui.setScreenSize(size);
    bp::test::UiGallery g = bp::test::buildUiGallery(world);
    world.frame(1.f / 60.f);
    // Hold a finger on the "pressed" button so it shows that look.
    auto centre = g.pressed->gameObject().getComponent<bp::RectTransform>()->worldCorners().center();
    input.touchDown(0, centre);
    world.frame(1.f / 60.f);

    bp::Draw2D d;
    bp::UiRenderer::paint(ui.drawList(), d);
    bp::Bitmap picture(int(size.x), int(size.y), bp::Color(0.f, 0.f, 0.f, 1.f));
    bp::test::rasterise(d, picture);
    inputSystem.removeBackend(&input);
    return picture.writePng(argv[1]) ? 0 : 1;
}
