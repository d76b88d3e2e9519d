// The OpenGL 3.3 core renderer (through libepoxy): sky gradient, sun with a shadow map,
// hemisphere ambient, fog, confetti, then the 2D list, all into an off-screen target
// (multisampled when the quality level asks) that is copied to the window. It works
// on Mesa's software renderer and under SDL's offscreen video driver.
#pragma once

#include <memory>

#include "render/RenderSystem.h"
#include "render/Window.h"

namespace bp {

// Null (and an error in the log) when the window's context lacks GL 3.3 or a shader
// fails to build. The window must outlive the renderer.
std::unique_ptr<RenderSystem> createGLRenderer(Window& window);

}  // namespace bp
