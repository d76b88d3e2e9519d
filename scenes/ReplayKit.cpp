/*
 * Adds the replay objects to a level scene and picks one of two set-ups by asking the session for
 * a pending replay. With one, a player takes the record and the controls are hidden; without one,
 * a recorder is set up for the attempt. ReplayDirector is present both ways and is the target of
 * the skip and watch buttons.
 */
#include "scenes/ReplayKit.h"

#include <filesystem>

#include "device/AppExit.h"
#include "game/levels/LevelManager.h"
#include "game/replay/AttemptRecorder.h"
#include "game/replay/ReplayDirector.h"
#include "game/replay/ReplayPlayer.h"
#include "game/replay/ReplaySession.h"
#include "ui/Button.h"
#include "ui/UiKit.h"

namespace scenes {

using namespace bp;

namespace {

// Searches direct children only and returns the first match. A null parent gives null, so a
// missing panel can be passed in as it is.
GameObject* childNamed(GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (size_t i = 0; i < parent->childCount(); ++i)
        if (GameObject* c = parent->child(i); c && c->name == name) return c;
    return nullptr;
}

// "REPLAY" at the top of the screen and the skip button beside it.
GameObject& buildWatchBar(GameObject& canvas, replay::ReplayDirector& director) {
    GameObject& bar = UiKit::node(canvas, "ReplayBar",
                                  {.anchor = {0.5f, 1.f}, .position = {0.f, -100.f}, .size = {900.f, 150.f}});
    UiKit::panel(bar, "Card", {.anchor = {0.f, 0.5f}, .position = {260.f, 0.f}, .size = {500.f, 110.f}},
                 Color(0.f, 0.f, 0.f, 0.55f), 55.f)
        .raycastTarget = false;
    UiKit::label(bar, "Title", {.anchor = {0.f, 0.5f}, .position = {260.f, 0.f}, .size = {460.f, 90.f}},
                 "REPLAY", 60.f, UiColors::kOrange)
        .raycastTarget = false;
    Button& skip =
        UiKit::button(bar, "Skip", {.anchor = {1.f, 0.5f}, .position = {-170.f, 0.f}, .size = {300.f, 144.f}},
                      "SKIP", UiColors::kBlue);
    skip.onClick.push_back({&director, "SkipReplay"});
    // Starts hidden; the director gets it as watchBar.
    bar.setActive(false);
    return bar;
}

}  // namespace

void addReplayPart(World& world, LevelManager& lm, GameObject& canvas, const std::string& levelDir) {
    GameObject& obj = world.createObject("Replays");
    auto& director = obj.addComponent<replay::ReplayDirector>();

    // The result of take() decides the branch for this load: the director is given either a player
    // or a recorder, never both.
    if (std::optional<replay::PendingReplay> pending = replay::ReplaySession::take()) {
        auto& player = obj.addComponent<replay::ReplayPlayer>();
        player.record = pending->record;
        director.player = &player;
        director.watch = pending->mode == replay::ReplayMode::Watch;
        lm.replay.on = true;
        // A pending replay may come without a record; the stars are then 0.
        lm.replay.stars = pending->record ? pending->record->stars : 0;
        // Nobody drives a replay: no controls, no lessons (they would wait for a player).
        if (GameObject* controls = lm.AllControlHide.get()) controls->setActive(false);
        if (GameObject* tut = world.find("GamePlayTutManager")) tut->setActive(false);
        director.watchBar = &buildWatchBar(canvas, director);
    } else {
        auto& recorder = obj.addComponent<replay::AttemptRecorder>();
        recorder.levelDir = levelDir;
        // Without a data directory replaysDir keeps its default. With one at, say, /data it
        // becomes /data/replays.
        if (const DataDirectory* data = world.service<DataDirectory>(); data && !data->path.empty())
            recorder.replaysDir = (std::filesystem::path(data->path) / "replays").string();
        director.recorder = &recorder;
    }

    // "watch replay": a play button in the level-complete panel's row, between restart
    // and next, its caption beneath it.
    if (GameObject* card = childNamed(lm.lvlCompletePanel.get(), "Card")) {
        // Made for replays and normal attempts alike, as long as the level-complete panel has a
        // child named Card.
        Button& watch = UiKit::iconButton(
            *card, "WatchReplay", {.anchor = {0.5f, 0.f}, .position = {-10.f, 140.f}, .size = {150.f, 150.f}},
            "play", UiColors::kOrange);
        watch.onClick.push_back({&lm, "ButtonClick"});
        watch.onClick.push_back({&director, "WatchReplay"});
        UiKit::label(watch.gameObject(), "Caption",
                     {.anchor = {0.5f, 0.f}, .position = {0.f, -28.f}, .size = {220.f, 40.f}}, "REPLAY", 30.f,
                     UiColors::kInk)
            .shadow = false;
    }
}

}  // namespace scenes
