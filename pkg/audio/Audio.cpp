/*
 * Plays a click for taps on the interface and starts the music that fits the active scene. Update
 * checks each frame for a new press and follows the selected element up to its root to decide
 * whether it clicks. useClips supplies the sounds; SetMusic picks a loop when called and does not
 * follow scene changes by itself.
 */
#include "pkg/audio/Audio.h"

#include <utility>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Slot.h"
#include "core/World.h"
#include "prefs/PrefStore.h"
#include "ui/EventSystem.h"

namespace TarvoPkg {

void Audio::Awake() {
    if (!bp::claimFirst(Instance, *this,
                        {.duplicate = bp::KeepFirst::Duplicate::DestroyComponent, .acrossLoads = true}))
        return;
}

void Audio::Start() {
    bp::PrefStore* store = world().service<bp::PrefStore>();
    if (!store) {
        bp::logError("Audio on '%s': no preference store; SetSound and SetMusic not written",
                     gameObject().path().c_str());
        return;
    }
    store->setFloat("SetSound", 0.5f);
    store->setFloat("SetMusic", 0.5f);
}

void Audio::remapRefs(const bp::CloneMap& map) {
    // After cloning, the handles must point at the copy's own sources where the map has them.
    map.apply(clip);
    map.apply(music);
}

void Audio::useClips(bp::AudioClipPtr menu, bp::AudioClipPtr gameplay, bp::AudioClipPtr click) {
    menuMusic = std::move(menu);
    gameplayMusic = std::move(gameplay);
    // The click belongs to the source, so it is dropped when no source is set.
    if (bp::AudioSource* source = clip.get()) source->clip = std::move(click);
}

void Audio::Update() {
    const bp::EventSystem* events = world().service<bp::EventSystem>();
    if (!events || !events->primaryPointerPressedThisFrame()) return;
    // Only interactable buttons and sliders are ever selected, so a press on anything
    // else (or on nothing) leaves nothing to click for.
    bp::GameObject* selected = events->selected();
    if (!selected) return;
    // Only the direct parent is compared; a control nested deeper would click.
    if (const bp::GameObject* parent = selected->parent(); parent && parent->name == kControllerButtons)
        return;
    if (selected->root().tag != kClickCanvasTag) return;
    if (bp::AudioSource* source = clip.get()) {
        source->Play();
    } else if (!reportedNoClip_) {
        // Reported once, or every further tap would repeat the error.
        reportedNoClip_ = true;
        bp::logError("Audio on '%s': clip is not set; taps stay silent", gameObject().path().c_str());
    }
}

void Audio::SetMusic() {
    bp::AudioSource* source = music.get();
    if (!source) {
        bp::logError("Audio on '%s': music is not set; no music started", gameObject().path().c_str());
        return;
    }
    // Any scene name other than an exact match gets the menu music.
    source->clip = world().activeSceneName() == kGameplayScene ? gameplayMusic : menuMusic;
    source->Play();
}

}  // namespace TarvoPkg
