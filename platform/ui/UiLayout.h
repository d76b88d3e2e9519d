// One layout pass over every active canvas: runs grid layouts and slider visuals, then
// lists the UI objects in draw order (canvases by sort order, each depth-first with
// later siblings after earlier ones) with their screen frames. The list holds raw
// pointers and is only valid within the frame it was built in.
#pragma once

#include <vector>

#include "ui/UiTypes.h"

namespace bp {

class World;
class GameObject;
class Canvas;

struct UiElement {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
    Affine2 frame;  // canvas units in the element's frame (pivot at origin) -> screen pixels
    Vec2 rectMin{0.f}, rectMax{0.f};  // the rectangle in that frame
    Quad quad;                        // its corners in screen pixels
    float canvasScale = 1.f;
};

struct UiFrame {
    Vec2 screen{0.f};
    std::vector<UiElement> elements;  // draw order
    void clear() { elements.clear(); }
};

class UiLayout {
  public:
    static void build(const World& world, Vec2 screenPixels, UiFrame& out);
    // The frame a child object gets inside a parent frame and rectangle (shared with the
    // on-demand RectTransform::worldCorners so both agree).
    static void childFrame(const GameObject& child, const Affine2& parentFrame, Vec2 parentMin,
                           Vec2 parentMax, Affine2& frame, Vec2& rectMin, Vec2& rectMax);
    // The root frame of a canvas on a screen of `screenPixels`.
    static void canvasFrame(const Canvas& canvas, Vec2 screenPixels, Affine2& frame, Vec2& rectMin,
                            Vec2& rectMax);
};

}  // namespace bp
