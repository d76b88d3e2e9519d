// The game's clips made when first wanted rather than at start-up, each at most once
// per process, on worker threads, and only for a world that has a device to play them
// on: a headless run or a test on the silent backend makes none. With a cache folder
// set, a clip made once is kept there, keyed by the recipes' source, and read back on
// later launches instead of being made again.
//
//   setClipCache(dataDir / "clips");                                      // once, at start-up
//   prepareClips(world, {ClipRecipe::EngineLoop, ClipRecipe::Starter});  // early: starts the work
//   vc.engineClip = clipFor(world, ClipRecipe::EngineLoop);              // later: waits only if unfinished
#pragma once

#include <filesystem>
#include <future>
#include <initializer_list>
#include <string>

#include "audio/AudioClip.h"
#include "game/sounds/GameClips.h"

namespace bp {

class World;

enum class ClipRecipe { EngineLoop, Starter, Hit, Click, LevelComplete, Fanfare, MenuMusic, GameplayMusic };

// Whether `world` has a device that sounds (not the silent backend, not none at all).
bool worldCanPlay(const World& world);

// Where made clips are kept between launches; empty (the default) keeps none. Set it
// before the first request.
void setClipCache(const std::filesystem::path& folder);
// The file a recipe's clip is kept in (under the cache folder, named by the recipe and
// the key of the recipes' source, so a changed recipe never reads an old clip).
std::filesystem::path clipCacheFile(ClipRecipe recipe);
// The key of the recipes' source this build was made from.
const std::string& clipRecipeKey();

// Starts making `recipe` on a worker thread unless it is done or under way; the same
// future for every caller. Safe from any thread.
std::shared_future<AudioClipPtr> requestClip(ClipRecipe recipe);

// Starts the recipes' work when `world` can play them; does nothing otherwise.
void prepareClips(const World& world, std::initializer_list<ClipRecipe> recipes);

// The clip, waiting for its worker if it has not finished; null when `world` cannot
// play it (so nothing is made).
AudioClipPtr clipFor(const World& world, ClipRecipe recipe);

// Every clip for `world`, made side by side on workers; the silent stand-ins when the
// world cannot play them.
GameClips gameClipsFor(const World& world);

}  // namespace bp
