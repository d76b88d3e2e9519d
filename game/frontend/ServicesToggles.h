// The settings panel's two service switches: analytics on or off, the daily reminder on
// or off. A tap flips the stored choice and applies it at once (off drops what waited to
// be sent / removes the scheduled reminder); each time the panel opens the switches show
// what is stored, so a choice made in the menu reads the same in a level and after a
// restart.
//
// Each switch has an "on" and an "off" face, one shown at a time; the faces differ in
// more than colour (knob side, tick or cross, ON or OFF), so the state reads without it.
#pragma once

#include "core/Component.h"
#include "core/Handle.h"

class ServicesToggles : public bp::Component {
    BP_COMPONENT(ServicesToggles)
    BP_OPS(ServicesToggles, BP_OP(ServicesToggles, ToggleAnalytics), BP_OP(ServicesToggles, ToggleReminder))

  public:
    bp::Ref<bp::GameObject> analyticsOn;
    bp::Ref<bp::GameObject> analyticsOff;
    bp::Ref<bp::GameObject> reminderOn;
    bp::Ref<bp::GameObject> reminderOff;

    // The panel opening: the faces follow the store.
    void OnEnable() override;
    void remapRefs(const bp::CloneMap& map) override;

    void ToggleAnalytics();
    void ToggleReminder();

  private:
    void refresh();
};
