// Where the game goes once a level is over (gone on from, crashed, skipped): the ordered
// rule list shared by the next-level button and the crash's delayed advance, as a free
// function over plain numbers so the whole table can be tested without a World.
//
// The rules, in order (c: the level number after the advance, n: entries of the
// unlocked list); every rule whose condition holds acts, and of several scene loads the
// last one stays:
//   1. c = 40, n < 40           pop-up, main menu 2.5 s later
//   2. c < 40, n < 40           "GamePlay"
//   3. c != 40, c < 80, n < 80  "GamePlay"
//   4. n = 40                   block completion, "MainMenu"
//   5. c = 80, n < 80           pop-up, main menu 2.5 s later
//   6. n = 80                   block completion, "MainMenu"
//   7. c > 80                   "GamePlay"
//   8. n > 80                   "GamePlay"
// Two cases are decided differently from the bare list, because it strands the player:
//   - the block closes only on the success that brought the list to exactly 40 or 80
//     entries; a crash or a replay while it holds 40 or 80 goes on like any other level,
//     instead of sending the player to the menu and wiping the failed list every time;
//   - when no rule loads a scene and no pop-up shows (c = 40 with n in 41..79, and the
//     cases the first change opens), "GamePlay" loads with level c instead of leaving the
//     finished or crashed level on screen with the orbit camera off.
#pragma once

#include <string>

namespace levels {

struct RoutingInput {
    int level = 0;                 // c: "currentLevel" after the advance
    int unlocked = 0;              // n: entries of the unlocked list
    bool blockJustClosed = false;  // this success added the entry that made n 40 or 80
};

struct RoutingOutcome {
    bool showPopUp = false;        // the block-end pop-up, then the main menu after 2.5 s
    bool blockCompletion = false;  // mode flags cleared, failed list emptied
    std::string scene;             // the scene that finally loads; "" for none
    bool fallback = false;         // no rule applied: the dead end was mended
};

RoutingOutcome RouteNextLevel(const RoutingInput& in);

}  // namespace levels
