// The obstacles and street furniture of the lots, built in code. Each stands on y = 0
// around its own origin, faces +Z, and is sized in metres. Obstacles are tall, solid and
// warm-coloured (orange, red and white, yellow and black); the parking bay is a flat,
// cool, glowing outline, so the two differ by shape as well as by colour.
//
// Level builders place them by shape name:
//   bp::art::PropParams p{.length = 4.f};
//   bp::art::attachProp(obj, "barrier", p);     // adds the MeshRenderers to obj
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/GameObject.h"
#include "render/Material.h"
#include "render/MeshBuilder.h"

namespace bp::art {

void buildCone(MeshBuilder& b, float height = 0.75f);
// Red and white striped plank on two A-frame legs, `length` along X.
void buildBarrier(MeshBuilder& b, float length = 2.f, float height = 1.f);
// Yellow and black banded post with a rounded top.
void buildBollard(MeshBuilder& b, float height = 0.95f);
// A small hatchback, `color` paint; `seed` varies the details.
void buildCar(MeshBuilder& b, Color color, unsigned seed = 0);
// Concrete wall with a coping, `length` along X.
void buildWall(MeshBuilder& b, float length = 4.f, float height = 1.2f, float thickness = 0.3f);
// Kerb of alternating blocks, `length` along X.
void buildKerb(MeshBuilder& b, float length = 4.f, Color a = rgbHex(0xE8E8E8), Color c = rgbHex(0xD32F2F));
void buildTree(MeshBuilder& b, float height = 5.f, unsigned seed = 0);
// Lamp post; the lamp's lit face goes into `glow` (draw it with glowMaterial).
void buildLampPost(MeshBuilder& b, MeshBuilder& glow, float height = 6.f);
// `bevel` rounds the edges (0 for the far stacks of a backdrop, where it costs triangles
// nobody sees).
void buildContainer(MeshBuilder& b, Color color, float length = 6.1f, float bevel = 0.04f);

struct PropParams {
    float length = 0.f;  // metres; 0 = the shape's own default
    float height = 0.f;  // metres; 0 = default
    Color color{0.f};    // alpha 0 = the shape's own colour
    unsigned seed = 0;
    bool lampsLit = false;  // lamp glow strength: night themes turn it up
};

struct PropMeshes {
    MeshPtr mesh;
    Material material;
    MeshPtr glow;  // may be null
    Material glowMaterial;
    MeshPtr pool;  // light a lit lamp throws on the ground; may be null
    Material poolMaterial;
};

// Known names: cone, barrier, bollard, car, wall, kerb, tree, lamp, container, and bay
// (the target: `length` along Z, `color` for the glow; attachProp adds its pulse).
// Unknown names log a warning and give an empty result.
PropMeshes makeProp(std::string_view shape, const PropParams& params = {});
std::vector<std::string> propNames();
// Adds the prop's MeshRenderer(s) to `object` (the glow on the same object); false if unknown.
bool attachProp(GameObject& object, std::string_view shape, const PropParams& params = {});

Material glowMaterial(Color color, float strength = 1.f);
// Vertical ribs in grey, to multiply paint (white where a face has no texture
// coordinates); the mesh gives the ribs their size with MeshBuilder::boxUv.
BitmapPtr corrugationTexture();
Material corrugatedMaterial(float specular = 0.2f);

}  // namespace bp::art
