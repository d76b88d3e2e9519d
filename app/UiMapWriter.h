// Keeps a small JSON file up to date with what a player could click: the scene, every
// active button with its call and its centre in window pixels (origin top-left, as a
// desktop pointer tool counts), and the last widget a pointer activated. A check that
// drives the real window with an outside pointer reads it to find its targets and to
// tell a click that reached a button from one that landed on nothing.
#pragma once

#include <string>
#include <vector>

#include "core/World.h"

namespace bp {
class UiSystem;
}

class UiMapWriter : public bp::EngineSystem {
  public:
    UiMapWriter(bp::World& world, bp::UiSystem& ui, std::string path);
    ~UiMapWriter() override;
    UiMapWriter(const UiMapWriter&) = delete;
    UiMapWriter& operator=(const UiMapWriter&) = delete;

    void endFrame(bp::World& world) override;

  private:
    bp::World& world_;
    bp::UiSystem& ui_;
    std::string path_;
    std::string last_;
    long taps_ = 0;
    long tapFrame_ = -1;
    std::string lastTap_;
    std::vector<std::string> lastCalls_;
};
