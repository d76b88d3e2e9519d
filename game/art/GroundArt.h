// The ground of a lot: asphalt with a speckled texture, painted lines, parking slots,
// and the target bay: a glowing outline with a "P" painted on the ground (readable from
// above and from behind, that is looking along the bay's +Z) and a standing "P" sign at
// its head that reads the same way.
#pragma once

#include <vector>

#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/MeshBuilder.h"

namespace bp::art {

// Grey speckle, tiles seamlessly; multiply with the asphalt colour.
BitmapPtr asphaltTexture();
// A slab of `size` (x, z) metres whose top is at y = 0, uv for 4 m tiles.
void buildAsphalt(MeshBuilder& b, Vec2 size);
Material asphaltMaterial(Color tint);

// A painted line along the polyline `points` (x, z), `dashed` leaves gaps.
void buildPaintedLine(MeshBuilder& b, const std::vector<Vec2>& points, float width = 0.15f,
                      bool dashed = false);
// A row of `count` parking slots along +X starting at `origin`, each `slotSize` (x, z).
void buildSlotRow(MeshBuilder& b, Vec3 origin, int count, Vec2 slotSize = {2.8f, 5.5f});

// The target bay centred on its origin, `size` (x across, z along): outline and P go
// into `glow` (draw with bayMaterial), the sign's post and plate into `solid`.
void buildParkingBay(MeshBuilder& solid, MeshBuilder& glow, Vec2 size = {3.6f, 12.5f});
// The letter P lying on the ground, `height` metres tall along +Z, stroke `stroke`.
void buildLetterP(MeshBuilder& b, Vec3 center, float height, float stroke);
Material bayMaterial(Color color = rgbHex(0x18E0FF));
// The arrow that hovers over the bus and points to the bay: a thick chevron pointing
// along +Z, about 2.4 m long, in the bay's colour with a white rim (draw with
// bayArrowMaterial).
void buildBayArrow(MeshBuilder& b, Color color = rgbHex(0x18E0FF));
Material bayArrowMaterial();

// A soft round spot (white, alpha falling to 0 at the rim) for light pools on the ground.
BitmapPtr lightPoolTexture();
// Additive, unlit: `color` light of `strength` spread by the pool texture.
Material lightPoolMaterial(Color color, float strength = 0.5f);

}  // namespace bp::art
