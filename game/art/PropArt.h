// The obstacles and street furniture of the lots, built in code. Each stands on y = 0
// around its own origin, faces +Z, and is sized in metres. Obstacles are tall, solid and
// warm-coloured (orange, red and white, yellow and black); the parking bay is a flat,
// cool, glowing outline, so the two differ by shape as well as by colour.
//
// These are the shapes; the level art (LevelArt.h) is the one registry that names the
// kinds and builds their models from them, for the levels and the sandbox lot alike.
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

Material glowMaterial(Color color, float strength = 1.f);
// Vertical ribs in grey, to multiply paint (white where a face has no texture
// coordinates); the mesh gives the ribs their size with MeshBuilder::boxUv.
BitmapPtr corrugationTexture();
Material corrugatedMaterial(float specular = 0.2f);

}  // namespace bp::art
