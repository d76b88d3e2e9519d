/*
 * Turns a fraction of the view into a local position at the wanted depth, on enabling and again in
 * every LateUpdate, so a resized screen or changed field of view is followed.
 */
#include "game/levels/ViewAnchor.h"

#include <cmath>

#include "core/GameObject.h"
#include "core/World.h"
#include "render/Camera.h"
#include "render/RenderSystem.h"
#include "ui/UiSystem.h"

namespace levels {

using namespace bp;

Vec3 ViewAnchor::localPositionFor(Vec2 screen) const {
    const Camera* cam = camera.get();
    const float fov = cam ? cam->fieldOfView : 60.f;
    const float aspect = screen.x > 0.f && screen.y > 0.f ? screen.x / screen.y : 16.f / 9.f;
    // Half the view's height at that depth: 60 degrees at 8 m gives about 4.62 m, so viewport y =
    // 1 lies 4.62 m up and 0.5 on the axis.
    const float halfUp = std::tan(fov * 0.5f * kDeg2Rad) * distance;
    return {(viewport.x * 2.f - 1.f) * halfUp * aspect, (viewport.y * 2.f - 1.f) * halfUp, distance};
}

void ViewAnchor::place() {
    Vec2 screen(16.f, 9.f);
    if (auto* r = world().service<RenderSystem>())
        screen = r->drawableSize();
    else if (auto* ui = world().service<UiSystem>())
        screen = ui->screenSize();
    // In metres of the world, whatever scale the camera's own parents carry.
    Vec3 scale(1.f);
    if (GameObject* parent = gameObject().parent()) scale = parent->transform().lossyScale();
    // The floor keeps a zero scale from dividing by zero.
    transform().localPosition = localPositionFor(screen) / glm::max(scale, Vec3(1e-4f));
}

}  // namespace levels
