// Immediate 2D drawing over the 3D picture: the interface, icons, text, fades.
//
// COORDINATES: pixels of the drawable (the high-DPI framebuffer, RenderSystem::
// drawableSize(), not the window size in points), ORIGIN BOTTOM-LEFT, +x right, +y up:
// the same space as pointer positions. Rect2D{x, y, w, h} has (x, y) at its bottom-left
// corner. Colours are sRGB with straight alpha in [0, 1]. Commands draw in the order they
// are recorded (later on top), each clipped by the clip rectangle current when recorded.
//
// USE: during a frame, anything (the UI toolkit's painter, a debug overlay) records into
// RenderSystem::draw2D(); the renderer draws the whole list after every 3D camera, just
// before the frame is shown (and before a requested screenshot is read), then clears it.
// Calls tessellate at once and copy what they need, so strings and sprites passed in may
// die right after the call. With the null renderer the same calls run and are dropped,
// so layout and measureText work headless.
//
//   auto& d = world.service<bp::RenderSystem>()->draw2D();
//   d.roundedRect({40, 40, 300, 120}, 24, bp::rgbHex(0x1E88E5), 4, bp::Color(1));
//   d.text(*bp::Font::builtin(bp::FontFace::Bold), 48, "PAUSED", {40, 40, 300, 120},
//          {.color = bp::Color(1), .align = {0.5f, 0.5f}, .outlineWidth = 3});
//   d.image({400, 40, 96, 96}, bp::Icons::get("pause"), bp::Color(1));
//   d.pushTransform({448, 88}, 30.f);   // what follows turns 30 degrees counter-clockwise
//   d.image({400, 40, 96, 96}, bp::Icons::get("steering_wheel"));
//   d.popTransform();
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "render/Color.h"
#include "render/Font.h"
#include "render/Sprite.h"

namespace bp {

struct Rect2D {
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;  // bottom-left corner and size, pixels

    static Rect2D centered(Vec2 c, Vec2 size) {
        return {c.x - size.x * 0.5f, c.y - size.y * 0.5f, size.x, size.y};
    }
    static Rect2D fromMinMax(Vec2 lo, Vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + w, y + h}; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    Vec2 size() const { return {w, h}; }
    bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
    Rect2D intersect(const Rect2D& o) const;  // empty (w = h = 0) when they do not overlap
    Rect2D inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
};

struct TextStyle {
    Color color{1.f};
    // Where the text block sits in its box: 0 left/bottom, 0.5 centre, 1 right/top (the UI
    // toolkit's alignmentFactors() gives exactly this). Each line is aligned by align.x.
    Vec2 align{0.f, 0.5f};
    bool wrap = false;         // break lines at spaces to fit the box width
    float lineSpacing = 1.f;   // multiple of the font's line height
    float outlineWidth = 0.f;  // pixels, 0 = none; at most about size / 6 looks right
    Color outlineColor{0.f, 0.f, 0.f, 0.8f};
    bool shadow = false;
    Vec2 shadowOffset{2.f, -2.f};  // pixels, y up
    Color shadowColor{0.f, 0.f, 0.f, 0.5f};
    float shadowSoftness = 1.f;  // pixels of blur of the shadow's edge
};

class Draw2D {
  public:
    // ---- shapes
    void rect(const Rect2D& r, Color fill);
    // Rounded panel drawn analytically (crisp at any scale): radius in pixels, clamped to
    // half the shorter side; an optional border of `borderWidth` pixels inside the edge.
    void roundedRect(const Rect2D& r, float radius, Color fill, float borderWidth = 0.f,
                     Color border = Color(0.f));
    // Soft shadow or glow under a rounded panel: `blur` pixels of fall-off outside r.
    void shadow(const Rect2D& r, float radius, float blur, Color c);
    void circle(Vec2 center, float radius, Color fill, float borderWidth = 0.f, Color border = Color(0.f));
    void line(Vec2 a, Vec2 b, float width, Color c);
    // Convex polygon, counter-clockwise or clockwise.
    void convexPolygon(const std::vector<Vec2>& points, Color fill);

    // ---- pictures
    // Stretched over r and tinted. preserveAspect fits the sprite inside r, centred.
    void image(const Rect2D& r, const Sprite& s, Color tint = Color(1.f), bool preserveAspect = false);
    // Nine-slice: the sprite's borders keep their size (times borderScale), the middle stretches.
    void image9(const Rect2D& r, const Sprite& s, Color tint = Color(1.f), float borderScale = 1.f);
    // Any four corners: bottom-left, top-left, top-right, bottom-right.
    void imageQuad(const std::array<Vec2, 4>& corners, const Sprite& s, Color tint = Color(1.f));

    // ---- text
    // Lays `utf8` out inside `box` by style.align (it may overflow the box; clip if needed).
    void text(const Font& font, float size, std::string_view utf8, const Rect2D& box,
              const TextStyle& style = {});
    // Single baseline start, left aligned: quick labels.
    void textAt(const Font& font, float size, std::string_view utf8, Vec2 baseline, Color color);

    // ---- state
    // Clip rectangles nest: each push intersects with the current one (screen space, not
    // affected by transforms).
    void pushClip(const Rect2D& r);
    void popClip();
    // Rotates (degrees counter-clockwise) and scales what follows about `pivot`; nests.
    void pushTransform(Vec2 pivot, float degreesCcw, Vec2 scale = Vec2(1.f));
    void popTransform();
    // Multiplies the alpha of everything that follows (panel fades); nests.
    void pushOpacity(float alpha);
    void popOpacity();

    void clear();
    bool empty() const { return indices_.empty(); }

    // ---- what renderers read
    struct Vertex {
        Vec2 pos;         // pixels
        Vec2 uv;          // texture coordinates, or local position for shapes
        uint32_t color;   // packed RGBA8, straight alpha
        uint32_t color2;  // border or outline colour
        Vec4 params;      // per mode, see Mode
        float mode;
    };
    enum Mode : int {
        kTextured = 0,  // texture(uv) * color
        kRounded = 1,   // uv = pixels from the centre; params = half w, half h, radius, border width
        kShadow = 2,    // as kRounded; params.w = blur
        kSolid = 4,     // color only (no texture is read, so it joins any batch)
        kSdfText = 3,   // uv in the atlas; params = px per atlas px, outline px, edge softness px,
                        // atlas px per unit of alpha
    };
    struct Batch {
        BitmapPtr texture;  // null: no texture (only kSolid, kRounded and kShadow vertices)
        bool clipped = false;
        Rect2D clip;  // pixels, origin bottom-left
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<Batch>& batches() const { return batches_; }

  private:
    Vec2 xf(Vec2 p) const;
    uint32_t tint(Color c) const;
    void quad(const std::array<Vec2, 4>& pos, const std::array<Vec2, 4>& uv, uint32_t c, uint32_t c2,
              Vec4 params, int mode, const BitmapPtr& texture);
    void beginBatch(const BitmapPtr& texture);
    void glyphRun(const Font& font, float size, std::string_view utf8, const Rect2D& box,
                  const TextStyle& style, Vec2 offset, uint32_t color, uint32_t color2, float outlineAtlas,
                  float softness);

    struct Xf {
        glm::mat2 m{1.f};
        Vec2 t{0.f};
    };
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Batch> batches_;
    std::vector<Rect2D> clips_;
    std::vector<Xf> xforms_;
    std::vector<float> opacity_;
};

}  // namespace bp
