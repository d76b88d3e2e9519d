// Draws a mesh with a material at its object's world transform.
#pragma once

#include "core/Component.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace bp {

class MeshRenderer : public Component {
    BP_COMPONENT(MeshRenderer)
  public:
    MeshPtr mesh;
    Material material;
    bool castShadows = true;
    bool receiveShadows = true;
    // Offset from the object's transform (a model built off-centre, a wheel's hub).
    Mat4 localOffset{1.f};
};

}  // namespace bp
