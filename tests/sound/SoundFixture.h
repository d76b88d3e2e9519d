// A sound manager with its three sources on the silent audio backend and an in-memory
// preference store, plus a log of the music/sound events it raised ("music:1", "sound:0").
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/AudioTestUtil.h"
#include "audio/SilentAudioBackend.h"
#include "game/frontend/SoundManager.h"
#include "prefs/MemoryPrefStore.h"

namespace bp::test {

struct SoundSetup {
    std::optional<int> storedMusic{};  // "MusicPreference" before start; empty: absent
    std::optional<int> storedSound{};  // "SoundPreference" before start
    bool special = true;               // whether the special effects source is set
    bool bgm = true;                   // whether the music source is set
};

inline AudioClipPtr shortClip(const char* name, double seconds = 0.2) {
    return sineClip(440, seconds, 48000, 0.5f, name);
}

struct SoundFixture {
    MemoryPrefStore prefs;  // outlives the world that uses it
    AudioWorld a;
    SoundManager* sm = nullptr;
    AudioSource* bgm = nullptr;
    AudioSource* sfx = nullptr;
    AudioSource* special = nullptr;
    std::vector<std::string> events;

    // Builds the manager as scene data would; nothing has started until the first frame.
    explicit SoundFixture(const SoundSetup& setup = {}) {
        a.w->provide<PrefStore>(&prefs);
        if (setup.storedMusic) prefs.setInt(SoundManager::MUSIC_PREF_KEY, *setup.storedMusic);
        if (setup.storedSound) prefs.setInt(SoundManager::SOUND_PREF_KEY, *setup.storedSound);
        SoundManager::MusicStatusChanged.add(
            this, "music", [this](bool on) { events.push_back(on ? "music:1" : "music:0"); });
        SoundManager::SoundStatusChanged.add(
            this, "sound", [this](bool on) { events.push_back(on ? "sound:1" : "sound:0"); });
        World::BuildScope scope(a.w.world);
        sm = &build(a.w.world, "SoundManager", setup);
    }
    ~SoundFixture() {
        SoundManager::MusicStatusChanged.removeOwner(this);
        SoundManager::SoundStatusChanged.removeOwner(this);
    }

    // A manager object with its sources as children; the pointers of this fixture are
    // filled only for the first one built.
    SoundManager& build(World& world, const std::string& name, const SoundSetup& setup = {}) {
        GameObject& root = world.createObject(name);
        auto& m = root.addComponent<SoundManager>();
        auto& music = world.createObject("Music", &root).addComponent<AudioSource>();
        auto& effects = world.createObject("Sfx", &root).addComponent<AudioSource>();
        auto& specialFx = world.createObject("SpecialSfx", &root).addComponent<AudioSource>();
        if (setup.bgm) m.bgmSource = &music;
        m.sfxSource = &effects;
        if (setup.special) m.specialSfxSource = &specialFx;
        m.button.clip = shortClip("click", 0.05);
        m.HitSound.clip = shortClip("hit");
        m.CarStart.clip = shortClip("start");
        m.EngineSound.clip = shortClip("engine", 1.0);
        m.background.clip = shortClip("menu", 2.0);
        if (!bgm) {
            bgm = &music;
            sfx = &effects;
            special = &specialFx;
        }
        return m;
    }

    void frames(int n = 1) { a.w.frames(n); }
    int stored(const char* key) const { return prefs.getInt(key, -999); }
    std::vector<std::string> takeEvents() { return std::exchange(events, {}); }

    // The gains the mixer was given for voices playing `clip`.
    std::vector<float> voiceGains(const std::string& clip) const {
        std::vector<float> out;
        for (const auto& v : a.device->silentBackend()->activeVoices())
            if (v.clip == clip) out.push_back(v.params.gain);
        return out;
    }
};

}  // namespace bp::test
