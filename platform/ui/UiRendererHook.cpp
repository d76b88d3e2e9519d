// Hooking the UI painter into the render system's present-time painters. Kept apart
// from the painting so code that only paints into a Draw2D does not need a renderer.
#include "render/RenderSystem.h"
#include "ui/UiRenderer.h"
#include "ui/UiSystem.h"

namespace bp {

void UiRenderer::attach(RenderSystem& render, UiSystem& ui, int order) {
    detach();
    int id = render.addPainter(
        [this, &ui](Draw2D& d, Vec2 drawable) {
            paint(ui.drawList(), d, style);
            // The next layout follows a resized window.
            if (drawable.x > 0.f && drawable.y > 0.f && drawable != ui.screenSize())
                ui.setScreenSize(drawable);
        },
        order);
    unhook_ = [&render, id] { render.removePainter(id); };
}

}  // namespace bp
