// Owns the Input service and refreshes it at the start of every frame.
// Usage: `InputSystem input(world); input.input().addBackend(&sdl);` — the constructor
// installs the service and the frame hook, the destructor takes both out again.
#pragma once

#include "core/World.h"
#include "input/Input.h"

namespace bp {

class InputSystem : public EngineSystem {
  public:
    explicit InputSystem(World& world);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    Input& input() { return input_; }
    void addBackend(InputBackend* backend) { input_.addBackend(backend); }
    void removeBackend(InputBackend* backend) { input_.removeBackend(backend); }

    void frameBegin(World&) override { input_.update(); }

  private:
    World& world_;
    Input input_;
};

}  // namespace bp
