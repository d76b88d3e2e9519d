// The UI's look: draw-list commands to Draw2D shapes, sprites and text.
#include "ui/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "render/Draw2D.h"
#include "render/Font.h"
#include "render/Icons.h"
#include "ui/UiSkin.h"

namespace bp {

namespace {

// Mixes toward the colour's brightness: amount 0 leaves it alone and 1 gives full grey, so pure
// red becomes 0.299 in each channel. Alpha is kept.
Color greyed(Color c, float amount) {
    float lum = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    Vec3 rgb = glm::mix(Vec3(c), Vec3(lum), Clamp01(amount));
    return Color(rgb, c.a);
}

Color scaledRgb(Color c, float k) {
    return Color(Vec3(c) * k, c.a);
}

const Sprite& spriteNamed(const std::string& name) {
    if (const Sprite* s = Icons::find(name)) return *s;
    return Icons::get(name);  // warns once and gives the missing-sprite square
}

// Paints the shadow first so it lies underneath, then exactly one of three looks: sprite, flat or
// glossy. A sprite name wins, so gloss has no effect on a panel that has one.
void paintPanel(const UiDrawCommand& c, const Rect2D& r, Color col, Draw2D& d, const UiRenderStyle& st) {
    bool pressed = c.state == UiDrawCommand::State::Pressed;
    float radius = std::max(0.f, c.cornerRadius);
    if (c.shadow && c.shadowColor.a > 0.f) {
        Rect2D s = r;
        s.x += c.shadowOffsetPx.x;
        s.y += c.shadowOffsetPx.y;
        d.shadow(s, radius, std::max(1.f, c.shadowBlurPx), c.shadowColor);
    }

    if (!c.sprite.empty()) {
        const Sprite& s = spriteNamed(c.sprite);
        if (s.border != Vec4(0.f)) {
            // Scales the sprite's fixed border so its corners match the requested radius: radius
            // 20 with a 40 pixel border gives 0.5. Without a radius or a left border it stays at
            // its own size.
            float scale = radius > 0.f && s.border.x > 0.f ? radius / s.border.x : 1.f;
            d.image9(r, s, col, scale);
        } else {
            d.image(r, s, col, c.preserveAspect);
        }
        // The fill is fully transparent, so this adds only the border ring over the sprite.
        if (c.borderPx > 0.f) d.roundedRect(r, radius, Color(0.f), c.borderPx, c.borderColor);
        return;
    }

    if (!c.gloss) {
        d.roundedRect(r, radius, col, c.borderPx, c.borderColor);
        return;
    }
    // A two-tone game button: a darker lip along the bottom and the face above it; the
    // pressed face sinks onto the lip.
    float lip = std::min(r.h * st.glossLip, r.h * 0.3f);
    // Pressing shifts the face without resizing it. On a button 100 high with a lip of 10, the 90
    // high face starts at 10 when up and at 3 when pressed, leaving 3 of the lip visible.
    float sink = pressed ? lip * 0.7f : 0.f;
    Color lipColor = scaledRgb(col, st.glossLipDarken);
    d.roundedRect(r, radius, lipColor, c.borderPx, c.borderColor);
    Rect2D face{r.x, r.y + lip - sink, r.w, r.h - lip};
    d.roundedRect(face, radius, col, c.borderPx, c.borderColor);
    // Keeps the light band inside the border. For a face 100 high and at least as wide, with a
    // border of 6 or less, the inset is 6 and the band runs from 52 to 94, just short of the top
    // edge.
    float inset = std::max(c.borderPx, std::min(face.w, face.h) * 0.06f);
    Rect2D hi{face.x + inset, face.y + face.h * 0.52f, face.w - 2 * inset, face.h * 0.48f - inset};
    if (hi.w > 0 && hi.h > 0)
        d.roundedRect(hi, std::max(0.f, radius - inset), Color(1.f, 1.f, 1.f, st.glossHighlight * col.a));
}

void paintText(const UiDrawCommand& c, const Rect2D& r, Color col, Draw2D& d, const UiRenderStyle& st) {
    const FontPtr& font = Font::builtin(c.bold ? FontFace::Bold : FontFace::Regular);
    // A missing font or a size of zero draws nothing.
    if (!font || c.fontPx <= 0.f) return;
    TextStyle ts;
    ts.color = col;
    ts.align = alignmentFactors(c.alignment);
    ts.wrap = c.wrap;
    if (c.outline && c.outlinePx > 0.f) {
        ts.outlineWidth = c.outlinePx;
        // Multiplied by the text's own alpha so the outline fades out with the glyphs; the shadow
        // below does the same. Otherwise a half-faded label would keep a full-strength rim.
        ts.outlineColor = withAlpha(c.outlineColor, c.outlineColor.a * col.a);
    }
    if (c.shadow) {
        ts.shadow = true;
        ts.shadowOffset = c.shadowOffsetPx;
        ts.shadowColor = withAlpha(c.shadowColor, c.shadowColor.a * col.a);
        // Blur grows with the font size but never drops below one pixel.
        ts.shadowSoftness = std::max(1.f, c.fontPx * st.textShadowSoftness);
    }
    d.text(*font, c.fontPx, c.text, r, ts);
}

}  // namespace

UiRenderer::UiRenderer(Draw2D* target, UiRenderStyle s) : style(s), target_(target) {
    UiSkin::registerSprites();
}

UiRenderer::~UiRenderer() {
    detach();
}

// Without a target this does nothing.
void UiRenderer::paint(const UiDrawList& list) {
    if (target_) paint(list, *target_, style);
}

void UiRenderer::paint(const UiDrawList& list, Draw2D& d, const UiRenderStyle& st) {
    // This static form can be used without any UiRenderer having been built, so it cannot count on
    // the constructor's registration and must do it before sprites are looked up by name.
    UiSkin::registerSprites();
    for (const UiDrawCommand& c : list.commands) paintCommand(c, d, st);
}

void UiRenderer::paintCommand(const UiDrawCommand& c, Draw2D& d, const UiRenderStyle& st) {
    // Tested on the main colour, so a fully transparent element also loses its shadow, border and
    // outline.
    if (c.size.x <= 0.f || c.size.y <= 0.f || c.color.a <= 0.f) return;
    // Only the main colour is greyed for a disabled widget; border, outline and shadow colours are
    // used as given.
    Color col = c.state == UiDrawCommand::State::Disabled ? greyed(c.color, st.disabledGrey) : c.color;
    // Draw upright about the centre and let the transform turn it (the steering wheel).
    Rect2D r = Rect2D::centered(c.center, c.size);
    // One flag guards both push and pop, which keeps the transform stack balanced. Turns of 0.01
    // degrees or less are drawn upright.
    bool turned = std::fabs(c.rotation) > 0.01f;
    if (turned) d.pushTransform(c.center, c.rotation);
    if (c.kind == UiDrawCommand::Kind::Panel)
        paintPanel(c, r, col, d, st);
    else
        paintText(c, r, col, d, st);
    if (turned) d.popTransform();
}

}  // namespace bp
