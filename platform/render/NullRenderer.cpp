/*
 * Counts what a frame would draw, and only when someone reads the statistics. The base class
 * zeroes the counters on each render, renderScene marks them stale, and the next stats() call
 * gathers the installed world and tallies what each camera's frustum keeps. The scene and the flag
 * are mutable because this happens inside a const read.
 */
#include "render/NullRenderer.h"

#include "render/RenderScene.h"

namespace bp {

namespace {

class NullRenderer final : public RenderSystem {
  public:
    explicit NullRenderer(Vec2 size) : size_(size) {}
    const char* backendName() const override { return "null"; }
    bool isNull() const override { return true; }
    Vec2 drawableSize() const override { return size_; }

  protected:
    // Headless frames gather nothing: the counters are worked out from the world as it
    // stands when someone reads them (tests, dumps, benchmarks), the same way the GL
    // renderer culls.
    void renderScene(World&) override { counted_ = false; }
    void countScene() const override {
        // The tallies below add to stats_, so a second pass for one frame would double them. The
        // flag starts true, so reads before the first render stay zero.
        if (counted_ || !installedWorld()) return;
        counted_ = true;
        scene_.gather(*installedWorld());
        stats_.particles = scene_.particleCount;
        for (Camera* cam : scene_.cameras) {
            ++stats_.cameras;
            Vec2 vp(size_.x * cam->viewport.z, size_.y * cam->viewport.w);
            Frustum f =
                Frustum::fromMatrix(cam->projectionMatrix(vp.x / std::max(vp.y, 1.f)) * cam->viewMatrix());
            for (const RenderItem& it : scene_.items) {
                if (!f.sphereVisible(it.center, it.radius)) {
                    ++stats_.objectsCulled;
                    continue;
                }
                ++stats_.objectsDrawn;
                ++stats_.drawCalls;
                stats_.triangles += long(it.mesh->triangleCount());
            }
        }
    }
    void present(Draw2D&, Bitmap*) override {}

  private:
    Vec2 size_;
    mutable bool counted_ = true;
    mutable RenderScene scene_;
};

}  // namespace

std::unique_ptr<RenderSystem> createNullRenderer(Vec2 drawableSize) {
    return std::make_unique<NullRenderer>(drawableSize);
}

}  // namespace bp
