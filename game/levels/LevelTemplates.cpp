/*
 * Serves templates from a short list ordered by last use, calling the builder on a miss and
 * destroying the oldest entries beyond the limit. Copies of a LevelTemplates share one list
 * through kept_.
 */
#include "game/levels/LevelTemplates.h"

#include <algorithm>

#include "core/GameObject.h"

namespace levels {

BuiltLevel LevelTemplates::get(bp::World& world, int level) {
    BuiltLevel out;
    if (!builder_ || level < 0 || level >= count_) {
        out.error = "there is no level " + std::to_string(level);
        return out;
    }
    auto& kept = *kept_;
    // Dead roots go first, so a template destroyed elsewhere is rebuilt.
    std::erase_if(kept, [](const Kept& k) { return !k.root.alive(); });
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->level != level) continue;
        Kept k = *it;
        kept.erase(it);
        kept.push_back(k);  // most recent last
        out.root = k.root.get();
        out.data = k.data;
        return out;
    }
    out = builder_(world, level);
    if (!out.root) return out;
    kept.push_back({level, out.root, out.data});
    // With keep_ at 2, asking for levels 4, 5 and 6 leaves 5 and 6.
    while (kept.size() > keep_) {
        if (bp::GameObject* old = kept.front().root.get()) world.destroy(*old);
        kept.erase(kept.begin());
    }
    return out;
}

void LevelTemplates::clear(bp::World& world) {
    for (Kept& k : *kept_)
        if (bp::GameObject* o = k.root.get()) world.destroy(*o);
    kept_->clear();
}

}  // namespace levels
