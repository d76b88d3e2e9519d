// The styled widget set.
#include "ui/UiKit.h"

#include <algorithm>

#include "core/World.h"

namespace bp {

// When stretching, size is a sizeDelta on top of the anchor span, so a size of zero fills the span
// exactly. Otherwise anchorMax is ignored and size is the element's own.
void UiKit::placeRect(RectTransform& rt, const UiPlace& p) {
    if (p.stretch) {
        rt.setAnchors(p.anchor, p.anchorMax);
        rt.pivot = p.pivot;
        rt.anchoredPosition = p.position;
        rt.sizeDelta = p.size;
    } else {
        rt.place(p.anchor, p.position, p.size, p.pivot);
    }
}

namespace {

// Without stretch both anchors collapse to the one point, so the anchorMax default of 1 in UiPlace
// cannot widen the element by accident. The columns field is not set here; portrait() carries it
// over.
OrientationPlace::Place placeOf(const UiPlace& p, float scale) {
    OrientationPlace::Place out;
    out.anchorMin = p.anchor;
    out.anchorMax = p.stretch ? p.anchorMax : p.anchor;
    out.pivot = p.pivot;
    out.position = p.position;
    out.size = p.size;
    out.scale = scale;
    return out;
}

}  // namespace

OrientationPlace& UiKit::portrait(GameObject& o, const UiPlace& place, float scale) {
    auto* op = o.getComponent<OrientationPlace>();
    if (!op) op = &OrientationPlace::on(o);
    // The whole portrait place is replaced below, and the new one knows nothing of columns, so a
    // count set earlier has to be saved and put back.
    const int columns = op->portrait.columns;
    op->portrait = placeOf(place, scale);
    op->portrait.columns = columns;
    return *op;
}

// Uses the same component as portrait(), creating it only if absent, so the two can be called in
// either order and neither undoes the other's settings.
OrientationPlace& UiKit::shrinkToFit(GameObject& o, float margin) {
    auto* op = o.getComponent<OrientationPlace>();
    if (!op) op = &OrientationPlace::on(o);
    op->fitMargin = margin;
    return *op;
}

// Base of all the widgets here: the rectangle is in place before the caller adds graphics or
// controls to the object.
GameObject& UiKit::node(GameObject& parent, const std::string& name, const UiPlace& place) {
    GameObject& o = parent.world().createObject(name, &parent);
    placeRect(o.addComponent<RectTransform>(), place);
    return o;
}

Image& UiKit::panel(GameObject& parent, const std::string& name, const UiPlace& place, Color color,
                    float cornerRadius) {
    Image& img = node(parent, name, place).addComponent<Image>();
    img.color = color;
    img.cornerRadius = cornerRadius;
    img.shadow = true;
    // Offsets are y up, so the negative value drops the shadow below the card.
    img.shadowOffset = Vec2(0.f, -10.f);
    img.shadowBlur = 22.f;
    img.borderWidth = 4.f;
    img.borderColor = Color(1.f, 1.f, 1.f, 0.9f);
    return img;
}

Text& UiKit::label(GameObject& parent, const std::string& name, const UiPlace& place, const std::string& text,
                   float fontSize, Color color, Alignment align) {
    Text& t = node(parent, name, place).addComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = align;
    t.bold = true;
    t.shadow = true;
    t.shadowColor = Color(0.f, 0.f, 0.f, 0.35f);
    // The shadow drop grows with the text: size 48 gives 2.88 units, while sizes under about 33
    // stay at the 2 unit minimum.
    t.shadowOffset = Vec2(0.f, -std::max(2.f, fontSize * 0.06f));
    return t;
}

Image& UiKit::icon(GameObject& parent, const std::string& name, const UiPlace& place,
                   const std::string& iconName, Color color) {
    Image& img = node(parent, name, place).addComponent<Image>();
    img.sprite = iconName;
    img.color = color;
    img.preserveAspect = true;
    img.raycastTarget = false;  // the button under it takes the pointer
    return img;
}

namespace {
// Common face of button() and iconButton(), which differ only in colour and corner radius. The
// image goes on the widget's own object, beneath its caption or icon child.
Image& glossyFace(GameObject& o, Color color, float radius) {
    Image& img = o.addComponent<Image>();
    img.color = color;
    img.cornerRadius = radius;
    img.gloss = true;
    img.shadow = true;
    img.shadowOffset = Vec2(0.f, -8.f);
    img.shadowBlur = 14.f;
    img.borderWidth = 3.f;
    img.borderColor = Color(1.f, 1.f, 1.f, 0.85f);
    return img;
}
}  // namespace

Button& UiKit::button(GameObject& parent, const std::string& name, const UiPlace& place,
                      const std::string& caption, Color color) {
    GameObject& o = node(parent, name, place);
    // The radius follows the shorter side, so a 420 by 140 button gets corners of 42.
    glossyFace(o, color, std::min(place.size.x, place.size.y) * 0.3f);
    Button& b = o.addComponent<Button>();
    // Height sets the first guess, and the width may then lower it. A 420 by 140 button starts at
    // 58.8; "PLAY" would allow 376 / 2.8 = 134 and keeps 58.8, while 12 characters allow only 376
    // / 8.4 = 44.8. The 44 units taken off are side padding. The floor of 20 wins over the width,
    // so a very long caption can still overrun. A stretched button skips the width step, since its
    // size is not its real width.
    float fontSize = std::clamp(place.size.y * 0.42f, 20.f, 90.f);
    // A long caption on a finger-tall button would run past its ends: bold capitals are
    // about 0.7 of the font size wide.
    if (!place.stretch && !caption.empty())
        fontSize = std::max(20.f, std::min(fontSize, (place.size.x - 44.f) / (0.7f * float(caption.size()))));
    // Sits a little above centre: the lip takes the bottom of the face.
    Text& t = label(
        o, "Text",
        {.anchor = Vec2(0.f), .position = {0.f, place.size.y * 0.04f}, .size = Vec2(0.f), .stretch = true},
        caption, fontSize);
    t.outline = true;
    t.outlineColor = Color(0.f, 0.f, 0.f, 0.35f);
    t.outlineWidth = std::max(2.f, fontSize * 0.06f);
    return b;
}

Button& UiKit::iconButton(GameObject& parent, const std::string& name, const UiPlace& place,
                          const std::string& iconName, Color color) {
    GameObject& o = node(parent, name, place);
    // Half the shorter side rounds the ends fully: a 144 by 144 button is a circle of radius 72,
    // and its icon is then about 83.5 units wide, raised by 5.8 to clear the lip.
    glossyFace(o, color, std::min(place.size.x, place.size.y) * 0.5f);
    Button& b = o.addComponent<Button>();
    float side = std::min(place.size.x, place.size.y) * 0.58f;
    Image& ic = icon(o, "Icon", {.position = {0.f, place.size.y * 0.04f}, .size = Vec2(side)}, iconName);
    ic.shadow = false;
    return b;
}

// The parts are created in the order they must be painted: later siblings are drawn over earlier
// ones, so the handle covers the fill and the fill covers the groove.
Slider& UiKit::slider(GameObject& parent, const std::string& name, const UiPlace& place, float value,
                      Color fill) {
    GameObject& o = node(parent, name, place);
    float h = place.size.y;
    Image& track = node(o, "Background", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true})
                       .addComponent<Image>();
    track.sprite = "ui_track";
    track.color = UiColors::kTrack;
    // Half the height turns both ends into half circles.
    track.cornerRadius = h * 0.5f;

    // The fill's anchors follow the value; its own size adds nothing.
    GameObject& fillObject = node(o, "Fill", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true});
    Image& fillImage = fillObject.addComponent<Image>();
    fillImage.color = fill;
    fillImage.cornerRadius = h * 0.5f;
    fillImage.gloss = true;

    // Stretching already gives the handle the slider's height h, so 0.5h more makes it 1.5h tall.
    // Its width is 1.5h only where the two horizontal anchors meet at one point, and then it is
    // round: h 44 gives 66 by 66, with the radius of 33 set below.
    GameObject& handleObject =
        node(o, "Handle", {.anchor = Vec2(0.f), .size = Vec2(h * 1.5f, h * 0.5f), .stretch = true});
    Image& handle = handleObject.addComponent<Image>();
    handle.sprite = "ui_round";
    handle.color = Color(1.f);
    handle.cornerRadius = h * 0.75f;
    handle.shadow = true;
    handle.shadowOffset = Vec2(0.f, -5.f);
    handle.shadowBlur = 10.f;

    // Added last because it needs the rectangles of the finished parts. The handle is the target
    // graphic, not the groove.
    Slider& s = o.addComponent<Slider>();
    s.targetGraphic = &handle;
    s.fillRect = fillObject.getComponent<RectTransform>();
    s.handleRect = handleObject.getComponent<RectTransform>();
    s.pressedScale = 1.f;  // the handle follows the finger; no push-in
    s.setValueWithoutNotify(value);
    return s;
}

// Returns an empty container; objects later parented to it become the cells. With the column count
// fixed, the number of rows follows from the number of children.
GridLayoutGroup& UiKit::grid(GameObject& parent, const std::string& name, const UiPlace& place, Vec2 cell,
                             Vec2 spacing, int columns) {
    GridLayoutGroup& g = node(parent, name, place).addComponent<GridLayoutGroup>();
    g.cellSize = cell;
    g.spacing = spacing;
    g.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g.constraintCount = columns;
    g.childAlignment = Alignment::UpperCenter;
    return g;
}

}  // namespace bp
