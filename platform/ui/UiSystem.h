// The UI engine system: lays out the canvases, feeds pointers to the event system,
// builds the draw list and hands it to the 2D painter, and answers what automation and
// state dumps ask (active buttons, sliders and texts with their bindings and centres).
//
// Frame order: frameBegin lays out (so Start sees current rectangles), beforeUpdate
// routes this frame's pointers, afterLateUpdate lays out again and builds the draw list,
// render paints it when a painter is set. A renderer may instead paint drawList() at
// present time (UiRenderer::attach does that through RenderSystem::addPainter): the list
// owns its data and lasts until the next afterLateUpdate. Without a painter, layout and
// hit-testing run the same.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/World.h"
#include "ui/EventSystem.h"
#include "ui/UiBinding.h"
#include "ui/UiDrawList.h"
#include "ui/UiLayout.h"

namespace bp {

class Button;
class Slider;
class Text;

struct UiBindingInfo {
    std::string event;  // "click", "down", "up" or "valueChanged"
    std::string call;   // "Class.Operation"
    OpArg arg;
};

struct UiWidgetInfo {
    std::string path;  // scene path of the object
    GameObject* object = nullptr;
    Button* button = nullptr;  // exactly one of button / slider is set
    Slider* slider = nullptr;
    bool interactable = false;
    float value = 0.f;  // sliders
    Vec2 center{0.f};   // screen pixels, origin bottom-left
    std::vector<UiBindingInfo> bindings;
};

struct UiTextInfo {
    std::string path;
    std::string content;
    Vec2 center{0.f};
};

class UiSystem : public EngineSystem {
  public:
    // Adds itself to the world and provides UiSystem and EventSystem; the destructor undoes it.
    explicit UiSystem(World& world);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Drawable size in pixels (the window's, not its size in points); 1920x1080 until set.
    void setScreenSize(Vec2 pixels) { screen_ = pixels; }
    Vec2 screenSize() const { return screen_; }

    EventSystem& events() { return events_; }
    void setPainter(UiPainter* painter) { painter_ = painter; }
    // Built at afterLateUpdate; kept until the next one rebuilds it.
    const UiDrawList& drawList() const { return drawList_; }

    // A fresh layout of the current objects (valid until the end of the frame).
    const UiFrame& layoutNow();
    void buildDrawList(const UiFrame& frame, UiDrawList& out) const;

    // ---- enumeration, fresh on every call, in draw order (topmost last)
    std::vector<UiWidgetInfo> widgets();  // active, enabled buttons and sliders
    std::vector<UiTextInfo> texts();      // active, enabled text labels
    // The topmost active button with a binding calling `call` ("Class.Operation"), with
    // that argument when `arg` is given (compared as the int it carries).
    std::optional<UiWidgetInfo> findButton(std::string_view call, std::optional<int> arg = std::nullopt);

    // ---- EngineSystem
    void frameBegin(World&) override;
    void beforeUpdate(World&) override;
    void afterLateUpdate(World&) override;
    void render(World&) override;
    void endFrame(World&) override;
    void sceneUnloading(World&) override;

  private:
    friend class EventSystem;
    const UiFrame& currentFrame() const;

    World& world_;
    Vec2 screen_{1920.f, 1080.f};
    EventSystem events_;
    UiPainter* painter_ = nullptr;
    UiFrame frame_;
    bool frameValid_ = false;
    UiDrawList drawList_;
    mutable UiFrame scratch_;
};

}  // namespace bp
