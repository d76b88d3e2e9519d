// The ad layer for one run of the game: the identifiers from assets/ads/identifiers.json,
// then the addresses of --ad-server or --ad-settings (none by default: no ads, and no
// frame ever waits on a network).
#pragma once

#include <memory>
#include <string>

namespace bp {
class World;
}
namespace TarvoPkg {
class AdSystem;
}
struct Options;

// Null with `why` filled when a settings file given on the command line is not valid.
std::unique_ptr<TarvoPkg::AdSystem> openGameAds(bp::World& world, const Options& options, std::string& why);
