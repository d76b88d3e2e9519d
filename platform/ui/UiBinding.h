// A button or slider's call into game code, carried by name: the target component,
// the operation and its argument. Automation finds buttons by what their bindings call
// ("CarsController.ToogleAccelerate" with 1), so the name is part of the data.
#pragma once

#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {

class CloneMap;

struct UiBinding {
    Ref<Component> target;
    std::string op;
    OpArg arg;

    UiBinding() = default;
    // {menu, "PlayBtnClick"} or {cars, "ToogleAccelerate", OpArg::ofInt(1)}.
    UiBinding(Ref<Component> t, std::string operation, OpArg a = {})
        : target(std::move(t)), op(std::move(operation)), arg(a) {}

    // "Class.Operation" from the target's class; "<missing>.Operation" once it is gone.
    std::string call() const;
    // call() plus the argument when there is one: "CarsController.ToogleAccelerate(1)".
    std::string describe() const;
    // Calls the operation (with `arg`, or `override` when given). Logs an error naming
    // `source` when the target is gone or has no such operation; returns whether it ran.
    bool invoke(const std::string& source) const;
    bool invoke(const std::string& source, const OpArg& overrideArg) const;
};

void invokeAll(const std::vector<UiBinding>& bindings, const std::string& source);
void invokeAll(const std::vector<UiBinding>& bindings, const std::string& source, const OpArg& arg);
void remapBindings(std::vector<UiBinding>& bindings, const CloneMap& map);

}  // namespace bp
