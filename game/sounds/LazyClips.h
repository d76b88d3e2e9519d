// The game's clips made when first wanted rather than at start-up, each at most once
// per process, on a worker thread, and only for a world that has a device to play them
// on: a headless run or a test on the silent backend makes none.
//
//   prepareClips(world, {ClipRecipe::EngineLoop, ClipRecipe::Starter});  // early: starts the work
//   vc.engineClip = clipFor(world, ClipRecipe::EngineLoop);              // later: waits only if unfinished
#pragma once

#include <future>
#include <initializer_list>

#include "audio/AudioClip.h"

namespace bp {

class World;

enum class ClipRecipe { EngineLoop, Starter, Hit, Click, LevelComplete, Fanfare, MenuMusic, GameplayMusic };

// Whether `world` has a device that sounds (not the silent backend, not none at all).
bool worldCanPlay(const World& world);

// Starts synthesizing `recipe` on a worker thread unless it is done or under way; the
// same future for every caller. Safe from any thread.
std::shared_future<AudioClipPtr> requestClip(ClipRecipe recipe);

// Starts the recipes' work when `world` can play them; does nothing otherwise.
void prepareClips(const World& world, std::initializer_list<ClipRecipe> recipes);

// The clip, waiting for its worker if it has not finished; null when `world` cannot
// play it (so nothing is made).
AudioClipPtr clipFor(const World& world, ClipRecipe recipe);

}  // namespace bp
