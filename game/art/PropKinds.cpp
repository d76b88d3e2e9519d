/*
 * Holds one table of props, each row a name, default sizes and a variant count, and looks rows up
 * by exact name. Both functions hand out the same static vector, so a pointer from findPropKind
 * stays valid for the rest of the run.
 */
#include "game/art/PropKinds.h"

namespace bp::art {

// Built on the first call, so code that runs during static initialisation can use it too.
const std::vector<PropKind>& propKinds() {
    static const std::vector<PropKind> all = {
        // Obstacle shapes.
        {"cone", 0.5f, 0.75f, 0.5f, 1},
        {"bollard", 0.25f, 1.f, 0.25f, 1},
        {"cylinder", 0.6f, 1.f, 0.6f, 4},
        {"barrier", 2.f, 1.f, 0.5f, 1},  // a water-filled road barrier
        {"car", 1.9f, 1.5f, 4.5f, 7},
        {"box", 1.f, 1.f, 1.f, 5},
        {"wall", 4.f, 1.2f, 0.3f, 1},
        {"kerb", 4.f, 0.16f, 0.3f, 1},
        {"barrier_arm", 7.f, 0.2f, 0.2f, 1},
        {"barrier_post", 0.3f, 1.35f, 0.3f, 1},
        {"ground", 60.f, 0.f, 100.f, 1},
        // Scenery.
        {"bay_line", 0.15f, 0.01f, 13.f, 1},
        {"bench", 1.8f, 0.9f, 0.65f, 2},
        {"bollard_light", 0.22f, 1.f, 0.22f, 1},
        {"bus_shelter", 1.6f, 2.6f, 4.f, 2},
        {"container_stack", 2.44f, 5.2f, 6.1f, 7},
        {"crane", 10.f, 34.f, 10.f, 2},
        {"flag_pole", 0.2f, 9.f, 0.2f, 5},
        {"floodlight", 0.6f, 16.f, 0.6f, 1},
        {"lamp_post", 0.3f, 6.f, 0.3f, 1},
        {"office_tower", 14.f, 32.f, 14.f, 4},
        {"planter", 1.6f, 1.1f, 1.6f, 3},
        {"shrub", 1.4f, 1.f, 1.4f, 6},
        {"street_lamp", 0.4f, 8.f, 0.4f, 1},
        {"tree", 2.6f, 5.f, 2.6f, 4},
        {"warehouse", 18.f, 9.f, 26.f, 4},
    };
    return all;
}

// A linear scan that compares text, case included; the first match wins.
const PropKind* findPropKind(std::string_view name) {
    for (const PropKind& k : propKinds())
        if (name == k.name) return &k;
    return nullptr;
}

}  // namespace bp::art
