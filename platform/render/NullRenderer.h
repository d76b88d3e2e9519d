// The headless renderer: the same components, culling, counters and 2D calls as the GL
// renderer, with nothing drawn (for --headless runs, tests and as the benchmark's
// baseline). Screenshots are refused with a warning.
#pragma once

#include <memory>

#include "render/RenderSystem.h"

namespace bp {

std::unique_ptr<RenderSystem> createNullRenderer(Vec2 drawableSize = {1280, 720});

}  // namespace bp
