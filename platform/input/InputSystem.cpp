// Installing the input service and its frame hook.
#include "input/InputSystem.h"

namespace bp {

InputSystem::InputSystem(World& world) : world_(world) {
    world_.provide<Input>(&input_);
    world_.addSystem(this);
}

InputSystem::~InputSystem() {
    world_.removeSystem(this);
    if (world_.service<Input>() == &input_) world_.provide<Input>(nullptr);
}

}  // namespace bp
