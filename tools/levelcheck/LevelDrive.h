// Drives one level with the autopilot on the physics bus: the level is built into a
// headless World by the game's own loader, the bus is spawned on the start marker,
// and every physics step the autopilot fills the bus's control state (accelerator,
// brake, direction, steering wheel) exactly as the on-screen controls would. On the
// brake lesson's level it stops at the prompt, opens the barrier through its
// animator and drives on once the arm is up.
#pragma once

#include <string>

#include "game/levels/BusShape.h"
#include "game/levels/LevelData.h"
#include "tools/levelgen/KinematicDrive.h"

namespace levelcheck {

struct LevelResult {
    int level = 0;
    std::string file;
    levelkit::DriveFigures figures;
    double routeLength = 0;  // metres, the reference route
    double difficulty = 0;
    bool passed() const { return figures.finished && !figures.touched; }
};

struct DriveOptions {
    double timeLimit = 240;  // game seconds
    bool looseProps = true;  // the level's cones, bollards and barriers as loose bodies
};

// How hard a level drove, from what the run measured: every 25 m of route, every
// change of gear direction (3 points: a stop, a look back, a reverse), and the
// tightest squeeze (4 / (clearance + 0.25 m): 1 m of room is 3.2 points, 0.5 m is 5.3).
double difficulty(const levelkit::DriveFigures& figures);

// The bus's outline as the level tools measure it, from the physics bus's layout.
levelkit::BusShape physicsBusShape();

levelkit::DriveFigures drivePhysics(const levels::LevelData& level, const DriveOptions& options = {});

}  // namespace levelcheck
