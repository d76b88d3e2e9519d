// What the UI asks the 2D renderer to draw in one frame, in order: panels (images,
// rounded or not, plain or sprite) and texts, in screen pixels with the origin
// bottom-left. The list owns its strings and holds no pointer into the scene, so a
// renderer may paint it at present time, after the end-of-frame flush has destroyed
// objects; it stays as built until the next layout pass rebuilds it.
#pragma once

#include <string>
#include <vector>

#include "ui/UiTypes.h"

namespace bp {

struct UiDrawCommand {
    enum class Kind : uint8_t { Panel, Text };
    // The look of the widget this graphic shows (Normal for plain graphics).
    enum class State : uint8_t { Normal, Pressed, Disabled };
    Kind kind = Kind::Panel;
    State state = State::Normal;
    Quad quad;             // corners in pixels (bottom-left, top-left, top-right, bottom-right)
    Vec2 center{0.f};      // pixels
    Vec2 size{0.f};        // pixels along the element's own axes
    float rotation = 0.f;  // degrees, counter-clockwise on screen
    Color color{1.f};      // tint already applied

    // Panel
    std::string sprite;        // "" = flat colour
    float cornerRadius = 0.f;  // pixels
    bool preserveAspect = false;
    float borderPx = 0.f;  // inner border, pixels; 0 = none
    Color borderColor{0.f};
    float shadowBlurPx = 0.f;  // soft edge of the panel's drop shadow
    bool gloss = false;        // light band over the upper half (glossy buttons)

    // Text
    std::string text;
    float fontPx = 0.f;
    Alignment alignment = Alignment::MiddleCenter;
    bool bold = false;
    bool wrap = false;
    bool outline = false;
    Color outlineColor{0.f};
    float outlinePx = 0.f;

    // Both: a drop shadow under the panel or under the glyphs.
    bool shadow = false;
    Color shadowColor{0.f};
    Vec2 shadowOffsetPx{0.f};  // pixels, y up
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
