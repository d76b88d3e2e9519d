// The autopilot of a level in play: levelcheck's reference-route driver at the wheel of
// the player's bus. Every physics step it reads the bus's pose and speed, asks the route
// follower what a driver would do, and does it through the driver's controls (pedals,
// direction button, steering wheel), exactly where a player's fingers would, so the
// level sees an ordinary drive. It lets go once the bus is parked or the level ends.
#pragma once

#include <memory>

#include "core/Component.h"
#include "core/World.h"
#include "game/levels/LevelData.h"

namespace levelkit {
class RouteFollower;
}

namespace levels {

class RoutePilot : public bp::Component {
    BP_COMPONENT_NOCOPY(RoutePilot)
  public:
    RoutePilot();
    ~RoutePilot() override;

    // Starts following `route` from where the bus is now.
    void drive(const levels::LevelData& level);
    bool driving() const { return follower_ != nullptr; }

    void FixedUpdate() override;
    void OnDisable() override { letGo(); }

  private:
    void letGo();
    std::unique_ptr<levelkit::RouteFollower> follower_;
};

}  // namespace levels
