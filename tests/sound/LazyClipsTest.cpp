// The game's clips are made only for a world that can play them, once per process, and
// come out exactly as the recipes make them.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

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

}  // namespace
}  // namespace bp::test
