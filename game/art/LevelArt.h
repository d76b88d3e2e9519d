// Art for every piece a level file can hold: the obstacle shapes (cones, barriers,
// bollards, cars, walls, kerbs, and the generic boxes and cylinders, which become crates,
// concrete blocks, shipping containers, oil drums or pillars by their size), the lifting
// barrier's arm and post, the lot's ground, the target bay, and the scenery kinds
// (benches, shelters, towers, warehouses, cranes, flags, lamps, planters, ...).
//
// Every model stands on y = 0 around its object's origin, faces +Z and fills the size it
// is given (x width, y height, z length, metres; 0 on an axis takes the kind's default),
// so what is drawn is where the collider is. Obstacles are warm and solid-looking; the bay
// is a flat, cool, glowing outline. Lamps, floodlights and windows are lit on the evening
// and night themes.
//
//   bp::art::LevelArt art(bp::art::Theme::PortNight);
//   art.dress(obj, "crane", {10, 34, 10});     // adds the MeshRenderers to obj
//   art.dressBay(finishChild, {3.6f, 13.f});
//
// Models are cached per kit by kind, size and variant, so a level's forty drums share
// one mesh.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameObject.h"
#include "game/art/Themes.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace bp::art {

// One drawn part of a model: a mesh and how to draw it.
struct ArtPart {
    MeshPtr mesh;
    Material material;
    bool castShadows = true;
    bool receiveShadows = true;
};

struct ArtModel {
    std::vector<ArtPart> parts;
    bool known = true;  // false: the kind had no art and this is the neutral stand-in
};

// The kinds LevelArt draws (anything else gets a neutral block and a warning).
const std::vector<std::string>& levelArtKinds();
bool hasLevelArt(std::string_view kind);
// The size a kind gets on an axis left at 0 (metres).
Vec3 levelArtDefaultSize(std::string_view kind);

class LevelArt {
  public:
    explicit LevelArt(Theme theme);

    // The model of `kind` at `size` (0 axes take the default); `variant` picks colours and
    // small differences (any number; each kind wraps it to its own few variants).
    const ArtModel& model(std::string_view kind, Vec3 size = Vec3(0.f), unsigned variant = 0);
    // Adds one MeshRenderer per part to `object`. An unknown kind gets a neutral block of
    // its size and one warning per kind; returns false for it.
    bool dress(GameObject& object, std::string_view kind, Vec3 size = Vec3(0.f), unsigned variant = 0);
    // The target bay centred on `object`, `size` (x across, z along; the sign stands at
    // +Z): a glowing outline, a "P" on the ground and on a sign, a faint glowing fill, and
    // a GlowPulse so it breathes.
    void dressBay(GameObject& object, Vec2 size);

    Theme theme() const { return theme_; }
    size_t cachedModels() const { return cache_.size(); }

  private:
    Theme theme_;
    std::map<std::string, ArtModel, std::less<>> cache_;
    std::vector<std::string> warned_;
};

}  // namespace bp::art
