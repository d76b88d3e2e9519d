// The renderer as the rest of the engine sees it: a World service and engine system
// that draws every active Camera's view of the active MeshRenderers (render hook), then
// the 2D list, then shows the frame (endFrame hook, so 2D recorded by any system's render
// hook still makes it). Two implementations: GLRenderer (OpenGL 3.3 in a Window) and
// NullRenderer (headless: same components and 2D calls, nothing drawn).
//
//   auto window = bp::Window::open({.title = "Bus Parking"});
//   auto renderer = bp::createGLRenderer(*window);     // null when GL 3.3 is missing
//   renderer->install(world);                           // world.service<bp::RenderSystem>()
//   renderer->requestScreenshot("shot.png");            // written after the next frame
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/World.h"
#include "render/Bitmap.h"
#include "render/Draw2D.h"

namespace bp {

// What a quality level turns on.
struct RenderQuality {
    bool shadows = true;
    int shadowMapSize = 2048;  // texels per side
    bool antiAliasing = true;  // smoothed edges (multisampling or the post filter)
    int msaaSamples = 4;       // samples when the driver multisamples fast; 0 = off
    float anisotropy = 8.f;    // most texture anisotropy, 1 = plain trilinear
};
// Levels 0..5, lowest to highest (0 low-memory, 1 normal); out-of-range levels are clamped.
RenderQuality qualityForLevel(int level);

// How edges are smoothed. Auto multisamples on a GPU and runs the post filter (one
// full-screen pass of edge-directed blur) on a software rasteriser, where every extra
// sample costs a whole pixel's shading; Off and the two named ways force one.
enum class AntiAliasing { Auto, Off, Multisample, PostFilter };
const char* antiAliasingName(AntiAliasing a);

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;     // 3D draws (shadow pass included); one instanced draw counts once
    int objectsDrawn = 0;  // mesh renderers drawn in the camera passes, after culling
    int objectsCulled = 0;
    long triangles = 0;
    int batches2D = 0;
    int particles = 0;
    long frames = 0;
};

class RenderSystem : public EngineSystem {
  public:
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Adds the system to the world and provides it as world.service<RenderSystem>().
    void install(World& world);
    void uninstall(World& world);

    virtual const char* backendName() const = 0;
    virtual bool isNull() const { return false; }
    // Framebuffer size in pixels (the high-DPI size of the window).
    virtual Vec2 drawableSize() const = 0;

    // 0..5 (clamped): shadow map size, shadows, edge smoothing, see qualityForLevel.
    void setQualityLevel(int level);
    int qualityLevel() const { return quality_; }
    // Textures upload at 1 / 2^limit of their size (0 = full), clamped to 0..4.
    void setTextureLimit(int limit);
    int textureLimit() const { return textureLimit_; }
    // The edge smoothing asked for (Auto unless a test or an option forces one), and the
    // one the last frame used (never Auto; Off at quality 0).
    void setAntiAliasing(AntiAliasing a);
    AntiAliasing antiAliasing() const { return antiAliasing_; }
    virtual AntiAliasing antiAliasingInUse() const { return AntiAliasing::Off; }

    // The 2D list of the current frame (see Draw2D.h). Cleared after each frame.
    Draw2D& draw2D() { return draw2D_; }
    // Called every frame at present time, in ascending order, before the list is drawn.
    using Painter = std::function<void(Draw2D&, Vec2 drawableSize)>;
    int addPainter(Painter painter, int order = 0);
    void removePainter(int id);

    // Writes the next frame (3D and 2D) to a PNG at `path`; an empty path keeps the
    // picture in memory only (lastCapture). The null renderer logs a warning instead.
    void requestScreenshot(std::string path);
    bool screenshotPending() const { return shotPending_; }
    int screenshotsWritten() const { return shotsWritten_; }
    bool lastScreenshotFailed() const { return shotFailed_; }
    // The picture of the last screenshot, rows top first.
    const Bitmap& lastCapture() const { return lastCapture_; }

    const RenderStats& stats() const {
        countScene();
        return stats_;
    }

    void render(World& world) final;
    void endFrame(World& world) final;

  protected:
    RenderSystem() = default;
    // Draws the 3D passes of every camera; counters go to stats_.
    virtual void renderScene(World& world) = 0;
    // Draws draw2D_ over the picture, fills `capture` when non-null (before showing), and shows the frame.
    virtual void present(Draw2D& list, Bitmap* capture) = 0;
    virtual void qualityChanged() {}
    virtual void textureLimitChanged() {}
    // A renderer that draws nothing fills its 3D counters only when they are read.
    virtual void countScene() const {}
    World* installedWorld() const { return world_; }

    mutable RenderStats stats_;

  private:
    struct PainterEntry {
        int id, order;
        Painter fn;
    };
    std::vector<PainterEntry> painters_;
    int nextPainter_ = 1;
    Draw2D draw2D_;
    int quality_ = 1;
    int textureLimit_ = 0;
    AntiAliasing antiAliasing_ = AntiAliasing::Auto;
    bool shotPending_ = false, shotFailed_ = false, renderedThisFrame_ = false;
    int shotsWritten_ = 0;
    std::string shotPath_;
    Bitmap lastCapture_;
    World* world_ = nullptr;
};

}  // namespace bp
