// The toolkit's own nine-slice sprites, drawn in code and registered in bp::Icons under
// these names (white, tint them with the image colour):
//   ui_panel    rounded card, soft vertical shading, a light rim
//   ui_button   rounded glossy face over a darker lip
//   ui_round    a circle with the same shading (handles, round buttons)
//   ui_track    thin rounded bar with an inner shadow (slider tracks)
// Each sprite's nine-slice border equals its corner radius in bitmap pixels (kRadius),
// so Image::cornerRadius sets the drawn corner size.
#pragma once

#include <string_view>

#include "render/Bitmap.h"

namespace bp {

class UiSkin {
  public:
    static constexpr int kRadius = 32;  // bitmap pixels of corner (and nine-slice border)

    // Registers every sprite once; later calls do nothing.
    static void registerSprites();
    // One sprite's bitmap (empty for an unknown name).
    static Bitmap draw(std::string_view name);
};

}  // namespace bp
