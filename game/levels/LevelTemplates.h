// The level templates a level controller copies from, one per level number. Only the
// level asked for is read and built (a level file, its art), and the last few built stay
// among the World's templates so a restart copies without rebuilding. The scene builder
// supplies how a level is built; an unreadable level gives an error text, not a template.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/World.h"
#include "game/levels/LevelData.h"

namespace levels {

struct BuiltLevel {
    bp::GameObject* root = nullptr;  // a template (inactive, outside every scene)
    std::shared_ptr<const LevelData> data;
    std::string error;  // set when root is null
};

class LevelTemplates {
  public:
    using Builder = std::function<BuiltLevel(bp::World&, int level)>;

    LevelTemplates() = default;
    LevelTemplates(int count, Builder builder, size_t keep = 2)
        : count_(count), builder_(std::move(builder)), keep_(keep) {}

    int size() const { return count_; }
    bool empty() const { return count_ == 0 || !builder_; }
    // The template of `level`, built now unless one of the kept ones is it.
    BuiltLevel get(bp::World& world, int level);
    // Forgets and destroys every kept template (a level file changed on disk, tests).
    void clear(bp::World& world);

  private:
    struct Kept {
        int level;
        bp::Ref<bp::GameObject> root;
        std::shared_ptr<const LevelData> data;
    };
    int count_ = 0;
    Builder builder_;
    size_t keep_ = 2;
    std::shared_ptr<std::vector<Kept>> kept_ = std::make_shared<std::vector<Kept>>();
};

}  // namespace levels
