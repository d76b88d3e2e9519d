/*
 * Maintains the object tree, in which a parent's children_ vector owns each child and the child
 * points back through a raw parent_. Structural edits are reported with structureChanged, and
 * changes that can alter activity end in syncLifecycle. Root objects sit under containers that
 * parent() hides, though walks along parent_ still pass through them. Lookups by name or class
 * skip whatever is queued for destruction.
 */
#include "core/GameObject.h"

#include <algorithm>

#include "core/Log.h"
#include "core/World.h"

namespace bp {

GameObject::GameObject(World& world, std::string objectName)
    : name(std::move(objectName)), world_(&world), transform_(*this) {}

// The explicit clears set the order: left to the language, members die in reverse declaration
// order, which would take components_ before children_.
GameObject::~GameObject() {
    // Children first, then components, so nothing outlives what it points into.
    children_.clear();
    components_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    return true;
}

void GameObject::setActive(bool on) {
    if (active_ == on) return;
    active_ = on;
    world_->syncLifecycle(*this);
}

GameObject* GameObject::parent() const {
    return parent_ && !parent_->container_ ? parent_ : nullptr;
}

// Climbs with parent() rather than parent_, so it stops at the topmost visible object and not at
// its container.
GameObject& GameObject::root() {
    GameObject* o = this;
    while (o->parent()) o = o->parent();
    return *o;
}

GameObject* GameObject::findChild(std::string_view childName) const {
    for (auto& c : children_)
        if (c->name == childName && !c->destroyQueued_) return c.get();
    return nullptr;
}

// Takes one name per step: "a/b" finds child "a", then looks for "b" below it. An empty path gives
// this object, a trailing slash is ignored, and a missing step ends the walk with null.
GameObject* GameObject::findPath(std::string_view path) const {
    const GameObject* o = this;
    while (!path.empty() && o) {
        size_t slash = path.find('/');
        std::string_view head = path.substr(0, slash);
        o = o->findChild(head);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(o);
}

size_t GameObject::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return i;
    return 0;
}

// The index counts positions after this object has been taken out. With A, B, C, moving A to 1
// gives B, A, C; larger values are clamped to the end.
void GameObject::setSiblingIndex(size_t index) {
    if (!parent_) return;
    auto& sib = parent_->children_;
    world_->structureChanged();
    size_t cur = siblingIndex();
    auto self = std::move(sib[cur]);
    sib.erase(sib.begin() + static_cast<long>(cur));
    index = std::min(index, sib.size());
    sib.insert(sib.begin() + static_cast<long>(index), std::move(self));
}

// The full count is one too high once the object is taken out, and the clamp turns it into the
// last place.
void GameObject::setAsLastSibling() {
    if (parent_) setSiblingIndex(parent_->children_.size());
}

// An object counts as its own child here, so setParent refuses a move under itself with the same
// test that refuses its descendants.
bool GameObject::isChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    GameObject* target = newParent ? newParent : world_->sceneRoot_.get();
    if (target == parent_) return;
    if (target->isChildOf(*this)) {
        logError("setParent: '%s' cannot become a child of its own descendant", name.c_str());
        return;
    }
    // World pose must be read before parent_ changes, since afterwards the transform would be seen
    // relative to the new parent.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    std::unique_ptr<GameObject> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
        self = std::move(*it);
        sib.erase(it);
    }
    parent_ = target;
    target->children_.push_back(std::move(self));
    world_->structureChanged();
    if (worldPositionStays) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
    }
    // Comes last because new ancestors can change activeInHierarchy, and hooks run from here then
    // see the final parent and pose.
    world_->syncLifecycle(*this);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    c->owner_ = this;
    components_.push_back(std::move(c));
    world_->structureChanged();
    // While the world is building, attaching a component triggers no lifecycle sync from here.
    if (!world_->building()) world_->syncLifecycle(*this);
}

Component* GameObject::componentByClass(std::string_view className) const {
    for (auto& c : components_)
        if (!c->destroyQueued_ && className == c->className()) return c.get();
    return nullptr;
}

std::string GameObject::path() const {
    if (!parent()) return name;
    return parent()->path() + "/" + name;
}

void GameObject::sendCollisionEnter(GameObject& other) {
    Ref<GameObject> self(this), peer(&other);
    std::vector<Component*> snapshot;
    for (auto& c : components_) snapshot.push_back(c.get());
    // A handler may add components, which would invalidate an iterator over components_; those
    // added now do not hear this message. Both handles are tested before the raw pointers are used
    // again.
    for (Component* c : snapshot) {
        if (!peer.alive() || !self.alive()) return;
        if (!c->destroyQueued_) c->OnCollisionEnter(other);
    }
}

void GameObject::sendTriggerEnter(GameObject& other) {
    std::vector<Component*> snapshot;
    for (auto& c : components_) snapshot.push_back(c.get());
    for (Component* c : snapshot)
        if (!c->destroyQueued_) c->OnTriggerEnter(other);
}

}  // namespace bp
