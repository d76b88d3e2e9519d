// What the UI asks the 2D renderer to draw in one frame, in order: panels (images,
// rounded or not, plain or sprite) and texts, in screen pixels with the origin
// bottom-left. Strings are views into the components and stay valid until the end of
// the frame the list was built in.
#pragma once

#include <string_view>
#include <vector>

#include "ui/UiTypes.h"

namespace bp {

struct UiDrawCommand {
    enum class Kind : uint8_t { Panel, Text };
    Kind kind = Kind::Panel;
    Quad quad;               // corners in pixels (bottom-left, top-left, top-right, bottom-right)
    Vec2 center{0.f};        // pixels
    Vec2 size{0.f};          // pixels along the element's own axes
    float rotation = 0.f;    // degrees, counter-clockwise on screen
    Color color{1.f};        // tint already applied

    // Panel
    std::string_view sprite;     // "" = flat colour
    float cornerRadius = 0.f;    // pixels
    bool preserveAspect = false;

    // Text
    std::string_view text;
    float fontPx = 0.f;
    Alignment alignment = Alignment::MiddleCenter;
    bool bold = false;
    bool wrap = false;
    bool outline = false;
    Color outlineColor{0.f};
    float outlinePx = 0.f;
    bool shadow = false;
    Color shadowColor{0.f};
    Vec2 shadowOffsetPx{0.f};
};

struct UiDrawList {
    Vec2 screen{0.f};
    std::vector<UiDrawCommand> commands;
    void clear() { commands.clear(); }
};

// The renderer side: draws a list after the 3D pass.
class UiPainter {
public:
    virtual ~UiPainter() = default;
    virtual void paint(const UiDrawList& list) = 0;
};

}  // namespace bp
