// A small CPU rasteriser for a Draw2D list, so UI painting can be checked pixel by pixel
// (and pictured) without a GPU. It follows the vertex modes Draw2D documents: solid,
// textured, analytic rounded boxes with borders, soft shadows and distance-field text.
// Pixels are sampled at their centres; the shapes bring their own anti-aliasing.
#pragma once

#include "render/Bitmap.h"
#include "render/Draw2D.h"

namespace bp::test {

// Draws `list` over `target` (row 0 at the top, as Bitmap stores it; the list's y is up).
void rasterise(const Draw2D& list, Bitmap& target);

}  // namespace bp::test
