// A scene object: name, tag, active flag, a transform, ordered children and components.
// Objects are owned by their parent (or by one of the World's root containers) and are
// only ever destroyed at the end of a frame, so raw pointers taken inside a frame stay
// valid until that frame ends; anything kept longer must be a Ref.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/Handle.h"
#include "core/Transform.h"

namespace bp {

class World;

class GameObject : public Handled {
  public:
    GameObject(World& world, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";

    World& world() const { return *world_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    // Runs OnEnable/OnDisable (and first Awake) on the subtree whose state changes.
    void setActive(bool on);

    // Null for a root object (the World's containers are not visible as parents).
    GameObject* parent() const;
    GameObject& root();
    size_t childCount() const { return children_.size(); }
    GameObject* child(size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    // Direct child by name, first match.
    GameObject* findChild(std::string_view childName) const;
    // "a/b/c" below this object, each step a direct child.
    GameObject* findPath(std::string_view path) const;
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    void setAsLastSibling();
    // Null parent moves the object to the root of the active scene.
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    bool isChildOf(const GameObject& ancestor) const;

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_) {
            if (c->destroyQueued_) continue;
            // The exact class is the common case and needs no cast through the hierarchy.
            if constexpr (declaresOwnType<T>())
                if (c->typeId() == T::staticTypeId()) return static_cast<T*>(c.get());
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyQueued_) out.push_back(t);
        return out;
    }
    // This object first, then its subtree depth-first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : getComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->getComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component* componentByClass(std::string_view className) const;

    bool pendingDestroy() const { return destroyQueued_; }
    // "Root/Child/Grandchild" from the scene root.
    std::string path() const;

    // Physics messages: every component of this object hears about `other`.
    void sendCollisionEnter(GameObject& other);
    void sendTriggerEnter(GameObject& other);

  private:
    friend class World;
    friend class Component;
    void attach(std::unique_ptr<Component> c);
    GameObject* rawParent() const { return parent_; }

    World* world_;
    GameObject* parent_ = nullptr;  // may be one of the World's containers
    bool active_ = true;
    bool destroyQueued_ = false;
    bool container_ = false;
    Transform transform_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace bp
