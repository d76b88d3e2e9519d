// One mode's level grid: a cell per level of the block, each showing open, unlocked,
// failed or locked from the progress lists, with the level's best stars; a chosen
// playable level becomes the current level and "GamePlay" loads.
//
// The cell template: a button named anything, a direct child "LvlNo" with a text label,
// somewhere below an image "StatusIcon" whose sprite and colour are the locked look,
// optionally a child "Stars" with three star images; its click calls
// LevelClickScript.LevelClick.
#pragma once

#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {
class Text;
class PrefStore;
}  // namespace bp

class LevelSelectionManager : public bp::Component {
    BP_COMPONENT(LevelSelectionManager)
    BP_OPS(LevelSelectionManager, BP_OP_INT(LevelSelectionManager, SelectLvl),
           BP_OP_OBJECT(LevelSelectionManager, Back))

  public:
    static constexpr const char* kGameplayScene = "GamePlay";

    // The grid created (or shown) last.
    static inline bp::Ref<LevelSelectionManager> Instance;

    int totalLvls = 40;
    bp::Ref<bp::GameObject> lvlPrefab;   // the cell template
    bp::Ref<bp::GameObject> lvlContent;  // parent of the cells (a grid layout)
    bp::Ref<bp::Text> totalLvlsUnlock;   // header
    // Entry 0: the open and unlocked look; entry 3: the failed look.
    std::vector<std::string> typeSprite;
    // Sprite names of a star earned and not earned, for the cells' "Stars" row.
    std::string starOn = "star", starOff = "star_outline";
    int val = 0;

    void Awake() override;
    // The grid on screen answers the cells: a grid shown again after another was
    // opened takes the slot back.
    void OnEnable() override { Instance = this; }
    void Start() override { InitLvls(); }
    void remapRefs(const bp::CloneMap& map) override;

    void InitLvls();
    void SelectLvl(int lvl);
    void Back(bp::GameObject* obj);

    // "LEVEL 01" for n = 1, "LEVEL 10", "LEVEL 100".
    static std::string HeaderText(int n);
    // The cell's object name and its label: "07"/"08" in the classic block, "45"/"46" later.
    static std::string CellName(int level, bool classic);
    static std::string CellLabel(int level);
};

// The best stars kept for a level (0 to 3; none kept reads 0).
int BestStars(const bp::PrefStore& prefs, int level);
