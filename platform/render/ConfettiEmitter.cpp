/*
 * Launches bursts of paper pieces and moves them forward each frame until their age reaches their
 * life. Burst() adds to the pieces already in flight, and simulate() integrates and removes them.
 * Random values come from one generator whose state carries on between bursts, so a second burst
 * differs from the first unless the seed is changed.
 */
#include "render/ConfettiEmitter.h"

#include <algorithm>
#include <cmath>

#include "core/GameObject.h"
#include "core/World.h"

namespace bp {

// A zero state would stay zero forever under xorshift, so seed 0 runs as 1.
float ConfettiEmitter::random01() {
    // xorshift32: cheap, and the same seed gives the same burst on every machine.
    if (rng_ == 0 || seededWith_ != seed) rng_ = seed ? seed : 1u, seededWith_ = seed;
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // 24 bits fit a float exactly, so the result is in [0, 1) and never reaches 1.
    return float(rng_ & 0xFFFFFF) / float(0x1000000);
}

void ConfettiEmitter::OnEnable() {
    if (burstOnEnable) Burst();
}

void ConfettiEmitter::Burst() {
    static const Color kDefault[] = {rgbHex(0xFF3D57), rgbHex(0xFFC400), rgbHex(0x2979FF), rgbHex(0x00E676),
                                     rgbHex(0xFF6D00), rgbHex(0xD500F9), rgbHex(0xFFFFFF)};
    int n = std::clamp(count, 0, 4000);
    Vec3 origin = transform().position();
    float spread = Clamp(spreadDegrees, 0.f, 90.f) * kDeg2Rad;
    particles_.reserve(particles_.size() + size_t(n));
    for (int i = 0; i < n; ++i) {
        Particle p;
        float az = random01() * 2.f * kPi;
        // Picks the cosine evenly, not the angle, so directions cover the cone evenly instead of
        // crowding its axis. With a 90 degree spread, a draw of 0.5 gives acos(0.5), or 60
        // degrees.
        float tilt = std::acos(1.f - random01() * (1.f - std::cos(spread)));
        Vec3 dir(std::sin(tilt) * std::cos(az), std::cos(tilt), std::sin(tilt) * std::sin(az));
        if (alongObjectUp) dir = transform().rotation() * dir;
        p.position = origin + Vec3(random01() - 0.5f, 0.f, random01() - 0.5f) * 0.4f;
        p.velocity = dir * speed * (0.55f + 0.45f * random01());
        // The small nudge keeps three draws of exactly 0.5 from giving a zero vector to normalize.
        p.spinAxis =
            glm::normalize(Vec3(random01() - 0.5f, random01() - 0.5f, random01() - 0.5f) + Vec3(0, 0, 1e-3f));
        p.angle = random01() * 2.f * kPi;
        p.spin = (4.f + 8.f * random01()) * (random01() < 0.5f ? -1.f : 1.f);
        p.size = Vec2(pieceSize, pieceSize * (0.45f + 0.2f * random01()));
        p.color = palette.empty() ? kDefault[size_t(random01() * 7.f) % 7]
                                  : palette[size_t(random01() * float(palette.size())) % palette.size()];
        p.life = life * (0.7f + 0.3f * random01());
        particles_.push_back(p);
    }
}

void ConfettiEmitter::Update() {
    simulate(world().time().deltaTime);
}

void ConfettiEmitter::simulate(float dt) {
    if (dt <= 0 || particles_.empty()) return;
    // The exponential makes damping independent of frame rate: two steps of dt slow a piece as
    // much as one of 2 * dt.
    float damp = std::exp(-std::max(drag, 0.f) * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity *= damp;
        // Paper flutters: a sideways sway tied to its own tumble.
        p.velocity.x += std::sin(p.angle) * 1.5f * dt;
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
        if (p.position.y < groundY + 0.02f) {  // settles on the ground instead of sinking
            p.position.y = groundY + 0.02f;
            p.velocity = Vec3(0.f);
            p.spin = 0.f;
        }
    }
    // Removal waits until after the loop, which is still iterating over the vector.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

}  // namespace bp
