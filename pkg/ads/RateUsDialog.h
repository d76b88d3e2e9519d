// The in-game rating dialog that stands in for the store's review flow: five stars and
// "Not now". The player's answer is kept in the preference store ("RateUsStars", 1..5;
// 0 or absent: not answered), and a player who answered is never asked again.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {
class GameObject;
}

namespace TarvoPkg {

class RateUsDialog : public bp::Component {
    BP_COMPONENT(RateUsDialog)
    BP_OPS(RateUsDialog, BP_OP(RateUsDialog, Open), BP_OP_INT(RateUsDialog, Rate),
           BP_OP(RateUsDialog, NotNow))
  public:
    static inline bp::Ref<RateUsDialog> Instance;
    static constexpr const char* kStarsKey = "RateUsStars";

    void Awake() override;
    // Shows the dialog unless the player already answered.
    void Open();
    void Rate(int stars);  // 1..5
    void NotNow();

    bool answered() const;
    bool isOpen() const;

  private:
    void build();
    bp::Ref<bp::GameObject> panel_;
};

}  // namespace TarvoPkg
