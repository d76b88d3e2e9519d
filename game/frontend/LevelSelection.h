// The simple level picker over a LevelHandler asset: lock overlays in level order, a
// choice only up to the unlocked count. It loads nothing and stores nothing.
#pragma once

#include <vector>

#include "core/Component.h"
#include "core/Handle.h"
#include "game/state/LevelHandler.h"

class LevelSelection : public bp::Component {
    BP_COMPONENT(LevelSelection)
    BP_OPS(LevelSelection, BP_OP_INT(LevelSelection, OnLevelSelect), BP_OP(LevelSelection, unlockLevel))

  public:
    LevelHandler* levelHandler = nullptr;  // the asset; outlives the scene
    std::vector<bp::Ref<bp::GameObject>> Locks;

    void Start() override;
    void remapRefs(const bp::CloneMap& map) override;

    void OnLevelSelect(int levelNumber);
    void unlockLevel();
};
