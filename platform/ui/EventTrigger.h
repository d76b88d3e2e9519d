// Forwards the pointer events of this object to a PointerHandler component elsewhere
// (for when the handler does not live on the graphic that is touched).
#pragma once

#include "core/Component.h"
#include "ui/PointerHandler.h"

namespace bp {

class EventTrigger : public Component, public PointerHandler {
    BP_COMPONENT(EventTrigger)
  public:
    Ref<Component> target;  // must implement PointerHandler

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    // The target's wish, so a forwarded slider-like handler still drags from the first pixel.
    bool useDragThreshold() const override;
    void remapRefs(const CloneMap& map) override;

  private:
    PointerHandler* handler() const;
};

}  // namespace bp
