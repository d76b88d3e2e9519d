// A burst of paper confetti: when the object becomes active (or on Burst()), `count`
// flat pieces shoot up from the object's position, tumble, flutter down under drag and
// fade out. The pieces are simulated here in game time, so a paused game holds them;
// renderers draw particles() as small double-sided quads. Deterministic for a seed.
#pragma once

#include <cstdint>
#include <vector>

#include "core/Component.h"
#include "core/Math.h"
#include "render/Color.h"

namespace bp {

struct Particle {
    Vec3 position{0.f};  // world
    Vec3 velocity{0.f};  // metres per second
    Vec3 spinAxis{0.f, 1.f, 0.f};
    float angle = 0.f;        // radians about spinAxis
    float spin = 0.f;         // radians per second
    Vec2 size{0.12f, 0.07f};  // metres
    Color color{1.f};
    float age = 0.f, life = 1.f;  // seconds
};

class ConfettiEmitter : public Component {
    BP_COMPONENT(ConfettiEmitter)
    BP_OPS(ConfettiEmitter, BP_OP(ConfettiEmitter, Burst))
  public:
    int count = 160;             // pieces per burst, [0, 4000]
    float speed = 9.f;           // metres per second, upward launch speed
    float spreadDegrees = 35.f;  // cone half-angle around +Y
    float life = 3.5f;           // seconds a piece lives
    float gravity = 9.f;         // metres per second squared
    float drag = 1.6f;           // per second, how fast the air slows a piece
    float pieceSize = 0.16f;     // metres, the long side
    float groundY = 0.f;         // world height where pieces come to rest
    bool burstOnEnable = true;
    // Drawn over the finished scene, so no wall, prop or vehicle between the camera and
    // the pieces can hide them (a celebration in front of everything).
    bool overScene = false;
    // Launch round the object's own up axis (its world rotation) instead of the world's.
    bool alongObjectUp = false;
    uint32_t seed = 12345;
    std::vector<Color> palette;  // empty: the bright default set

    void Burst();
    void clear() { particles_.clear(); }
    const std::vector<Particle>& particles() const { return particles_; }

    void OnEnable() override;
    void Update() override;
    // Advances the pieces by dt seconds (Update does it with the frame's game delta).
    void simulate(float dt);

  private:
    float random01();
    std::vector<Particle> particles_;
    uint32_t rng_ = 0, seededWith_ = 0;
};

}  // namespace bp
