// The one hash behind the models' per-seed variety (window lights, drum dents, tree
// heights): the same seed and salt give the same value on every run and machine.
// `stream` keeps separate families of draws (props, level art, backdrops) from
// repeating one another.
#pragma once

namespace bp::art {

// In [0, 1].
inline float hash01(unsigned seed, unsigned salt, unsigned stream) {
    unsigned h = seed * 747796405u + salt * 2891336453u + stream;
    h = ((h >> ((h >> 28u) + 4u)) ^ h) * 277803737u;
    h = (h >> 22u) ^ h;
    return float(h & 0xFFFFu) / 65535.f;
}

// The streams in use.
inline constexpr unsigned kPropStream = 12345u;
inline constexpr unsigned kLevelArtStream = 7919u;
inline constexpr unsigned kBackdropStream = 99u;

}  // namespace bp::art
