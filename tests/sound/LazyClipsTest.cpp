// The game's clips are made only for a world that can play them, once per process, and
// come out exactly as the recipes make them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <unistd.h>

#include "audio/AudioTestUtil.h"
#include "game/sounds/GameClips.h"
#include "game/sounds/LazyClips.h"

namespace bp::test {
namespace {

TEST(LazyClips, NoneForAWorldThatCannotPlay) {
    TestWorld bare;  // no audio device at all
    EXPECT_FALSE(worldCanPlay(bare.world));
    EXPECT_EQ(clipFor(bare.world, ClipRecipe::EngineLoop), nullptr);

    AudioWorld silent;  // the headless backend
    EXPECT_FALSE(worldCanPlay(silent.w.world));
    EXPECT_EQ(clipFor(silent.w.world, ClipRecipe::Starter), nullptr);
}

TEST(LazyClips, MadeOnceAndSameAsTheRecipe) {
    AudioWorld a({.backend = AudioDeviceDesc::Backend::Loopback, .loopbackRate = 44100});
    if (!a.loopback()) GTEST_SKIP() << "no OpenAL loopback device here";
    ASSERT_TRUE(worldCanPlay(a.w.world));
    prepareClips(a.w.world, {ClipRecipe::Click});
    const AudioClipPtr click = clipFor(a.w.world, ClipRecipe::Click);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(clipFor(a.w.world, ClipRecipe::Click), click);
    const AudioClipPtr fresh = synthClick();
    EXPECT_EQ(click->name(), fresh->name());
    EXPECT_EQ(click->floatSamples(), fresh->floatSamples());
}

TEST(LazyClips, OneClipForCallersOnManyThreads) {
    std::vector<AudioClipPtr> got(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = requestClip(ClipRecipe::Hit).get(); });
    for (auto& t : threads) t.join();
    ASSERT_NE(got[0], nullptr);
    for (const AudioClipPtr& c : got) EXPECT_EQ(c, got[0]);
}

// A kept clip is read back instead of being made again; a damaged file is made again
// and replaced. Each recipe here is asked for first by this test (one per process).
TEST(LazyClips, TheCacheIsReadBackAndDamagedFilesAreMadeAgain) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("bp_clip_cache_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    setClipCache(dir);
    const fs::path kept = clipCacheFile(ClipRecipe::Fanfare),
                   damaged = clipCacheFile(ClipRecipe::LevelComplete);
    ASSERT_EQ(kept.parent_path(), dir);
    EXPECT_NE(kept.filename().string().find(clipRecipeKey()), std::string::npos);

    // A stand-in under the fanfare's name: reading it back proves nothing was made.
    fs::create_directories(dir);
    {
        std::ofstream out(kept, std::ios::binary);
        const char magic[8] = {'B', 'P', 'C', 'L', 'I', 'P', '1', '\0'};
        const int32_t rate = 8000, channels = 2;
        const uint64_t n = 6;
        const float samples[6] = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f};
        out.write(magic, 8);
        out.write(reinterpret_cast<const char*>(&rate), 4);
        out.write(reinterpret_cast<const char*>(&channels), 4);
        out.write(reinterpret_cast<const char*>(&n), 8);
        out.write(reinterpret_cast<const char*>(samples), sizeof samples);
    }
    std::ofstream(damaged, std::ios::binary) << "not a clip";

    const AudioClipPtr fanfare = requestClip(ClipRecipe::Fanfare).get();
    ASSERT_NE(fanfare, nullptr);
    EXPECT_EQ(fanfare->sampleRate(), 8000);
    EXPECT_EQ(fanfare->frames(), 3u);
    EXPECT_FLOAT_EQ(fanfare->sample(2, 1), -0.3f);

    const AudioClipPtr jingle = requestClip(ClipRecipe::LevelComplete).get();
    ASSERT_NE(jingle, nullptr);
    EXPECT_EQ(jingle->floatSamples(), synthLevelComplete()->floatSamples());
    EXPECT_GT(fs::file_size(damaged), 1000u) << "the damaged file is replaced by the clip";
    setClipCache({});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace bp::test
