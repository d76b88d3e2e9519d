/*
 * Connects a component to its owner and, through it, to the World. Name, tag and transform are
 * read from the GameObject, while delayed calls and routines are passed to the World along with
 * this component. The accessors follow owner_ unchecked, so they work only after
 * GameObject::attach has set it, never in a constructor.
 */
#include "core/Component.h"

#include "core/GameObject.h"
#include "core/Routine.h"
#include "core/World.h"

namespace bp {

Component::~Component() = default;

OpArg OpArg::ofObject(GameObject& o) {
    OpArg a;
    a.present = true;
    a.object = &o;
    return a;
}

Transform& Component::transform() const {
    return owner_->transform();
}
World& Component::world() const {
    return owner_->world();
}
const std::string& Component::name() const {
    return owner_->name;
}
const std::string& Component::tag() const {
    return owner_->tag;
}

bool Component::callOp(std::string_view, const OpArg&) {
    return false;
}

// Before attach there is no owner to sync, so only the flag changes; afterwards a real change goes
// to the World at once.
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_) world().syncLifecycle(*owner_);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && !destroyQueued_ && owner_->activeInHierarchy();
}

void Component::Invoke(std::string_view op, float delaySeconds) {
    world().invoke(*this, op, delaySeconds);
}
void Component::CancelInvoke(std::string_view op) {
    world().cancelInvoke(*this, op);
}
void Component::CancelInvoke() {
    world().cancelInvoke(*this, {});
}
bool Component::IsInvoking(std::string_view op) const {
    return world().isInvoking(*this, op);
}
void Component::StartCoroutine(Routine routine) {
    world().startRoutine(*this, std::move(routine));
}
void Component::StopAllCoroutines() {
    world().stopRoutines(*this);
}

}  // namespace bp
