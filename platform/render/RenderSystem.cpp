// The renderer's shared frame logic: quality table, painters, the screenshot request.
#include "render/RenderSystem.h"

#include <algorithm>

#include "core/Log.h"

namespace bp {

RenderQuality qualityForLevel(int level) {
    // 0 is the low-memory look (no shadows, no smoothing), 1 the normal look with
    // shadows (the default, and what the ad manager picks on machines with more than
    // 1 GB); the levels above trade up anisotropy, shadow resolution and samples.
    static const RenderQuality table[] = {
        {.shadows = false, .shadowMapSize = 512, .antiAliasing = false, .msaaSamples = 0, .anisotropy = 1.f},
        {.shadows = true, .shadowMapSize = 2048, .antiAliasing = true, .msaaSamples = 4, .anisotropy = 8.f},
        {.shadows = true, .shadowMapSize = 2048, .antiAliasing = true, .msaaSamples = 4, .anisotropy = 16.f},
        {.shadows = true, .shadowMapSize = 4096, .antiAliasing = true, .msaaSamples = 4, .anisotropy = 16.f},
        {.shadows = true, .shadowMapSize = 4096, .antiAliasing = true, .msaaSamples = 8, .anisotropy = 16.f},
        {.shadows = true, .shadowMapSize = 4096, .antiAliasing = true, .msaaSamples = 8, .anisotropy = 16.f},
    };
    // Clamping keeps the index inside the six rows: -1 reads row 0 and 9 reads row 5.
    return table[std::clamp(level, 0, 5)];
}

const char* antiAliasingName(AntiAliasing a) {
    switch (a) {
        case AntiAliasing::Off:
            return "off";
        case AntiAliasing::Multisample:
            return "multisample";
        case AntiAliasing::PostFilter:
            return "post filter";
        default:
            return "auto";
    }
}

// Uninstalling here touches the world, so an installed renderer must be destroyed or uninstalled
// before its world goes away.
RenderSystem::~RenderSystem() {
    if (world_) uninstall(*world_);
}

// A renderer serves one world at a time: installing into a second world leaves the first, and
// repeating the same world does nothing, so it is not added twice.
void RenderSystem::install(World& world) {
    if (world_ == &world) return;
    if (world_) uninstall(*world_);
    world_ = &world;
    world.addSystem(this);
    world.provide<RenderSystem>(this);
}

void RenderSystem::uninstall(World& world) {
    if (world_ != &world) return;
    world.removeSystem(this);
    // Another renderer may have taken over the service since; only our own registration is
    // withdrawn.
    if (world.service<RenderSystem>() == this) world.provide<RenderSystem>(nullptr);
    world_ = nullptr;
}

void RenderSystem::setQualityLevel(int level) {
    // Clamped before the comparison, so asking for 7 while at 5 counts as no change and does not
    // run the hook.
    level = std::clamp(level, 0, 5);
    if (level == quality_) return;
    quality_ = level;
    qualityChanged();
}

void RenderSystem::setTextureLimit(int limit) {
    limit = std::clamp(limit, 0, 4);
    if (limit == textureLimit_) return;
    textureLimit_ = limit;
    textureLimitChanged();
}

void RenderSystem::setAntiAliasing(AntiAliasing a) {
    if (a == antiAliasing_) return;
    antiAliasing_ = a;
    qualityChanged();
}

// Ids count up from 1 and are not reused after removal. The stable sort keeps painters of equal
// order in the sequence they were added.
int RenderSystem::addPainter(Painter painter, int order) {
    int id = nextPainter_++;
    painters_.push_back({id, order, std::move(painter)});
    std::stable_sort(painters_.begin(), painters_.end(),
                     [](const PainterEntry& a, const PainterEntry& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::removePainter(int id) {
    std::erase_if(painters_, [id](const PainterEntry& p) { return p.id == id; });
}

// There is one pending slot: a second request before the frame ends replaces the first path.
void RenderSystem::requestScreenshot(std::string path) {
    if (isNull()) {
        logWarn("screenshot '%s' not taken: the null renderer draws nothing", path.c_str());
        return;
    }
    shotPath_ = std::move(path);
    shotPending_ = true;
}

void RenderSystem::render(World& world) {
    // Only the 3D counters restart here; batches2D is overwritten in endFrame and frames keeps
    // running.
    stats_.cameras = stats_.drawCalls = stats_.objectsDrawn = stats_.objectsCulled = 0;
    stats_.triangles = 0;
    stats_.particles = 0;
    renderScene(world);
    renderedThisFrame_ = true;
}

void RenderSystem::endFrame(World& world) {
    // When render() was not called this frame, the 3D pass runs now, so there is a picture for the
    // 2D list to go over.
    if (!renderedThisFrame_) render(world);
    renderedThisFrame_ = false;
    Vec2 size = drawableSize();
    // A painter may remove itself (or others) while painting, so walk a copy.
    auto painters = painters_;
    for (auto& p : painters) p.fn(draw2D_, size);
    stats_.batches2D = int(draw2D_.batches().size());

    // Read after the painters ran, so a screenshot requested by a painter catches this same frame.
    bool shoot = shotPending_;
    Bitmap capture;
    present(draw2D_, shoot ? &capture : nullptr);
    // Cleared only after present() has used the list, and batches2D was taken before that for the
    // same reason.
    draw2D_.clear();
    ++stats_.frames;
    if (!shoot) return;
    shotPending_ = false;
    // On this path lastCapture_ keeps the previous picture.
    if (capture.empty()) {
        shotFailed_ = true;
        logError("screenshot '%s': the frame could not be read back", shotPath_.c_str());
        return;
    }
    lastCapture_ = std::move(capture);
    // An empty path skips the file and counts as success, so shotsWritten_ still goes up. When the
    // PNG write fails, lastCapture_ already holds the new picture.
    shotFailed_ = !shotPath_.empty() && !lastCapture_.writePng(shotPath_);
    if (!shotFailed_) ++shotsWritten_;
}

}  // namespace bp
