// Running and naming widget bindings.
#include "ui/UiBinding.h"

#include <cstdio>

#include "core/GameObject.h"
#include "core/Log.h"
#include "core/World.h"
#include "ui/EventSystem.h"

namespace bp {

// The class name is read from the live target at each call, so the same binding can change to the
// "<missing>" form once its target is destroyed.
std::string UiBinding::call() const {
    Component* c = target.get();
    return std::string(c ? c->className() : "<missing>") + "." + op;
}

// One form of the argument is shown, tried in order: a live object's name, then a non-empty string
// in quotes, then the number. An argument that is not present and has no live object adds no
// brackets.
std::string UiBinding::describe() const {
    std::string s = call();
    if (GameObject* o = arg.object.get()) {
        s += "(" + o->name + ")";
    } else if (arg.present && !arg.s.empty()) {
        s += "(\"" + arg.s + "\")";
    } else if (arg.present) {
        char buf[48];
        // Whole numbers print without a decimal part: i 1 with f 1.0 gives "(1)", while i 0 with f
        // 0.5 differs and gives "(0.5)".
        if (static_cast<float>(arg.i) == arg.f)
            std::snprintf(buf, sizeof buf, "(%d)", arg.i);
        else
            std::snprintf(buf, sizeof buf, "(%g)", static_cast<double>(arg.f));
        s += buf;
    }
    return s;
}

bool UiBinding::invoke(const std::string& source) const {
    return invoke(source, arg);
}

bool UiBinding::invoke(const std::string& source, const OpArg& a) const {
    Component* c = target.get();
    if (!c) {
        logError("UI binding on '%s': the target of '%s' is gone", source.c_str(), op.c_str());
        return false;
    }
    // The listener is told before the operation runs, with the argument really being passed, so it
    // also hears of calls that callOp then rejects.
    if (EventSystem* es = c->world().service<EventSystem>(); es && es->onBinding) {
        UiBinding shown{target, op, a};
        es->onBinding(source, shown);
    }
    if (!c->callOp(op, a)) {
        logError("UI binding on '%s': %s has no operation '%s'", source.c_str(), c->className(), op.c_str());
        return false;
    }
    return true;
}

void invokeAll(const std::vector<UiBinding>& bindings, const std::string& source) {
    // A binding may change the list's owner (a template copy, a panel switch): walk a copy.
    std::vector<UiBinding> snapshot = bindings;
    // The results are ignored: a binding that fails logs its own error and the ones after it still
    // run.
    for (const UiBinding& b : snapshot) b.invoke(source);
}

void invokeAll(const std::vector<UiBinding>& bindings, const std::string& source, const OpArg& arg) {
    std::vector<UiBinding> snapshot = bindings;
    for (const UiBinding& b : snapshot) b.invoke(source, arg);
}

void remapBindings(std::vector<UiBinding>& bindings, const CloneMap& map) {
    for (UiBinding& b : bindings) {
        map.apply(b.target);
        map.apply(b.arg.object);
    }
}

}  // namespace bp
