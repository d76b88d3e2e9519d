/*
 * Turns the world's live components into flat lists a renderer can walk, and supplies the culling
 * and grouping that work on them. gather() fills the lists, each item carrying a world matrix and
 * bounding sphere; a Frustum built from a camera's matrix tests those spheres; groupForDrawing
 * then batches item pointers. Items borrow their mesh and component, so the lists must not outlive
 * either.
 */
#include "render/RenderScene.h"

#include <algorithm>

#include "core/GameObject.h"

namespace bp {

Frustum Frustum::fromMatrix(const Mat4& m) {
    // Gribb-Hartmann: rows of the clip matrix combined.
    Frustum f;
    Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]), r1(m[0][1], m[1][1], m[2][1], m[3][1]),
        r2(m[0][2], m[1][2], m[2][2], m[3][2]), r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // Clip space keeps -w <= x <= w, so r3 + r0 is the left plane and r3 - r0 the right; y and z
    // follow the same pattern.
    f.planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Vec4& p : f.planes) {
        float l = glm::length(Vec3(p));
        // Unit normals make the plane value a true distance, which sphereVisible compares with a
        // radius. A degenerate plane is left undivided.
        if (l > 1e-12f) p /= l;
    }
    return f;
}

// Rejects a sphere only when it lies wholly behind one plane, so one just outside a frustum corner
// can still pass.
bool Frustum::sphereVisible(const Vec3& c, float r) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -r) return false;
    return true;
}

bool sameLook(const Material& a, const Material& b) {
    return a.baseColor == b.baseColor && a.texture == b.texture && a.textureScale == b.textureScale &&
           a.emissive == b.emissive && a.emissiveStrength == b.emissiveStrength &&
           a.emissiveLightsOn == b.emissiveLightsOn && a.lightsOnly == b.lightsOnly &&
           a.specular == b.specular && a.shininess == b.shininess && a.unlit == b.unlit && a.fog == b.fog &&
           a.blend == b.blend && a.doubleSided == b.doubleSided;
}

bool drawsTogether(const RenderItem& a, const RenderItem& b, bool depthOnly) {
    if (a.mesh != b.mesh) return false;
    if (depthOnly) return true;
    return a.renderer->receiveShadows == b.renderer->receiveShadows &&
           sameLook(a.renderer->material, b.renderer->material);
}

void groupForDrawing(const std::vector<const RenderItem*>& items, bool depthOnly, std::vector<DrawGroup>& out,
                     size_t& groupCount) {
    // Only the first groupCount entries of out are valid; later ones may hold stale pointers from
    // an earlier call. Items with meshes A, B, A give two groups: A with two items, then B.
    groupCount = 0;
    for (const RenderItem* it : items) {
        // Few distinct meshes per frame (tens), so a scan of the open groups is cheap.
        DrawGroup* g = nullptr;
        for (size_t i = 0; i < groupCount; ++i)
            if (drawsTogether(*out[i].items.front(), *it, depthOnly)) {
                g = &out[i];
                break;
            }
        if (!g) {
            if (groupCount == out.size()) out.emplace_back();
            g = &out[groupCount++];
            g->items.clear();
        }
        g->items.push_back(it);
    }
}

void RenderScene::gather(const World& world) {
    cameras.clear();
    items.clear();
    confetti.clear();
    sun = nullptr;
    air = AtmosphereSettings{};
    hasAtmosphere = false;
    particleCount = 0;
    // The world keeps these lists while the hierarchy stays unchanged: no walk, no casts.
    for (MeshRenderer* mr : world.liveComponents<MeshRenderer>()) {
        if (!mr->mesh || mr->mesh->indices.empty()) continue;
        RenderItem it;
        it.renderer = mr;
        it.mesh = mr->mesh.get();
        it.model = mr->transform().worldMatrix() * mr->localOffset;
        it.center = Vec3(it.model * Vec4(mr->mesh->boundsCenter(), 1.f));
        Vec3 s(glm::length(Vec3(it.model[0])), glm::length(Vec3(it.model[1])),
               glm::length(Vec3(it.model[2])));
        // The largest axis scale is used so the sphere still covers a stretched mesh: radius 3
        // scaled by (1, 2, 1) becomes 6.
        it.radius = mr->mesh->boundsRadius() * std::max({s.x, s.y, s.z});
        items.push_back(it);
    }
    for (Camera* cam : world.liveComponents<Camera>()) cameras.push_back(cam);
    for (ConfettiEmitter* ce : world.liveComponents<ConfettiEmitter>()) {
        if (ce->particles().empty()) continue;
        confetti.push_back(ce);
        particleCount += int(ce->particles().size());
    }
    for (DirectionalLight* l : world.liveComponents<DirectionalLight>()) {
        sun = l;
        break;
    }
    for (Atmosphere* a : world.liveComponents<Atmosphere>()) {
        air = a->settings;
        hasAtmosphere = true;
        break;
    }
    // Stable, so cameras of equal depth keep the world's order.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](Camera* a, Camera* b) { return a->depth < b->depth; });
}

}  // namespace bp
