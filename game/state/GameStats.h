// Typed access to the progress counters in the preference store. The class holds no
// state: every property reads or writes the store on each access, so it is valid
// through the slot at any time and never goes stale across scene loads.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {
class PrefStore;
class World;
}  // namespace bp

class GameStats : public bp::Component {
    BP_COMPONENT(GameStats)
  public:
    // First instance kept without removal; later instances leave the slot alone.
    static inline bp::Ref<GameStats> Instance;

    void Awake() override;

    static constexpr const char* kCurrentLevelKey = "currentLevel";
    int CurrentLevel() const { return get(kCurrentLevelKey); }
    void CurrentLevel(int v) { set(kCurrentLevelKey, v); }
    int UnlockLevel() const { return get("UnlockLevel"); }
    void UnlockLevel(int v) { set("UnlockLevel", v); }
    int FailedLevel() const { return get("FailedLevel"); }
    void FailedLevel(int v) { set("FailedLevel", v); }
    int CoinCount() const { return get("CoinCount"); }
    void CoinCount(int v) { set("CoinCount", v); }
    int CurrentCar() const { return get("CurrentCar"); }
    void CurrentCar(int v) { set("CurrentCar", v); }
    int Tutorial() const { return get("Tutorial"); }
    void Tutorial(int v) { set("Tutorial", v); }

    bp::PrefStore& prefs() const;

    // The level CurrentLevel reads and writes, for code that has the World but no
    // GameStats object (the level scene's builder, the command line's --level).
    // 0 when the World has no store.
    static int CurrentLevelOf(const bp::World& world);
    static void SetCurrentLevelOf(bp::World& world, int level);

  private:
    int get(const char* key) const;
    void set(const char* key, int v);
};
