// A component that writes every hook it receives into a shared log, so tests can
// assert the exact call order across objects.
#pragma once

#include <string>
#include <vector>

#include "core/GameObject.h"
#include "core/World.h"

namespace bp::test {

using CallLog = std::vector<std::string>;

class Recorder : public Component {
    BP_COMPONENT(Recorder)
    BP_OPS(Recorder, BP_OP(Recorder, Ping), BP_OP(Recorder, Pong))
  public:
    CallLog* log = nullptr;
    std::string label;
    bool logFrames = false;  // per-frame hooks are noisy; off unless asked

    void Awake() override { put("Awake"); }
    void OnEnable() override { put("OnEnable"); }
    void Start() override { put("Start"); }
    void FixedUpdate() override {
        if (logFrames) put("FixedUpdate");
    }
    void Update() override {
        if (logFrames) put("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        if (logFrames) put("LateUpdate");
    }
    void OnDisable() override { put("OnDisable"); }
    void OnDestroy() override { put("OnDestroy"); }
    void Ping() { put("Ping"); }
    void Pong() { put("Pong"); }

    std::function<void(Recorder&)> onUpdate;

  private:
    void put(const char* what) {
        if (log) log->push_back(label + "." + what);
    }
};

}  // namespace bp::test
