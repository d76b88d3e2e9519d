/*
 * Builds the start scene: a flat title card with a loading caption, plus the objects behind it for
 * analytics, splash, sound and ads. The picture goes on the canvas first, and the banner and
 * caption are laid over it. The scene can be visited again in one run, and the sound part then
 * takes a short way that makes bare copies without clips. On the full way, volumes are read from
 * the preferences while the sources are being made.
 */
#include "scenes/MyAdsScene.h"

#include "audio/AudioSource.h"
#include "core/GameObject.h"
#include "core/World.h"
#include "game/art/FrontendArt.h"
#include "game/frontend/FrontendCalls.h"
#include "game/frontend/MenuEffects.h"
#include "game/frontend/SoundManager.h"
#include "game/sounds/GameClips.h"
#include "game/state/Splash.h"
#include "pkg/audio/Audio.h"
#include "pkg/services/AnalyticsManager.h"
#include "prefs/PrefStore.h"
#include "render/Camera.h"
#include "scenes/AdObjects.h"
#include "scenes/FrontendKit.h"
#include "ui/Canvas.h"

namespace scenes {

using namespace bp;

namespace {

// Makes the two audio objects, SoundManager and the package's Audio, each with its own child
// sources but filled from one set of clips.
void buildSoundObjects(World& world) {
    // Made once per run: later visits of this scene only make duplicates that remove
    // themselves, so they need no clips.
    if (SoundManager::Instance && TarvoPkg::Audio::Instance) {
        // Reached only when both instances exist; if either is missing, the whole set is built
        // with its sources and clips.
        world.createObject("SoundManager").addComponent<SoundManager>();
        world.createObject("PkgAudio").addComponent<TarvoPkg::Audio>();
        return;
    }
    // The clips are generated here, work that the early return above spares later visits.
    const GameClips clips = GameClips::synthesize();
    GameObject& root = world.createObject("SoundManager");
    auto& sm = root.addComponent<SoundManager>();
    auto& music = world.createObject("Music", &root).addComponent<AudioSource>();
    music.loop = true;
    // The music starts by itself, so its volume has to be set during building, before the first
    // sound.
    music.playOnAwake = true;
    music.clip = clips.menuMusic;
    auto& sfx = world.createObject("Sfx", &root).addComponent<AudioSource>();
    auto& special = world.createObject("SpecialSfx", &root).addComponent<AudioSource>();
    // The volumes the player chose on the settings sliders hold from the first sound.
    const PrefStore* prefs = world.service<PrefStore>();
    music.setVolume(frontend::storedVolume(prefs, frontend::kMusicVolumeKey));
    sfx.setVolume(frontend::storedVolume(prefs, frontend::kSfxVolumeKey));
    // The special effects have no volume key of their own and follow the effects volume.
    special.setVolume(frontend::storedVolume(prefs, frontend::kSfxVolumeKey));
    sm.bgmSource = &music;
    sm.sfxSource = &sfx;
    sm.specialSfxSource = &special;
    // Comes after the three sources are assigned, so the manager already has them when it receives
    // the clips.
    sm.useClips(clips);

    GameObject& pkg = world.createObject("PkgAudio");
    auto& audio = pkg.addComponent<TarvoPkg::Audio>();
    audio.clip = &world.createObject("Click", &pkg).addComponent<AudioSource>();
    audio.music = &world.createObject("Music", &pkg).addComponent<AudioSource>();
    audio.useClips(clips.menuMusic, clips.gameplayMusic, clips.click);
}

}  // namespace

void buildMyAdsScene(World& world) {
    World::BuildScope scope(world);
    frontend::registerFrontendArt();

    GameObject& camObj = world.createObject("Main Camera");
    Camera& cam = camObj.addComponent<Camera>();
    // This builder places no 3D scenery, so the camera just clears to a plain colour behind the
    // canvas.
    cam.clear = CameraClear::SolidColor;
    cam.background = uiHex(0x4FB3F6);

    GameObject& canvas = world.createObject("GameSplashCanvas");
    canvas.addComponent<Canvas>().matchShortSide = true;
    fullScreenPicture(canvas, "Street", "title_bus");
    Image& banner = UiKit::panel(canvas, "TitleBanner",
                                 {.anchor = {0.5f, 1.f}, .position = {0.f, -170.f}, .size = {1180.f, 200.f}},
                                 UiColors::kOrange, 90.f);
    banner.gloss = true;
    Text& title =
        UiKit::label(banner.gameObject(), "Title", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true},
                     "BUS PARKING", 120.f);
    title.outline = true;
    title.outlineColor = uiHex(0x8A4B00, 0.7f);
    title.outlineWidth = 7.f;
    Image& badge = UiKit::panel(banner.gameObject(), "Badge",
                                {.anchor = {1.f, 0.f}, .position = {-40.f, 0.f}, .size = {170.f, 110.f}},
                                UiColors::kBlue, 40.f);
    badge.gloss = true;
    UiKit::label(badge.gameObject(), "Text", {.anchor = Vec2(0.f), .size = Vec2(0.f), .stretch = true}, "3D",
                 70.f)
        .outline = true;
    Text& loading = UiKit::label(canvas, "Loading",
                                 {.anchor = {0.5f, 0.f}, .position = {0.f, 60.f}, .size = {800.f, 70.f}},
                                 "LOADING", 46.f);
    loading.outline = true;
    loading.outlineColor = Color(0.f, 0.f, 0.f, 0.5f);
    canvas.addComponent<LoadingDots>().label = &loading;

    // The analytics facade of this scene, through which the splash reports the start.
    world.createObject("Analytics").addComponent<TarvoPkg::AnalyticsManager>();
    world.createObject("Splash").addComponent<Splash>();
    buildSoundObjects(world);
    // The ad manager, its two networks, the ad gate, the rating dialog and the ad views,
    // kept across loads from here on (a later visit's copies remove themselves).
    buildAdObjects(world);
}

}  // namespace scenes
