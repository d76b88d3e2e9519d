// The two link buttons of the main menu (the studio's other games). The addresses come
// from the scene; the device's opener only lets plain web addresses through.
#pragma once

#include <string>

#include "core/Component.h"

class InHouseGameLinks : public bp::Component {
    BP_COMPONENT(InHouseGameLinks)
    BP_OPS(InHouseGameLinks, BP_OP(InHouseGameLinks, Link1click), BP_OP(InHouseGameLinks, Link2Click))

  public:
    std::string link1;
    std::string link2;

    void Link1click() { open(link1); }
    void Link2Click() { open(link2); }

  private:
    void open(const std::string& url);
};
