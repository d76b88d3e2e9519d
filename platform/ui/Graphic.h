// Base of the drawable UI elements (Image, Text): a colour and whether the element
// takes pointers. Hit-testing only ever looks at graphics.
#pragma once

#include "core/Component.h"
#include "ui/UiTypes.h"

namespace bp {

class Graphic : public Component {
  public:
    Color color{1.f, 1.f, 1.f, 1.f};
    // Takes pointers (and so hides what is beneath from them), even when fully transparent.
    bool raycastTarget = true;
};

}  // namespace bp
