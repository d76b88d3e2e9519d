/*
 * Turns mesh data and materials into renderer components on world objects, for a bus and for a
 * demonstration lot. Bus dressing finds parts by name in an existing object tree, so the tree must
 * be built and named before it is dressed; the spawning function does both in that order. The lot
 * builder works top down: root and theme first, then ground, bay, obstacles and surroundings as
 * children of that root. Each surface gathers its geometry in a mesh builder, which is built once
 * and handed to a renderer.
 */
#include "game/art/ArtLot.h"

#include <functional>

#include "core/GameObject.h"
#include "game/art/GroundArt.h"
#include "game/art/LevelArt.h"
#include "game/art/PropArt.h"
#include "render/GlowPulse.h"
#include "render/MeshRenderer.h"

namespace bp::art {

namespace {
// Depth-first search that tries an object's own children before descending, so a direct child wins
// over a deeper namesake. Among deeper matches, the first branch in child order wins. Null means
// the name is nowhere below root.
GameObject* findBelow(GameObject& root, const std::string& name) {
    if (GameObject* c = root.findChild(name)) return c;
    for (const auto& ch : root.children())
        if (GameObject* g = findBelow(*ch, name)) return g;
    return nullptr;
}

// Adds a further renderer on each call, which lets one object carry several meshes with different
// materials. The returned reference is for settings the parameters don't cover, such as
// localOffset.
MeshRenderer& addRenderer(GameObject& o, MeshPtr mesh, const Material& m, bool shadows = true) {
    auto& r = o.addComponent<MeshRenderer>();
    r.mesh = std::move(mesh);
    r.material = m;
    r.castShadows = shadows;
    return r;
}
}  // namespace

// Missing parts are skipped and lower the count; a missing body still gets its meshes, on the
// root. Nothing checks for earlier dressing, so a second call on the same bus would stack
// duplicate renderers.
int dressBus(GameObject& bus, const BusModel& model, const BusPartNames& names) {
    int found = 0;
    GameObject* body = findBelow(bus, names.body);
    found += body != nullptr;
    GameObject& b = body ? *body : bus;
    // The body meshes are in bus space; undo the body child's own offset from the root.
    Mat4 offset(1.f);
    // The first product is the body's pose relative to the bus, and its inverse takes bus space to
    // body space. With the body raised 1 m, the offset lowers the meshes by 1 m, so they land
    // where the model put them. It is computed once, so later body movement still carries the
    // meshes along.
    if (body)
        offset = glm::inverse(bus.transform().worldMatrix()) * body->transform().worldMatrix(),
        offset = glm::inverse(offset);
    addRenderer(b, model.body, paintMaterial()).localOffset = offset;
    addRenderer(b, model.glass, glassMaterial(), false).localOffset = offset;
    addRenderer(b, model.lights, lightsMaterial(), false).localOffset = offset;
    // Beams are optional in a model and don't affect the returned count.
    if (model.beams) {
        MeshRenderer& beams = addRenderer(b, model.beams, beamMaterial(), false);
        beams.localOffset = offset;
        beams.receiveShadows = false;
    }
    for (int i = 0; i < 4; ++i) {
        GameObject* w = findBelow(bus, names.wheels[i]);
        if (!w) continue;
        ++found;
        Material m = paintMaterial();
        m.specular = 0.2f;
        addRenderer(*w, model.wheel, m);
    }
    if (GameObject* s = findBelow(bus, names.steering)) {
        ++found;
        addRenderer(*s, model.steeringWheel, paintMaterial(), false);
    }
    return found;
}

GameObject& spawnBusModel(World& world, const BusModel& model, GameObject* parent,
                          const BusPartNames& names) {
    GameObject& bus = world.createObject("Bus", parent);
    // The children take their names from the same struct dressBus searches with, so all six parts
    // are found. They must exist before that call.
    world.createObject(names.body, &bus);
    for (int i = 0; i < 4; ++i)
        world.createObject(names.wheels[i], &bus).transform().localPosition = model.wheelCenters[size_t(i)];
    world.createObject(names.steering, &bus).transform().localPosition = model.steeringWheelPosition;
    dressBus(bus, model, names);
    return bus;
}

ArtLot buildArtLot(World& world, const ArtLotDesc& d) {
    World::BuildScope scope(world);
    const ThemeLook& look = themeLook(d.theme);
    ArtLot lot;
    lot.root = &world.createObject("Lot");
    applyTheme(world, d.theme, lot.root);

    GameObject& ground = world.createObject("Ground", lot.root);
    {
        MeshBuilder b;
        buildAsphalt(b, d.size);
        addRenderer(ground, b.build("asphalt"), asphaltMaterial(look.asphalt), false);
        MeshBuilder paint;
        paint.color(look.paint);
        // A driving lane up the middle, slot rows down both sides.
        float hx = d.size.x * 0.5f, hz = d.size.y * 0.5f;
        // Runs from 2 m inside the near edge to 2 m short of the bay: z from -28 to 9.6 with the
        // default sizes.
        buildPaintedLine(paint, {{0.f, -hz + 2.f}, {0.f, d.bayCenter.z - d.baySize.y * 0.5f - 2.f}}, 0.15f,
                         true);
        // The fifth point repeats the first to close the outline.
        buildPaintedLine(paint,
                         {{-hx + 1.f, -hz + 1.f},
                          {hx - 1.f, -hz + 1.f},
                          {hx - 1.f, hz - 1.f},
                          {-hx + 1.f, hz - 1.f},
                          {-hx + 1.f, -hz + 1.f}},
                         0.2f);
        // The default 60 m length gives 44 / 2.8 = 15.7, cut to 15 slots. The lower bound keeps
        // one slot on a lot too short for any.
        int slots = std::max(1, int((d.size.y - 16.f) / 2.8f));
        paint.pushRotate(90.f, {0, 1, 0});
        // Under the quarter turn, the first coordinate runs along the lot's length and the third
        // across its width. On a 40 m wide lot the rows start at 13 and -18.5 across; with 5.5 m
        // deep slots both stay 1.5 m inside the edge.
        buildSlotRow(paint, {-hz + 6.f, 0.f, hx - 7.f}, slots, {2.8f, 5.5f});
        buildSlotRow(paint, {-hz + 6.f, 0.f, -hx + 1.5f}, slots, {2.8f, 5.5f});
        paint.pop();
        Material pm;
        pm.specular = 0.1f;
        addRenderer(ground, paint.build("lot_paint"), pm, false).receiveShadows = true;
        // Kerbs around the lot.
        MeshBuilder kerb;
        // Sides 0 and 1 run along x, 2 and 3 along z, and odd sides take the positive edge. Side 3
        // of the default lot is 60 m long at x = 20.15. Sides along z push two transforms, so they
        // must pop two.
        for (int side = 0; side < 4; ++side) {
            bool alongX = side < 2;
            float s = side % 2 ? 1.f : -1.f;
            float len = alongX ? d.size.x : d.size.y;
            kerb.pushTranslate(alongX ? Vec3(0, 0, s * (hz + 0.15f)) : Vec3(s * (hx + 0.15f), 0, 0));
            if (!alongX) kerb.pushRotate(90.f, {0, 1, 0});
            buildKerb(kerb, len);
            if (!alongX) kerb.pop();
            kerb.pop();
        }
        addRenderer(ground, kerb.build("lot_kerb"), Material{}, true);
    }

    lot.bay = &world.createObject("Bay", lot.root);
    lot.bay->transform().localPosition = d.bayCenter;
    lot.bay->transform().setLocalEulerAngles({0.f, d.bayYaw, 0.f});
    {
        MeshBuilder solid, glow;
        buildParkingBay(solid, glow, d.baySize);
        addRenderer(*lot.bay, solid.build("bay_sign"), paintMaterial());
        Material bm = bayMaterial();
        bm.emissiveStrength = look.bayGlow;
        addRenderer(*lot.bay, glow.build("bay_glow"), bm, false);
        auto& pulse = lot.bay->addComponent<GlowPulse>();
        // The pulse swings around the theme's own glow: a bayGlow of 2 would range from 1.2 to
        // 2.6.
        pulse.low = look.bayGlow * 0.6f;
        pulse.high = look.bayGlow * 1.3f;
    }

    if (d.obstacles) {
        lot.obstacles = &world.createObject("Obstacles", lot.root);
        // The props come from the levels' art, so the lot shows what the levels show.
        LevelArt art(d.theme);
        auto place = [&](const char* name, const char* kind, Vec3 p, float yaw, Vec3 size = Vec3(0.f),
                         unsigned variant = 0) {
            GameObject& o = world.createObject(name, lot.obstacles);
            o.transform().localPosition = p;
            o.transform().setLocalEulerAngles({0.f, yaw, 0.f});
            art.dress(o, kind, size, variant);
        };
        float bx = d.baySize.x * 0.5f + 1.2f;
        // Cones funnel into the bay, barriers behind it, bollards and cars beside it.
        for (int i = 0; i < 5; ++i) {
            float z = d.bayCenter.z - d.baySize.y * 0.5f - 8.f + 2.2f * float(i);
            place("cone", "cone", {-bx - 0.6f + 0.12f * float(i), 0, z}, 0.f);
            place("cone", "cone", {bx + 0.6f - 0.12f * float(i), 0, z}, 0.f);
        }
        place("barrier", "barrier", {d.bayCenter.x, 0, d.bayCenter.z + d.baySize.y * 0.5f + 2.4f}, 0.f,
              {4.f, 0.f, 0.f});
        // Three per side, at 30% of the bay length before its centre, level with it and 30%
        // beyond: z = 14.16, 18 and 21.84 by default.
        for (int i = 0; i < 3; ++i) {
            float z = d.bayCenter.z - d.baySize.y * 0.3f + float(i) * d.baySize.y * 0.3f;
            place("bollard", "bollard", {d.bayCenter.x - bx, 0, z}, 0.f);
            place("bollard", "bollard", {d.bayCenter.x + bx, 0, z}, 0.f);
        }
        place("car", "car", {d.bayCenter.x + bx + 2.4f, 0, d.bayCenter.z + 1.f}, 4.f, Vec3(0.f), 1);
        place("car", "car", {d.bayCenter.x - bx - 2.4f, 0, d.bayCenter.z - 2.f}, 178.f, Vec3(0.f), 4);
        // These two follow the lot's width to stay within the painted side slots, but their z is
        // fixed whatever the length.
        place("car", "car", {d.size.x * 0.5f - 4.5f, 0, -6.f}, 90.f, Vec3(0.f), 2);
        place("car", "car", {-d.size.x * 0.5f + 4.5f, 0, 3.f}, -90.f, Vec3(0.f), 6);
        place("wall", "wall", {0, 0, d.size.y * 0.5f + 1.2f}, 0.f, {d.size.x * 0.8f, 0.f, 0.f});
        for (float sx : {-1.f, 1.f}) {
            place("lamp", "lamp_post", {sx * (d.size.x * 0.5f + 1.f), 0, -10.f}, sx > 0 ? -90.f : 90.f);
            place("lamp", "lamp_post", {sx * (d.size.x * 0.5f + 1.f), 0, 14.f}, sx > 0 ? -90.f : 90.f);
        }
        if (d.theme == Theme::CityDay)
            for (float sx : {-1.f, 1.f})
                place("tree", "tree", {sx * (d.size.x * 0.5f + 3.5f), 0, 0.f}, 0.f, Vec3(0.f), 3);
    }

    if (d.backdrop) {
        GameObject& back = world.createObject("Surroundings", lot.root);
        MeshBuilder solid, glow, flat;
        buildBackdrop(solid, glow, flat, d.theme, d.size);
        Material m;
        m.specular = 0.08f;
        addRenderer(back, solid.build("backdrop"), backdropMaterial(), true);
        addRenderer(back, flat.build("backdrop_ground"), m, false);
        // A theme may produce no glowing geometry; the check avoids adding a renderer for an empty
        // mesh.
        if (glow.vertexCount() > 0)
            addRenderer(back, glow.build("backdrop_glow"), glowMaterial(Color(1.f), 1.2f), false);
    }
    // The obstacles pointer stays null when that option is off. The surroundings have no pointer
    // here and are reached through root.
    return lot;
}

}  // namespace bp::art
