// How the game ends itself and how the window's close button reaches the game
// (world.service<bp::AppExit>()). The app owns the one instance and ends its frame loop
// once an exit was requested; tests read the request instead.
//
// The close button does not quit directly when the game registered a close handler
// (the main menu asks through its exit confirmation); the handler is a component's
// operation, so it drops out by itself when that component dies.
#pragma once

#include <string>

#include "core/Component.h"
#include "core/Handle.h"

namespace bp {

class AppExit {
  public:
    // The frame loop stops before the next frame and the program ends with `status`.
    void requestExit(int status) {
        requested_ = true;
        status_ = status;
    }
    bool requested() const { return requested_; }
    int status() const { return status_; }

    // Who answers the window's close button: `op` on `owner`, while it lives.
    void setCloseHandler(Component& owner, std::string op) {
        closeOwner_ = &owner;
        closeOp_ = std::move(op);
    }
    void clearCloseHandler(const Component& owner) {
        if (closeOwner_.get() == &owner) closeOwner_ = {};
    }
    // The close button was pressed: the handler runs when there is one, otherwise the
    // program ends with status 0. Returns whether a handler took it.
    bool closeRequested() {
        if (Component* c = closeOwner_.get(); c && c->isActiveAndEnabled() && c->callOp(closeOp_, {}))
            return true;
        requestExit(0);
        return false;
    }

  private:
    bool requested_ = false;
    int status_ = 0;
    Ref<Component> closeOwner_;
    std::string closeOp_;
};

// Where the game keeps its files (the preference store, the log, user reports); empty
// for a run that writes nothing (a headless run without --data-dir).
struct DataDirectory {
    std::string path;
};

}  // namespace bp
