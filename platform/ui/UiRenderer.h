// Paints the UI draw list with the renderer's 2D drawing: flat and rounded panels with
// borders, soft drop shadows and a glossy two-tone face; nine-slice and icon sprites
// (looked up by name in bp::Icons, where UiSkin adds the toolkit's own panel sprites);
// texts in DejaVu with alignment, wrapping, outline and shadow; the pressed look (the
// face sinks onto its lip) and the disabled look (greyed).
//
//   bp::UiRenderer uiPaint;
//   uiPaint.attach(*world.service<bp::RenderSystem>(), ui);  // paints every frame at present
// or, without a RenderSystem, paint a list into any Draw2D:
//   bp::UiRenderer::paint(ui.drawList(), draw2d);
#pragma once

#include <functional>

#include "ui/UiDrawList.h"

namespace bp {

class Draw2D;
class RenderSystem;
class UiSystem;

struct UiRenderStyle {
    float disabledGrey = 0.65f;        // [0, 1]: how far a disabled widget's colour moves to grey
    float glossLip = 0.09f;            // fraction of a glossy panel's height shown as its darker lip
    float glossLipDarken = 0.72f;      // lip colour = face colour times this
    float glossHighlight = 0.26f;      // alpha of the white highlight over the face's upper half
    float textShadowSoftness = 0.05f;  // blur of text shadows, fraction of the font size
};

class UiRenderer : public UiPainter {
  public:
    explicit UiRenderer(Draw2D* target = nullptr, UiRenderStyle style = {});
    ~UiRenderer() override;
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    UiRenderStyle style;

    // For UiSystem::setPainter: paints into the target given here (nothing without one).
    void setTarget(Draw2D* target) { target_ = target; }
    void paint(const UiDrawList& list) override;

    // Paints ui.drawList() into the render system's 2D list at present time (painter
    // `order`, after lower ones), and keeps the UI's screen size at the drawable size.
    void attach(RenderSystem& render, UiSystem& ui, int order = 100);
    // Destroy the renderer or the UI system only after this (the destructor calls it).
    void detach() {
        if (auto unhook = std::move(unhook_)) {
            unhook_ = nullptr;
            unhook();
        }
    }
    bool attached() const { return static_cast<bool>(unhook_); }

    static void paint(const UiDrawList& list, Draw2D& d, const UiRenderStyle& style = {});
    static void paintCommand(const UiDrawCommand& c, Draw2D& d, const UiRenderStyle& style = {});

  private:
    Draw2D* target_ = nullptr;
    // Set by attach; kept as a closure so painting alone never links the render system.
    std::function<void()> unhook_;
};

}  // namespace bp
