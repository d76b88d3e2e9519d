/*
 * Each late update tests whether the bay is on screen, eases the arrow's size towards shown or
 * hidden, then places and turns it over the bus. The sight test comes first because it sets the
 * size aimed for, and the placing is skipped once the arrow is fully hidden. The bay is looked up
 * afresh each time, so a change of level needs no call here.
 */
#include "game/levels/BayArrow.h"

#include <algorithm>
#include <cmath>

#include "core/World.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/LevelManager.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "render/RenderSystem.h"

namespace levels {

using namespace bp;

GameObject* bayInPlay() {
    LevelManager* lm = LevelManager::instance.get();
    GameObject* level = lm ? lm->currentobj.get() : nullptr;
    GameObject* finish = level ? level->child(LevelBuilder::Finish) : nullptr;
    if (!finish) return nullptr;
    GameObject* bay = finish->findChild("Bay");
    return bay ? bay : finish;
}

void BayArrow::LateUpdate() {
    GameObject* b = bus.get();
    Camera* cam = camera.get();
    GameObject* bay = bayInPlay();
    const bool playing = b && cam && bay && b->activeInHierarchy();
    if (playing) {
        Vec2 screen(1280.f, 720.f);
        if (auto* r = world().service<RenderSystem>()) screen = r->drawableSize();
        // At least one pixel each way, since the projected point is divided by this size.
        screen = glm::max(screen, Vec2(1.f));
        // The bay counts as seen when its middle or its sign is on screen, in front.
        inSight_ = false;
        for (float up : {0.f, 2.5f}) {
            Vec3 s = cam->worldToScreen(bay->transform().position() + Vec3(0, up, 0), screen);
            Vec2 f = Vec2(s) / screen;
            // The depth test rejects points behind the camera, whose x and y could still look
            // valid. With a margin of 0.06 on a 1280 wide screen, x must lie between 76.8 and
            // 1203.2.
            if (s.z > 0.f && s.z < 1.f && f.x > screenMargin && f.x < 1.f - screenMargin &&
                f.y > screenMargin && f.y < 1.f - screenMargin)
                inSight_ = true;
        }
    }
    const float dt = world().time().deltaTime;
    const float want = playing && !inSight_ ? 1.f : 0.f;
    // Covers a share of the remaining gap: at speed 6 and 1/60 s, a tenth per frame. The clamp
    // stops a long frame from overshooting.
    shown_ += (want - shown_) * Clamp01(showSpeed * dt);
    // Easing alone only creeps towards zero, so a small remainder is cut off to let the renderers
    // switch off.
    if (want == 0.f && shown_ < 0.02f) shown_ = 0.f;
    for (MeshRenderer* r : gameObject().getComponents<MeshRenderer>()) r->setEnabled(shown_ > 0.f);
    if (!playing || shown_ <= 0.f) return;

    bob_ += dt;
    const Vec3 from = b->transform().position();
    Vec3 to = bay->transform().position() - from;
    to.y = 0.f;
    // With the bus right over the bay there is no direction to normalize, so +Z stands in.
    const Vec3 forward = glm::length(to) > 1e-3f ? glm::normalize(to) : Vec3(0.f, 0.f, 1.f);
    Transform& t = transform();
    const Vec3 at = from + Vec3(0.f, height + 0.15f * std::sin(bob_ * 3.f), 0.f);
    t.setPosition(at);
    // Flat on its way to the bay, its face tipped half towards the camera, so it reads
    // from behind the bus as well as from above.
    Vec3 toEye = cam->transform().position() - at;
    // Dropping the part along the arrow leaves a tilt about its own axis, so tipping the face
    // cannot swing the point off the bay.
    toEye -= forward * glm::dot(toEye, forward);
    Vec3 up(0.f, 1.f, 0.f);
    if (glm::length(toEye) > 1e-3f) up = glm::normalize(up + glm::normalize(toEye));
    t.setRotation(LookRotation(forward, up));
    t.localScale = Vec3(1.3f * std::max(shown_, 0.01f));
}

void BayArrow::remapRefs(const CloneMap& map) {
    map.apply(bus);
    map.apply(camera);
}

}  // namespace levels
