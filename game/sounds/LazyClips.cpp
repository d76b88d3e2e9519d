#include "game/sounds/LazyClips.h"

#include <array>
#include <mutex>

#include "audio/AudioDevice.h"
#include "core/World.h"
#include "game/sounds/GameClips.h"

namespace bp {

namespace {

AudioClipPtr (*const kRecipes[])() = {synthEngineLoop,    synthStarter, synthHit,       synthClick,
                                      synthLevelComplete, synthFanfare, synthMenuMusic, synthGameplayMusic};
constexpr size_t kRecipeCount = sizeof kRecipes / sizeof kRecipes[0];

// The recipes are deterministic, so one clip per recipe serves every world in the process.
struct Bank {
    std::mutex mutex;
    std::array<std::shared_future<AudioClipPtr>, kRecipeCount> clips;
};

Bank& bank() {
    static Bank b;
    return b;
}

}  // namespace

bool worldCanPlay(const World& world) {
    const AudioDevice* device = world.service<AudioDevice>();
    return device && !device->isSilent();
}

std::shared_future<AudioClipPtr> requestClip(ClipRecipe recipe) {
    const auto i = static_cast<size_t>(recipe);
    Bank& b = bank();
    std::lock_guard lock(b.mutex);
    if (!b.clips[i].valid()) b.clips[i] = std::async(std::launch::async, kRecipes[i]).share();
    return b.clips[i];
}

void prepareClips(const World& world, std::initializer_list<ClipRecipe> recipes) {
    if (!worldCanPlay(world)) return;
    for (ClipRecipe r : recipes) requestClip(r);
}

AudioClipPtr clipFor(const World& world, ClipRecipe recipe) {
    if (!worldCanPlay(world)) return nullptr;
    return requestClip(recipe).get();
}

}  // namespace bp
