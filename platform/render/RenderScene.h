// What one frame draws, gathered from the World once and shared by every renderer
// (so the null renderer culls and counts exactly as the GL one does): the cameras in
// draw order, the sun, the atmosphere, every active mesh renderer with its world matrix,
// and the live confetti.
#pragma once

#include <array>
#include <vector>

#include "core/World.h"
#include "render/Atmosphere.h"
#include "render/Camera.h"
#include "render/ConfettiEmitter.h"
#include "render/DirectionalLight.h"
#include "render/MeshRenderer.h"

namespace bp {

struct RenderItem {
    const MeshRenderer* renderer = nullptr;
    const Mesh* mesh = nullptr;
    Mat4 model{1.f};
    Vec3 center{0.f};  // world bounding sphere
    float radius = 0.f;
};

struct Frustum {
    std::array<Vec4, 6> planes;  // inside where dot(plane.xyz, p) + plane.w >= 0
    static Frustum fromMatrix(const Mat4& viewProjection);
    bool sphereVisible(const Vec3& center, float radius) const;
};

// Items drawn by one instanced call: the same mesh with the same look (a level's forty
// cones), or for the shadow pass the same mesh alone. Groups keep the order of their
// first item, so a near-first sort still mostly holds.
struct DrawGroup {
    std::vector<const RenderItem*> items;
};
bool sameLook(const Material& a, const Material& b);
bool drawsTogether(const RenderItem& a, const RenderItem& b, bool depthOnly);
// `out` is reused between frames (its vectors keep their capacity).
void groupForDrawing(const std::vector<const RenderItem*>& items, bool depthOnly, std::vector<DrawGroup>& out,
                     size_t& groupCount);

struct RenderScene {
    std::vector<Camera*> cameras;  // active, by depth
    DirectionalLight* sun = nullptr;
    AtmosphereSettings air;  // the first Atmosphere's, else the defaults
    bool hasAtmosphere = false;
    std::vector<RenderItem> items;
    std::vector<const ConfettiEmitter*> confetti;
    int particleCount = 0;

    void gather(const World& world);
};

}  // namespace bp
