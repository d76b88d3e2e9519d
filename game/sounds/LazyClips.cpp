/*
 * Keeps one shared future per recipe in a process-wide bank: the first request starts a worker,
 * and later requests get the same future. The worker reads the clip from the cache folder if a
 * good file is there, otherwise runs the recipe and writes the result back. One mutex guards the
 * folder and the futures, but is not held while a clip is made or waited for. The functions that
 * take a world check first for a device that sounds, and start no work without one.
 */
#include "game/sounds/LazyClips.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

#include "audio/AudioDevice.h"
#include "core/Log.h"
#include "core/World.h"

#ifndef BP_CLIP_RECIPE_KEY
#define BP_CLIP_RECIPE_KEY "unkeyed"
#endif

namespace bp {

namespace {

struct Recipe {
    const char* name;
    AudioClipPtr (*make)();
};
// Indexed by the value of ClipRecipe, so both must keep the same order. The name goes into the
// cache file's name and onto a clip read back, so it should equal the one the recipe gives its
// clip.
const Recipe kRecipes[] = {
    {"EngineLoop", synthEngineLoop},
    {"CarStart", synthStarter},
    {"HitSound", synthHit},
    {"ButtonClick", synthClick},
    {"LevelComplete", synthLevelComplete},
    {"Fanfare", synthFanfare},
    {"MenuMusic", synthMenuMusic},
    {"GameplayMusic", synthGameplayMusic},
};
constexpr size_t kRecipeCount = sizeof kRecipes / sizeof kRecipes[0];

// The recipes are deterministic, so one clip per recipe serves every world in the process.
struct Bank {
    std::mutex mutex;
    std::filesystem::path cache;
    // A future that is not valid() marks a recipe nobody has requested yet.
    std::array<std::shared_future<AudioClipPtr>, kRecipeCount> clips;
};

Bank& bank() {
    static Bank b;
    return b;
}

// A cache file: this header, then the float samples, interleaved.
struct FileHeader {
    char magic[8];
    int32_t sampleRate;
    int32_t channels;
    // Counts floats over all channels, not frames: one second of stereo at 44100 Hz is 88200,
    // making a file of 24 + 352800 bytes.
    uint64_t samples;
};
constexpr char kMagic[8] = {'B', 'P', 'C', 'L', 'I', 'P', '1', '\0'};

// Null tells makeClip to run the recipe. A missing file is the normal first launch and is not
// logged; a damaged one is.
AudioClipPtr readCached(const std::filesystem::path& file, const char* name) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    FileHeader h{};
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || !in.read(reinterpret_cast<char*>(&h), sizeof h) ||
        std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || size != sizeof h + h.samples * sizeof(float)) {
        logWarn("clip cache: %s is not a clip file of this game; making the clip again", file.c_str());
        return nullptr;
    }
    std::vector<float> samples(h.samples);
    if (!in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(float)))) {
        logWarn("clip cache: %s is cut short; making the clip again", file.c_str());
        return nullptr;
    }
    // fromFloat checks the rate, the channels and the frame count, and logs what is wrong.
    return AudioClip::fromFloat(name, h.sampleRate, h.channels, std::move(samples));
}

// A failure here costs only the cached copy: it is logged, and makeClip still returns the clip.
void writeCached(const std::filesystem::path& file, const AudioClip& clip) {
    std::error_code ec;
    // The error is not checked here because opening the file below fails too if the folder is
    // absent.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::vector<float>& s = clip.floatSamples();
    if (s.empty()) return;  // only float clips are kept
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.sampleRate = clip.sampleRate();
    h.channels = clip.channels();
    h.samples = s.size();
    // Written aside and renamed, so another copy of the game never reads half a file.
    std::filesystem::path tmp = file;
    tmp += ".part";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size() * sizeof(float)));
        if (!out) {
            logWarn("clip cache: cannot write %s", tmp.c_str());
            out.close();
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    // The stream's scope has ended, so the file is closed before it takes its final name.
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        logWarn("clip cache: cannot keep %s: %s", file.c_str(), ec.message().c_str());
        std::filesystem::remove(tmp, ec);
    }
}

// Runs on a worker without the bank's lock, hence the path passed by value. An exception from a
// recipe is stored in the future and rethrown by get().
AudioClipPtr makeClip(size_t i, std::filesystem::path cacheFile) {
    if (!cacheFile.empty())
        if (AudioClipPtr c = readCached(cacheFile, kRecipes[i].name)) return c;
    AudioClipPtr c = kRecipes[i].make();
    if (c && !cacheFile.empty()) writeCached(cacheFile, *c);
    return c;
}

// The caller must hold the bank's mutex; locking it here would deadlock. An empty path means no
// caching.
std::filesystem::path cacheFileLocked(const Bank& b, size_t i) {
    if (b.cache.empty()) return {};
    return b.cache / (std::string(kRecipes[i].name) + "-" + clipRecipeKey() + ".clip");
}

}  // namespace

bool worldCanPlay(const World& world) {
    const AudioDevice* device = world.service<AudioDevice>();
    return device && !device->isSilent();
}

void setClipCache(const std::filesystem::path& folder) {
    Bank& b = bank();
    std::lock_guard lock(b.mutex);
    // Clips already requested keep the path they were started with.
    b.cache = folder;
}

std::filesystem::path clipCacheFile(ClipRecipe recipe) {
    Bank& b = bank();
    std::lock_guard lock(b.mutex);
    return cacheFileLocked(b, static_cast<size_t>(recipe));
}

const std::string& clipRecipeKey() {
    static const std::string key = BP_CLIP_RECIPE_KEY;
    return key;
}

std::shared_future<AudioClipPtr> requestClip(ClipRecipe recipe) {
    const auto i = static_cast<size_t>(recipe);
    Bank& b = bank();
    std::lock_guard lock(b.mutex);
    // Checking and storing under one lock keeps two threads from starting the same recipe twice.
    // launch::async starts the work now instead of deferring it to the first get().
    if (!b.clips[i].valid())
        b.clips[i] = std::async(std::launch::async, makeClip, i, cacheFileLocked(b, i)).share();
    return b.clips[i];
}

void prepareClips(const World& world, std::initializer_list<ClipRecipe> recipes) {
    if (!worldCanPlay(world)) return;
    // Dropping the returned future does not wait for the worker, since the bank holds another
    // reference.
    for (ClipRecipe r : recipes) requestClip(r);
}

AudioClipPtr clipFor(const World& world, ClipRecipe recipe) {
    if (!worldCanPlay(world)) return nullptr;
    return requestClip(recipe).get();
}

GameClips gameClipsFor(const World& world) {
    if (!worldCanPlay(world)) return GameClips::placeholders();
    std::array<std::shared_future<AudioClipPtr>, kRecipeCount> f;
    // All requests go out before the first get(), so the recipes overlap instead of running in
    // turn.
    for (size_t i = 0; i < kRecipeCount; ++i) f[i] = requestClip(static_cast<ClipRecipe>(i));
    GameClips c;
    // These indexes follow the order of ClipRecipe and must change with it.
    c.engineLoop = f[0].get();
    c.starter = f[1].get();
    c.hit = f[2].get();
    c.click = f[3].get();
    c.levelComplete = f[4].get();
    c.fanfare = f[5].get();
    c.menuMusic = f[6].get();
    c.gameplayMusic = f[7].get();
    return c;
}

}  // namespace bp
