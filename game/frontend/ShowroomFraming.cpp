/*
 * Chooses the portrait or landscape view from the screen's shape and puts it on this object's
 * transform and camera, at start and at every late update, so a turned screen is framed anew.
 */
#include "game/frontend/ShowroomFraming.h"

#include "core/GameObject.h"
#include "core/World.h"
#include "render/Camera.h"
#include "render/RenderSystem.h"
#include "ui/OrientationPlace.h"
#include "ui/UiSystem.h"

namespace frontend {

using namespace bp;

void ShowroomFraming::frame() {
    Vec2 screen(16.f, 9.f);
    if (auto* r = world().service<RenderSystem>())
        screen = r->drawableSize();
    else if (auto* ui = world().service<UiSystem>())
        screen = ui->screenSize();
    const View& v = isPortrait(screen) ? portrait : landscape;
    // Position comes first, because the turn towards the target depends on it.
    transform().localPosition = v.position;
    transform().lookAt(v.lookAt);
    if (auto* cam = gameObject().getComponent<Camera>()) cam->fieldOfView = v.fieldOfView;
}

}  // namespace frontend
