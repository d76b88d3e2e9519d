// The package audio object: the tap click (first touch, selected element, not the
// driving controls, only on the canvas tagged for it), the music chosen by scene, the
// start-up volume values and the single live instance.
#include <gtest/gtest.h>

#include <memory>

#include "audio/AudioTestUtil.h"
#include "pkg/audio/Audio.h"
#include "prefs/MemoryPrefStore.h"
#include "ui/UiFixture.h"

using namespace bp;
using namespace bp::test;
using TarvoPkg::Audio;

namespace {

// Screen layout (canvas units = pixels at 1920x1080): the main canvas tagged "UICanvas"
// holds a menu button, a locked button, a button two panels deep and the driving
// controls; a second canvas with another tag holds one more button.
struct TapScene : UiFixture {
    // The world gets a pointer to this store, so tests can preset values and read back what the
    // audio object wrote.
    MemoryPrefStore prefs;
    // Needs no sound hardware, yet sources on it start and finish, so isPlaying() can be tested.
    std::unique_ptr<AudioDevice> device = AudioDevice::open({.backend = AudioDeviceDesc::Backend::Silent});
    Audio* audio = nullptr;
    // click and music belong to the first audio object made, and the world owns them.
    AudioSource* click = nullptr;
    AudioSource* music = nullptr;

    // Centres of the buttons in canvas coordinates, used both to place them and to aim touches.
    static constexpr Vec2 kPlay{300, 900}, kLocked{700, 900}, kNested{1100, 900}, kPedal{300, 200},
        kOverlay{1600, 500}, kEmpty{1000, 500};

    TapScene() {
        device->install(w.world);
        w->provide<PrefStore>(&prefs);
        canvasObject->tag = "UICanvas";
        button("Play", kPlay, {200, 120}, 1);
        button("Locked", kLocked, {200, 120}, 2).interactable = false;
        // Children are placed from their parent's low corner. Outer is centred on (1100, 800) and
        // 400 wide and high, so its corner is (900, 600). Inner at (200, 200) fills it exactly,
        // and Deep at (200, 300) lands on (1100, 900), which is kNested. Moving a panel means
        // changing kNested too.
        GameObject& outer = panel("Outer", {1100, 800}, {400, 400}, nullptr, false);
        GameObject& inner = panel("Inner", {200, 200}, {400, 400}, &outer, false);
        button("Deep", {200, 300}, {200, 120}, 3, &inner);
        // The panel covers the whole canvas, so its low corner is (0, 0) and kPedal needs no
        // conversion.
        GameObject& controls = panel("Controller Buttons", {960, 540}, {1920, 1080}, nullptr, false);
        button("Accelerate", kPedal, {200, 200}, 4, &controls);
        GameObject& overlay = w->createObject("Overlay");
        // This canvas is not given the tag set on the main one, and the button on it is otherwise
        // an ordinary interactable one.
        overlay.addComponent<Canvas>().sortOrder = 1;
        button("Other", kOverlay, {200, 200}, 5, &overlay);

        // Open until the constructor ends, so it spans all of makeAudio(), which adds the
        // component before filling in its fields.
        World::BuildScope scope(w.world);
        audio = &makeAudio(w.world, "PkgAudio");
    }
    // The world sits in the base class and is still alive here, so the device can be taken out of
    // it before the members are destroyed.
    ~TapScene() { device->uninstall(w.world); }

    // Builds an audio object with two child sources, one for clicks and one for music. Scene
    // builders may call it again to make a duplicate.
    Audio& makeAudio(World& world, const std::string& name) {
        GameObject& o = world.createObject(name);
        auto& a = o.addComponent<Audio>();
        auto& c = world.createObject("Click", &o).addComponent<AudioSource>();
        c.clip = sineClip(2000, 0.1, 48000, 0.5f, "tap");
        auto& m = world.createObject("Music", &o).addComponent<AudioSource>();
        m.loop = true;
        // The component's clip field refers to a source, not to a sound; the sound is the clip set
        // on that source above.
        a.clip = &c;
        a.music = &m;
        // The music test tells the two tracks apart by these clip names.
        a.menuMusic = sineClip(220, 1.0, 48000, 0.3f, "menuMusic");
        a.gameplayMusic = sineClip(330, 1.0, 48000, 0.3f, "gameplayMusic");
        // Only the first call sets these, so a duplicate built later cannot redirect the checks
        // away from the original's sources.
        if (!click) {
            click = &c;
            music = &m;
        }
        return a;
    }
};

struct TapCase {
    const char* name;
    Vec2 at;
    // Touch id: 0 is the first finger, 1 a second one.
    int pointer;
    bool clicks;
    // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
    // raw bytes.
    friend void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }
};

class TapClick : public ::testing::TestWithParam<TapCase> {};

}  // namespace

TEST_P(TapClick, OnlyTheFirstTouchOnASelectableElementOfTheMainCanvasClicks) {
    const TapCase& c = GetParam();
    TapScene s;
    // One frame runs before the touch so that the scene has started; the frame after touchDown()
    // handles the press.
    s.frame();
    s.input.touchDown(c.pointer, c.at);
    s.frame();
    EXPECT_EQ(s.click->isPlaying(), c.clicks);
    s.input.touchUp(c.pointer, c.at);
    s.frame();
}

// SecondFinger touches the same point as MenuButton, so the touch id alone accounts for the
// different result. The names become test names, in which GoogleTest accepts no spaces.
INSTANTIATE_TEST_SUITE_P(PackageAudio, TapClick,
                         ::testing::Values(TapCase{"MenuButton", TapScene::kPlay, 0, true},
                                           TapCase{"ButtonBelowNestedPanels", TapScene::kNested, 0, true},
                                           TapCase{"DrivingControl", TapScene::kPedal, 0, false},
                                           TapCase{"NonInteractableButton", TapScene::kLocked, 0, false},
                                           TapCase{"NothingUnderThePointer", TapScene::kEmpty, 0, false},
                                           TapCase{"CanvasWithAnotherTag", TapScene::kOverlay, 0, false},
                                           TapCase{"SecondFinger", TapScene::kPlay, 1, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PackageAudio, OneClickPerPressNotPerHeldFrameOrRelease) {
    TapScene s;
    s.frame();
    s.input.touchDown(0, TapScene::kPlay);
    s.frame();
    // Asserted, because the checks for silence below would prove nothing if the click had never
    // started.
    ASSERT_TRUE(s.click->isPlaying());
    s.w.frames(10);  // the 0.1 s click is over; the finger still holds the button
    EXPECT_FALSE(s.click->isPlaying());
    s.input.touchUp(0, TapScene::kPlay);
    s.frame();
    EXPECT_FALSE(s.click->isPlaying());
    // The button stays selected after the release, but a new press on nothing clears
    // the selection instead of clicking for it.
    s.tap(TapScene::kEmpty);
    EXPECT_FALSE(s.click->isPlaying());
    s.tap(TapScene::kPlay);
    // A further press clicks again, so the silence before it was not a source that had stopped
    // working.
    EXPECT_TRUE(s.click->isPlaying());
}

TEST(PackageAudio, StartWritesTheTwoVolumeValues) {
    TapScene s;
    // Both start at 1, so 0.5 can only come from the start-up write. The fallback of -1 would
    // reveal a missing key.
    s.prefs.setFloat("SetSound", 1.f);
    s.prefs.setFloat("SetMusic", 1.f);
    s.frame();
    EXPECT_FLOAT_EQ(s.prefs.getFloat("SetSound", -1.f), 0.5f);
    EXPECT_FLOAT_EQ(s.prefs.getFloat("SetMusic", -1.f), 0.5f);
}

// The gameplay scene is registered as "GamePlay"; every other scene gets the menu music.
TEST(PackageAudio, MusicFollowsTheActiveSceneAcrossLoads) {
    TapScene s;
    // The scenes build nothing, so the audio object found after each load is the one made by
    // TapScene, carried across.
    for (const char* scene : {"MyAds", "MainMenu", "GamePlay"}) s.w->registerScene(scene, [](World&) {});
    s.frame();
    // The visits cover a change between two menu scenes, where the track stays the same, and
    // changes in both directions between menu and gameplay.
    const struct {
        const char* scene;
        const char* clip;
    } visits[] = {{"MyAds", "menuMusic"},
                  {"MainMenu", "menuMusic"},
                  {"GamePlay", "gameplayMusic"},
                  {"MainMenu", "menuMusic"},
                  {"GamePlay", "gameplayMusic"}};
    for (const auto& v : visits) {
        SCOPED_TRACE(v.scene);
        s.w->loadScene(v.scene);
        s.frame();
        ASSERT_EQ(Audio::Instance.get(), s.audio);
        // Called by hand after each load, once the new scene is active, since the choice depends
        // on that scene.
        s.audio->SetMusic();
        s.frame();
        ASSERT_TRUE(s.music->isPlaying());
        EXPECT_EQ(s.music->playingClip()->name(), v.clip);
        EXPECT_TRUE(s.audio->callOp("SetMusic", {})) << "scenes can bind it";
    }
}

TEST(PackageAudio, ALaterInstanceRemovesItselfAndTheFirstKeepsClicking) {
    TapScene s;
    AudioSource* lateClick = nullptr;
    s.w->registerScene("MainMenu", [&](World& w) {
        GameObject& canvas = w.createObject("MenuCanvas");
        canvas.tag = "UICanvas";
        canvas.addComponent<Canvas>();
        GameObject& b = w.createObject("Start", &canvas);
        // Same place and size as the Play button of the first scene, so the touch at kPlay below
        // hits a button of the new one.
        b.addComponent<RectTransform>().place(Vec2(0.f), TapScene::kPlay, {200, 120});
        b.addComponent<Image>();
        b.addComponent<Button>();
        // The source is remembered now because the Audio component that refers to it will be gone
        // later, while its objects stay.
        lateClick = s.makeAudio(w, "PkgAudio2").clip.get();
    });
    s.frame();
    // Set after the first frame, in which the original wrote 0.5. A duplicate that started would
    // write 0.5 again.
    s.prefs.setFloat("SetSound", 1.f);
    s.w->loadScene("MainMenu");
    s.frame();
    EXPECT_EQ(Audio::Instance.get(), s.audio);
    GameObject* late = s.w->find("PkgAudio2");
    ASSERT_NE(late, nullptr) << "only the component goes";
    EXPECT_EQ(late->getComponent<Audio>(), nullptr);
    EXPECT_FLOAT_EQ(s.prefs.getFloat("SetSound", -1.f), 1.f) << "the duplicate did not start";

    s.input.touchDown(0, TapScene::kPlay);
    s.frame();
    EXPECT_TRUE(s.click->isPlaying()) << "the kept object clicks in the new scene";
    ASSERT_NE(lateClick, nullptr);
    // Checking both sources shows that the press was answered once, by the original.
    EXPECT_FALSE(lateClick->isPlaying());
}
