/*
 * Turns a level file into a template tree. buildLevelTemplate reads the file, has LevelBuilder
 * make the objects, then calls dressLevel, which walks them to add prop art and hangs a bay under
 * the finish; sky, backdrop and confetti follow. The dressing and the confetti steps each ask
 * findBay for the bay's place from the same level data, so they agree without passing it along. A
 * failed read returns early with the error set.
 */
#include "scenes/LevelScene.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/GameObject.h"
#include "core/Log.h"
#include "game/art/ArtLot.h"
#include "game/art/PropArt.h"
#include "game/levels/LevelBuilder.h"
#include "game/levels/LevelDescription.h"
#include "game/levels/LevelFile.h"
#include "game/levels/LevelProp.h"
#include "game/levels/SandboxBay.h"
#include "game/vehicle/BusFactory.h"
#include "game/vehicle/VehicelController.h"
#include "render/ConfettiEmitter.h"
#include "render/MeshRenderer.h"
#include "scenes/DrivingKit.h"

#ifndef BP_ASSET_DIR
#define BP_ASSET_DIR "assets"
#endif

namespace scenes {

using namespace bp;

namespace {

Vec3 vec(const levels::Float3& f) {
    return {f.x, f.y, f.z};
}

// Where the painted bay is: the two bay lines nearest the finish when the level has
// them (the generator paints them either side of the bay), else a bus-length bay ending
// at the finish volume, which is the closed end of the bay.
struct BayPlace {
    Vec3 center{0.f};
    Vec2 size{3.6f, 13.f};
};

// Finds the two nearest bay lines in one pass, then accepts them only if the farther is under 12
// units from the finish, they lie between 1 and 8 units apart, and the longer exceeds 1. Anything
// else, including fewer than two lines, falls through to a bay derived from the finish alone.
BayPlace findBay(const levels::LevelData& d) {
    const Vec3 finish = vec(d.finish.pose.position);
    const Vec3 forward(std::sin(d.finish.pose.yaw * kDeg2Rad), 0.f, std::cos(d.finish.pose.yaw * kDeg2Rad));
    const levels::Decoration* near[2] = {nullptr, nullptr};
    float dist[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    for (const levels::Decoration& dec : d.decorations) {
        if (dec.kind != "bay_line") continue;
        float dd = glm::length(vec(dec.pose.position) - finish);
        if (dd < dist[0]) {
            // The old nearest moves to second place before it is overwritten, so distances 6, 4, 5
            // end as 4 and 5.
            near[1] = near[0], dist[1] = dist[0];
            near[0] = &dec, dist[0] = dd;
        } else if (dd < dist[1]) {
            near[1] = &dec, dist[1] = dd;
        }
    }
    BayPlace bay;
    if (near[1] && dist[1] < 12.f) {
        Vec3 a = vec(near[0]->pose.position), b = vec(near[1]->pose.position);
        float width = glm::length(b - a);
        if (width > 1.f && width < 8.f) {
            bay.center = (a + b) * 0.5f;
            bay.center.y = 0.f;
            bay.size = {width, std::max(near[0]->size.z, near[1]->size.z)};
            if (bay.size.y > 1.f) return bay;
        }
    }
    bay.size = {std::max(d.finish.size.x, 2.8f), 13.f};
    // With length 13 the offset is 5.5: a finish at z 20 with yaw 0 puts the centre at z 14.5 and
    // the closed end at 21, one unit past the finish.
    bay.center = finish - forward * (bay.size.y * 0.5f - 1.f);
    bay.center.y = 0.f;
    return bay;
}

// Objects without a LevelProp are not counted, but their children are still visited, so props can
// sit at any depth.
void dressProps(GameObject& o, art::LevelArt& art, int& count) {
    if (auto* p = o.getComponent<levels::LevelProp>()) {
        art.dress(o, p->kind, vec(p->size), unsigned(o.siblingIndex()));
        ++count;
    }
    for (const auto& ch : o.children()) dressProps(*ch, art, count);
}

}  // namespace

int dressLevel(GameObject& level, const levels::LevelData& data, art::LevelArt& art) {
    int count = 0;
    dressProps(level, art, count);
    if (GameObject* finish = level.child(levels::LevelBuilder::Finish)) {
        World& world = level.world();
        World::BuildScope scope(world);
        BayPlace bay = findBay(data);
        GameObject& bayObj = world.createObject("Bay", finish);
        // The finish faces the bay's closed end, as the bay art's sign does.
        Vec3 local =
            glm::inverse(finish->transform().rotation()) * (bay.center - finish->transform().position());
        // findBay answers in world space, while the bay is a child of the finish, so the offset is
        // first turned into the finish's axes. Dropping its y keeps the bay level with the finish.
        bayObj.transform().localPosition = {local.x, 0.f, local.z};
        art.dressBay(bayObj, bay.size);
    }
    return count;
}

std::string levelDirectory() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("BUSPARKING_ASSETS"); env && *env) return std::string(env) + "/levels";
    return std::string(BP_ASSET_DIR) + "/levels";
}

levels::BuiltLevel buildLevelTemplate(World& world, int levelNumber, const std::string& levelDir) {
    levels::BuiltLevel out;
    World::BuildScope scope(world);
    const std::string path = levels::LevelBuilder::pathFor(levelDir, levelNumber);
    levels::LevelParseResult parsed = levels::readLevelFile(path);
    if (!parsed) {
        out.error = parsed.error.text();
        Log::get().error("level: " + out.error);
        return out;
    }
    auto data = std::make_shared<const levels::LevelData>(*parsed.level);
    const art::Theme theme = data->theme;
    levels::LevelBuildOptions build;
    build.asTemplate = true;
    GameObject& level = levels::LevelBuilder::build(world, *data, nullptr, build);
    art::LevelArt art(theme);
    dressLevel(level, *data, art);
    // The sky and the sun go with the level, so a copy brings its own theme.
    art::applyTheme(world, theme, &level);

    // The district around the lot, beyond the ground's kerbs.
    GameObject& surroundings = world.createObject("Surroundings", &level);
    surroundings.transform().localPosition = {data->groundCenterX, 0.f, data->groundCenterZ};
    {
        MeshBuilder solidB, glowB, flatB;
        art::buildBackdrop(solidB, glowB, flatB, theme, {data->groundWidth, data->groundLength},
                           unsigned(levelNumber) + 1u);
        auto add = [&](MeshBuilder& b, const char* name, const Material& m, bool cast) {
            // An empty builder adds no renderer, so a theme without glowing parts, for instance,
            // costs nothing here.
            if (b.vertexCount() == 0) return;
            auto& r = surroundings.addComponent<MeshRenderer>();
            r.mesh = b.build(name);
            r.material = m;
            r.castShadows = cast;
        };
        Material m;
        m.specular = 0.08f;
        add(solidB, "backdrop", art::backdropMaterial(), true);
        add(flatB, "backdrop_ground", m, false);
        add(glowB, "backdrop_glow", art::glowMaterial(Color(1.f), 1.2f), false);
    }

    // Confetti from the head of the bay when the bus reaches it.
    if (GameObject* finish = level.child(levels::LevelBuilder::Finish)) {
        // This child exists only because dressLevel ran earlier, and it is found by the name given
        // there, so the two must change together. Without it the confetti hangs on the finish
        // itself.
        GameObject* bayObj = finish->findChild("Bay");
        GameObject& confettiObj = world.createObject("Confetti", bayObj ? bayObj : finish);
        // Along the bay's own z, a length of 13 gives 5.5, one unit short of the head at 6.5.
        confettiObj.transform().localPosition = {0.f, 0.5f,
                                                 bayObj ? findBay(*data).size.y * 0.5f - 1.f : 0.f};
        auto& confetti = confettiObj.addComponent<ConfettiEmitter>();
        // Enabling the level must not set off the burst by itself; the emitter is handed to
        // SandboxBay below.
        confetti.burstOnEnable = false;
        finish->addComponent<SandboxBay>().confetti = &confetti;
    }
    out.root = &level;
    out.data = data;
    return out;
}

}  // namespace scenes
