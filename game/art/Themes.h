// How the three looks of the levels (Theme.h) are drawn. A theme sets the sky, fog, ambient light and sun,
// the asphalt and paint colours, whether the lamps are lit, and builds the surroundings beyond the lot.
#pragma once

#include <string_view>

#include "core/World.h"
#include "game/art/Theme.h"
#include "render/Atmosphere.h"
#include "render/Material.h"
#include "render/MeshBuilder.h"

namespace bp::art {

struct ThemeLook {
    const char* name;
    AtmosphereSettings air;
    Color sunColor;
    float sunIntensity;
    Vec3 sunEuler;  // degrees: the sun object's rotation (it shines along its +Z)
    float shadowStrength;
    Color asphalt;  // tint of the asphalt texture
    Color paint;    // line paint
    bool lampsLit;
    float bayGlow;  // emissive strength of the bay
};

const ThemeLook& themeLook(Theme theme);
// "day", "evening", "night" (also the level files' "city_day", ... and the enum's
// names); false when unknown.
bool themeFromName(std::string_view name, Theme& out);
// Level number to theme: blocks of levels share a look.
Theme themeForLevel(int levelNumber);

// Creates (or refreshes) a "Sun" with a DirectionalLight and an "Atmosphere" object
// under `parent` (scene root when null).
void applyTheme(World& world, Theme theme, GameObject* parent = nullptr);

// What stands around a lot of `lotSize` (x, z) metres centred on the origin: buildings,
// towers or containers and cranes. Lit windows and lamps go into `glow`, the flat ground
// beyond the lot into `ground` (it casts no shadow, so it stays out of the shadow pass).
void buildBackdrop(MeshBuilder& solid, MeshBuilder& glow, MeshBuilder& ground, Theme theme, Vec2 lotSize,
                   unsigned seed = 1);
// How to draw the backdrop's `solid` part (its containers carry the corrugation).
Material backdropMaterial();

}  // namespace bp::art
