// The UI's place in the frame, its draw list and what automation can ask of it.
#include "ui/UiSystem.h"

#include <cmath>

#include "input/Input.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Slider.h"
#include "ui/Text.h"

namespace bp {

UiSystem::UiSystem(World& world) : world_(world), events_(*this) {
    world_.addSystem(this);
    world_.provide<UiSystem>(this);
    world_.provide<EventSystem>(&events_);
}

UiSystem::~UiSystem() {
    world_.removeSystem(this);
    if (world_.service<UiSystem>() == this) world_.provide<UiSystem>(nullptr);
    if (world_.service<EventSystem>() == &events_) world_.provide<EventSystem>(nullptr);
}

const UiFrame& UiSystem::currentFrame() const {
    if (frameValid_) return frame_;
    UiLayout::build(world_, screen_, scratch_);
    return scratch_;
}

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
    events_.process(frame_, in ? &in->touches() : nullptr);
}

void UiSystem::afterLateUpdate(World&) {
    UiLayout::build(world_, screen_, frame_);
    buildDrawList(frame_, drawList_);
}

void UiSystem::render(World&) {
    if (painter_) painter_->paint(drawList_);
}

void UiSystem::endFrame(World&) {
    frame_.clear();
    frameValid_ = false;
    drawList_.clear();
}

void UiSystem::sceneUnloading(World&) {
    // The old scene's objects are about to go; nothing may point at them after this.
    frame_.clear();
    frameValid_ = false;
    drawList_.clear();
}

namespace {

void geometry(const UiElement& e, UiDrawCommand& c) {
    c.quad = e.quad;
    c.center = e.quad.center();
    Vec2 ax = e.quad.c[3] - e.quad.c[0], ay = e.quad.c[1] - e.quad.c[0];
    c.size = Vec2(glm::length(ax), glm::length(ay));
    c.rotation = std::atan2(ax.y, ax.x) * kRad2Deg;
}

// Pixels per canvas unit along the element's own axes (canvas scale times local scales).
float unitScale(const UiElement& e) {
    return std::min(glm::length(e.frame.m[0]), glm::length(e.frame.m[1]));
}

}  // namespace

void UiSystem::buildDrawList(const UiFrame& frame, UiDrawList& out) const {
    out.clear();
    out.screen = frame.screen;

    // Tints of the interactive widgets, by the graphic they colour.
    std::vector<std::pair<const Graphic*, Color>> tints;
    for (const UiElement& e : frame.elements)
        for (const auto& c : e.object->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled())
                if (const Graphic* g = s->graphic()) tints.emplace_back(g, s->currentTint());
    auto tintOf = [&](const Graphic* g) {
        for (auto& [graphic, tint] : tints)
            if (graphic == g) return tint;
        return Color(1.f);
    };

    for (const UiElement& e : frame.elements) {
        for (const auto& comp : e.object->components()) {
            auto* g = dynamic_cast<Graphic*>(comp.get());
            if (!g || !g->enabled()) continue;
            UiDrawCommand c;
            geometry(e, c);
            c.color = g->color * tintOf(g);
            if (c.color.w <= 0.f) continue;
            float k = unitScale(e);
            if (auto* img = dynamic_cast<Image*>(g)) {
                c.kind = UiDrawCommand::Kind::Panel;
                c.sprite = img->sprite;
                c.cornerRadius = img->cornerRadius * k;
                c.preserveAspect = img->preserveAspect;
            } else if (auto* txt = dynamic_cast<Text*>(g)) {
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
            out.commands.push_back(c);
        }
    }
}

std::vector<UiWidgetInfo> UiSystem::widgets() {
    std::vector<UiWidgetInfo> out;
    const UiFrame& frame = layoutNow();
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
                continue;
            }
            out.push_back(std::move(info));
        }
    }
    return out;
}

std::vector<UiTextInfo> UiSystem::texts() {
    std::vector<UiTextInfo> out;
    const UiFrame& frame = layoutNow();
    for (const UiElement& e : frame.elements)
        for (const auto& comp : e.object->components())
            if (auto* t = dynamic_cast<Text*>(comp.get()); t && t->isActiveAndEnabled())
                out.push_back({e.object->path(), t->text, e.quad.center()});
    return out;
}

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
