// The UI's place in the frame, its draw list and what automation can ask of it.
#include "ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "input/Input.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace bp {

// events_ receives this object while it is still being constructed: frame_, drawList_ and scratch_
// are declared after it, so the EventSystem constructor must not ask for a frame.
UiSystem::UiSystem(World& world) : world_(world), events_(*this) {
    world_.addSystem(this);
    world_.provide<UiSystem>(this);
    world_.provide<EventSystem>(&events_);
}

// Each service is cleared only while it still points here. If a second UiSystem has since provided
// itself to the same world, destroying this one leaves the newer registration in place.
UiSystem::~UiSystem() {
    world_.removeSystem(this);
    if (world_.service<UiSystem>() == this) world_.provide<UiSystem>(nullptr);
    if (world_.service<EventSystem>() == &events_) world_.provide<EventSystem>(nullptr);
}

// Between frameBegin and endFrame this is the stored frame; outside that span, or after a scene
// unload, it lays out afresh into scratch_, which is mutable for this purpose. The returned
// reference is overwritten by the next build into the same frame.
const UiFrame& UiSystem::currentFrame() const {
    if (frameValid_) return frame_;
    UiLayout::build(world_, screen_, scratch_);
    return scratch_;
}

// Builds into scratch_ rather than frame_, so a query in the middle of a frame leaves the layout
// used for pointer routing alone. A second call overwrites what the first one returned.
const UiFrame& UiSystem::layoutNow() {
    UiLayout::build(world_, screen_, scratch_);
    return scratch_;
}

void UiSystem::frameBegin(World&) {
    events_.beginFrame();
    UiLayout::build(world_, screen_, frame_);
    frameValid_ = true;
}

void UiSystem::beforeUpdate(World&) {
    const Input* in = world_.service<Input>();
    // Pointers are tested against the rectangles laid out in frameBegin. Without an Input service
    // the event system still runs, with null instead of a touch list.
    events_.process(frame_, in ? &in->touches() : nullptr);
}

void UiSystem::afterLateUpdate(World&) {
    // Updates may have moved, added or removed widgets since frameBegin, so the list is built from
    // a second layout and not from the one the pointers used.
    UiLayout::build(world_, screen_, frame_);
    buildDrawList(frame_, drawList_);
}

void UiSystem::render(World&) {
    if (painter_) painter_->paint(drawList_);
}

void UiSystem::endFrame(World&) {
    // The draw list stays: it owns its data, and a renderer painting at present time
    // (after this, depending on the order of the systems) still needs it.
    frame_.clear();
    // From here currentFrame lays out on demand instead of handing out the emptied frame.
    frameValid_ = false;
}

void UiSystem::sceneUnloading(World&) {
    // The old scene's objects are about to go; nothing may point at them after this.
    frame_.clear();
    frameValid_ = false;
}

namespace {

// Corners run bottom-left, top-left, top-right, bottom-right, so c[3] - c[0] is the width axis and
// c[1] - c[0] the height axis. With c[0] = (0, 0), c[3] = (0, 200) and c[1] = (-50, 0) the size is
// (200, 50) and the rotation 90 degrees.
void geometry(const Quad& q, UiDrawCommand& c) {
    c.quad = q;
    c.center = q.center();
    Vec2 ax = q.c[3] - q.c[0], ay = q.c[1] - q.c[0];
    c.size = Vec2(glm::length(ax), glm::length(ay));
    c.rotation = std::atan2(ax.y, ax.x) * kRad2Deg;
}

// Pixels per canvas unit along the element's own axes (canvas scale times local scales).
float unitScale(const UiElement& e) {
    // The shorter axis wins under uneven scaling: axis lengths 2 and 1.5 give 1.5, so a 40-unit
    // font becomes 60 pixels.
    return std::min(glm::length(e.frame.m[0]), glm::length(e.frame.m[1]));
}

// A scaling about a widget's centre that applies to its whole subtree. It serves both the push-in
// of a held widget and the slight enlargement of the focused one.
struct PressScale {
    const GameObject* object;
    Vec2 center;
    float scale;
};

}  // namespace

// Works in two passes. The first collects enabled graphics and the looks of widgets, since a
// widget may colour a graphic that comes earlier in the order or sits on another object; the
// second turns each graphic into a command. Commands keep the order of frame.elements, then of the
// components on an object, which decides what covers what.
void UiSystem::buildDrawList(const UiFrame& frame, UiDrawList& out) const {
    out.clear();
    out.screen = frame.screen;

    // Looks of the interactive widgets, by the graphic they colour, and the widgets
    // held down, whose whole subtree draws pushed in.
    struct Look {
        const Graphic* graphic;
        Color tint;
        UiDrawCommand::State state;
    };
    // One pass sorts the components into graphics and widgets (casts dominate the cost).
    struct Drawn {
        // Points into frame.elements, so the frame must stay unchanged until the second pass ends.
        const UiElement* element;
        const Graphic* graphic;
    };
    std::vector<Drawn> drawn;
    std::vector<Look> looks;
    std::vector<PressScale> pressed;
    drawn.reserve(frame.elements.size());
    constexpr float kFocusScale = 1.08f;
    const GameObject* focused = events_.focusVisible ? events_.selected() : nullptr;
    for (const UiElement& e : frame.elements)
        for (const auto& c : e.object->components()) {
            const std::type_info& type = typeid(*c);
            if (type == typeid(RectTransform)) continue;
            // An exact type match makes the static_cast valid and spares the two commonest
            // graphics a dynamic_cast; derived types take the slower path below.
            if (type == typeid(Image) || type == typeid(Text)) {
                auto* g = static_cast<const Graphic*>(c.get());
                if (g->enabled()) drawn.push_back({&e, g});
                continue;
            }
            if (auto* g = dynamic_cast<const Graphic*>(c.get())) {
                if (g->enabled()) drawn.push_back({&e, g});
                continue;
            }
            auto* s = type == typeid(Button)   ? static_cast<Button*>(c.get())
                      : type == typeid(Slider) ? static_cast<Slider*>(c.get())
                                               : dynamic_cast<Selectable*>(c.get());
            if (!s || !s->enabled()) continue;
            // A widget that stops being interactable while held no longer counts as down, so it
            // shows as Disabled and is not pushed in.
            bool down = s->isPressed() && s->IsInteractable();
            auto state = !s->IsInteractable() ? UiDrawCommand::State::Disabled
                         : down               ? UiDrawCommand::State::Pressed
                                              : UiDrawCommand::State::Normal;
            if (const Graphic* g = s->graphic()) looks.push_back({g, s->currentTint(), state});
            // At most one scale is recorded per widget: a held widget loses its focus enlargement,
            // unless its pressedScale is 1, in which case the focus branch can still apply.
            if (down && s->pressedScale != 1.f)
                pressed.push_back({e.object, e.quad.center(), s->pressedScale});
            // The widget the keys or the gamepad moved to stands out a little.
            else if (e.object == focused && s->IsInteractable())
                pressed.push_back({e.object, e.quad.center(), kFocusScale});
        }
    // Sorted by address only so that lookOf can use a binary search; drawing order comes from
    // drawn.
    std::sort(looks.begin(), looks.end(), [](const Look& a, const Look& b) { return a.graphic < b.graphic; });
    auto lookOf = [&](const Graphic* g) {
        auto it = std::lower_bound(looks.begin(), looks.end(), g,
                                   [](const Look& l, const Graphic* key) { return l.graphic < key; });
        // A graphic that no widget colours gets a white tint and the Normal state, so it keeps its
        // own colour.
        return it != looks.end() && it->graphic == g ? *it
                                                     : Look{g, Color(1.f), UiDrawCommand::State::Normal};
    };
    // The quad after the push-in of every pressed widget at or above the element.
    auto pressedQuad = [&](const UiElement& e, float& scale) {
        // Walks from the element up to the root, scaling about each listed widget's centre in
        // turn, so nested scales multiply: 0.9 inside 0.95 gives 0.855. With centre (100, 100) and
        // scale 0.9, a corner at (150, 100) moves to (145, 100).
        Quad q = e.quad;
        scale = 1.f;
        if (pressed.empty()) return q;
        for (const GameObject* o = e.object; o; o = o->parent())
            for (const PressScale& p : pressed)
                if (p.object == o) {
                    for (Vec2& v : q.c) v = p.center + (v - p.center) * p.scale;
                    scale *= p.scale;
                }
        return q;
    };

    const UiElement* last = nullptr;
    Quad quad;
    float k = 1.f;
    for (const Drawn& d : drawn) {
        const UiElement& e = *d.element;
        // Graphics of one element are adjacent in drawn, so the quad and k are worked out once per
        // element. k includes the press scale, which keeps fonts, borders and shadows in
        // proportion to the scaled quad.
        if (&e != last) {
            float press = 1.f;
            quad = pressedQuad(e, press);
            k = unitScale(e) * press;
            last = &e;
        }
        const Graphic* g = d.graphic;
        Look look = lookOf(g);
        UiDrawCommand c;
        geometry(quad, c);
        c.state = look.state;
        c.color = g->color * look.tint;
        // Zero alpha drops the whole command, including any border, outline or shadow with a
        // colour of its own.
        if (c.color.w <= 0.f) continue;
        // Exact types first: a failed dynamic_cast walks the whole hierarchy.
        const Image* img = typeid(*g) == typeid(Image) ? static_cast<const Image*>(g) : nullptr;
        const Text* txt = typeid(*g) == typeid(Text) ? static_cast<const Text*>(g) : nullptr;
        if (!img && !txt) {
            img = dynamic_cast<const Image*>(g);
            txt = dynamic_cast<const Text*>(g);
        }
        if (img) {
            c.kind = UiDrawCommand::Kind::Panel;
            c.sprite = img->sprite;
            c.cornerRadius = img->cornerRadius * k;
            c.preserveAspect = img->preserveAspect;
            c.borderPx = img->borderWidth * k;
            // Only the tint's alpha reaches the border and shadow: they fade with the widget but
            // keep their hue.
            c.borderColor = img->borderColor * Vec4(1.f, 1.f, 1.f, look.tint.w);
            c.shadow = img->shadow;
            c.shadowColor = img->shadowColor * Vec4(1.f, 1.f, 1.f, look.tint.w);
            // A pressed button sits closer to the page: its shadow shrinks.
            float lift = look.state == UiDrawCommand::State::Pressed ? 0.4f : 1.f;
            // While pressed, the offset shrinks to 0.4 and the blur to 0.5 + 0.5 * 0.4 = 0.7 of
            // normal: at k = 1, an offset of 10 becomes 4 and a blur of 20 becomes 14.
            c.shadowOffsetPx = img->shadowOffset * k * lift;
            c.shadowBlurPx = img->shadowBlur * k * (0.5f + 0.5f * lift);
            c.gloss = img->gloss;
        } else if (txt) {
            if (txt->text.empty()) continue;
            c.kind = UiDrawCommand::Kind::Text;
            c.text = txt->text;
            c.fontPx = txt->fontSize * k;
            c.alignment = txt->alignment;
            c.bold = txt->bold;
            c.wrap = txt->wrap;
            c.outline = txt->outline;
            c.outlineColor = txt->outlineColor;
            c.outlinePx = txt->outlineWidth * k;
            c.shadow = txt->shadow;
            c.shadowColor = txt->shadowColor;
            c.shadowOffsetPx = txt->shadowOffset * k;
        } else {
            continue;
        }
        out.commands.push_back(std::move(c));
    }
}

std::vector<UiWidgetInfo> UiSystem::widgets() {
    std::vector<UiWidgetInfo> out;
    const UiFrame& frame = layoutNow();
    // Flattens a widget's separate event lists into one, each entry tagged with the event it came
    // from.
    auto addBindings = [](UiWidgetInfo& info, const char* event, const std::vector<UiBinding>& list) {
        for (const UiBinding& b : list) info.bindings.push_back({event, b.call(), b.arg});
    };
    for (const UiElement& e : frame.elements) {
        for (const auto& comp : e.object->components()) {
            auto* s = dynamic_cast<Selectable*>(comp.get());
            if (!s || !s->isActiveAndEnabled()) continue;
            UiWidgetInfo info;
            info.path = e.object->path();
            info.object = e.object;
            info.interactable = s->IsInteractable();
            info.center = e.quad.center();
            if (auto* b = dynamic_cast<Button*>(s)) {
                info.button = b;
                addBindings(info, "click", b->onClick);
                addBindings(info, "down", b->onPointerDown);
                addBindings(info, "up", b->onPointerUp);
            } else if (auto* sl = dynamic_cast<Slider*>(s)) {
                info.slider = sl;
                info.value = sl->value();
                addBindings(info, "valueChanged", sl->onValueChanged);
            } else {
                // Other kinds of Selectable are left out, which keeps the promise that either
                // button or slider is set.
                continue;
            }
            out.push_back(std::move(info));
        }
    }
    return out;
}

// Unlike the draw list, this also reports labels that are empty or fully transparent.
std::vector<UiTextInfo> UiSystem::texts() {
    std::vector<UiTextInfo> out;
    const UiFrame& frame = layoutNow();
    for (const UiElement& e : frame.elements)
        for (const auto& comp : e.object->components())
            if (auto* t = dynamic_cast<Text*>(comp.get()); t && t->isActiveAndEnabled())
                out.push_back({e.object->path(), t->text, e.quad.center()});
    return out;
}

// Searches backwards because the topmost widget is last. Click, down and up bindings all count,
// and a button that is not interactable can be returned, so callers check that flag themselves.
std::optional<UiWidgetInfo> UiSystem::findButton(std::string_view call, std::optional<int> arg) {
    std::vector<UiWidgetInfo> all = widgets();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!it->button) continue;
        for (const UiBindingInfo& b : it->bindings)
            if (b.call == call && (!arg || (b.arg.present && b.arg.i == *arg))) return *it;
    }
    return std::nullopt;
}

}  // namespace bp
