/*
 * Computes one sine-driven strength per update and writes it to those materials on its object
 * whose emissive colour sums above zero.
 */
#include "render/GlowPulse.h"

#include <cmath>

#include "core/GameObject.h"
#include "core/World.h"
#include "render/MeshRenderer.h"

namespace bp {

float GlowPulse::strengthAt(double seconds) const {
    // A period of a millisecond or less becomes one second, which avoids dividing by zero.
    double p = period > 1e-3f ? double(period) : 1.0;
    float k = 0.5f + 0.5f * float(std::sin(seconds / p * 2.0 * double(kPi)));
    return low + (high - low) * k;
}

void GlowPulse::Update() {
    float s = strengthAt(world().time().unscaledTime);
    for (MeshRenderer* r : gameObject().getComponents<MeshRenderer>()) {
        const Color& e = r->material.emissive;
        if (e.r + e.g + e.b > 0.f) r->material.emissiveStrength = s;
    }
}

}  // namespace bp
