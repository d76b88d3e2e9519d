// Base class of every behaviour attached to a scene object.
// The World calls the hooks at fixed moments (see docs/lifecycle.md). Operations that
// buttons, delayed calls and automation reach by name are listed with BP_OPS.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/Handle.h"

namespace bp {

class GameObject;
class Transform;
class World;
class Routine;
class CloneMap;

// Argument of a named operation: buttons carry an int or a scene object (the panel a
// button opens or closes), sliders a float, controls that report themselves by name
// (analytics) a string.
struct OpArg {
    bool present = false;
    int i = 0;
    float f = 0.f;
    std::string s;
    Ref<GameObject> object{};
    static OpArg ofInt(int v) { return {true, v, static_cast<float>(v), {}, {}}; }
    static OpArg ofFloat(float v) { return {true, static_cast<int>(v), v, {}, {}}; }
    static OpArg ofString(std::string v) { return {true, 0, 0.f, std::move(v), {}}; }
    static OpArg ofObject(GameObject& o);
};

// Identity of a component class: one address per class, compared instead of a
// dynamic_cast or a name where the frame checks types.
using TypeId = const void*;

// The per-frame hooks a class overrides; the frame calls only those (a bare collider
// or mesh renderer costs the frame nothing).
enum HookBits : unsigned {
    kHookFixedUpdate = 1u << 0,
    kHookUpdate = 1u << 1,
    kHookLateUpdate = 1u << 2,
    kHookAll = kHookFixedUpdate | kHookUpdate | kHookLateUpdate,
};

class Component : public Handled {
  public:
    Component() = default;
    // A copy (template instantiation) keeps the settings but none of the lifecycle state.
    Component(const Component& other) : Handled(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    virtual const char* className() const = 0;
    // BP_COMPONENT fills these in; a class without it gets every hook called.
    TypeId typeId() const { return typeTag(); }
    virtual unsigned hookMask() const { return kHookAll; }
    // Copies this component for a template instance; null when the type cannot be copied.
    virtual std::unique_ptr<Component> clone() const = 0;
    // After a template copy: point Refs that aimed into the original tree at the copy.
    virtual void remapRefs(const CloneMap&) {}
    // Calls the operation `name` (argument-less, or taking the int/float in `arg`).
    // Returns false when this class has no such operation.
    virtual bool callOp(std::string_view name, const OpArg& arg);
    virtual std::vector<std::string_view> opNames() const { return {}; }

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;
    const std::string& tag() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Physics messages, sent to every component of both objects after the step.
    virtual void OnCollisionEnter(GameObject& /*other*/) {}
    virtual void OnTriggerEnter(GameObject& /*other*/) {}

    // Delayed calls by operation name, in game seconds.
    void Invoke(std::string_view op, float delaySeconds);
    void CancelInvoke(std::string_view op);
    void CancelInvoke();
    bool IsInvoking(std::string_view op) const;

    // Starts a routine now; it runs to its first wait before this returns.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();

  private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;
    bool started_ = false;
    bool destroyQueued_ = false;
    int8_t hooks_ = -1;  // hookMask(), asked once
};

// True when T itself (not only a base) declared its type with BP_COMPONENT.
template <class T>
constexpr bool declaresOwnType() {
    if constexpr (requires { typename T::BpOwnType; })
        return std::is_same_v<typename T::BpOwnType, T>;
    else
        return false;
}

// Whether Cls overrides a hook: an override names it as Cls's own (or an intermediate
// base's) member, so the member pointer's type is no longer Component's. Spelled out
// inside the class, where private overrides are visible.
#define BP_HOOK_BIT(Cls, Hook, Bit) \
    (std::is_same_v<decltype(&Cls::Hook), void (bp::Component::*)()> ? 0u : unsigned(Bit))

template <class T>
struct OpEntry {
    const char* name;
    void (*fn)(T&, const OpArg&);
};

template <class T, size_t N>
bool dispatchOp(T& self, std::string_view name, const OpArg& arg, const OpEntry<T> (&table)[N]) {
    for (const auto& e : table) {
        if (name == e.name) {
            e.fn(self, arg);
            return true;
        }
    }
    return false;
}

}  // namespace bp

// The type id and overridden hooks of a component class. A subclass that does not
// declare itself again reads as its base for type checks (a static_cast to the base is
// still right) but gets every hook called, since its own overrides are unknown here.
#define BP_COMPONENT_TYPE(Cls)                                       \
    using BpOwnType = Cls;                                           \
    static bp::TypeId staticTypeId() {                               \
        static const char tag = 0;                                   \
        return &tag;                                                 \
    }                                                                \
    const void* typeTag() const override {                           \
        return staticTypeId();                                       \
    }                                                                \
    unsigned hookMask() const override {                             \
        if (typeid(*this) != typeid(Cls)) return bp::kHookAll;       \
        return BP_HOOK_BIT(Cls, FixedUpdate, bp::kHookFixedUpdate) | \
               BP_HOOK_BIT(Cls, Update, bp::kHookUpdate) |           \
               BP_HOOK_BIT(Cls, LateUpdate, bp::kHookLateUpdate);    \
    }

// Declares the class name and copy support of a component.
#define BP_COMPONENT(Cls)                                   \
  public:                                                   \
    static constexpr const char* kClassName = #Cls;         \
    const char* className() const override {                \
        return #Cls;                                        \
    }                                                       \
    std::unique_ptr<bp::Component> clone() const override { \
        return std::make_unique<Cls>(*this);                \
    }                                                       \
    BP_COMPONENT_TYPE(Cls)                                  \
                                                            \
  private:

// For components that own something uncopyable: templates cannot copy them.
#define BP_COMPONENT_NOCOPY(Cls)                            \
  public:                                                   \
    static constexpr const char* kClassName = #Cls;         \
    const char* className() const override {                \
        return #Cls;                                        \
    }                                                       \
    std::unique_ptr<bp::Component> clone() const override { \
        return nullptr;                                     \
    }                                                       \
    BP_COMPONENT_TYPE(Cls)                                  \
                                                            \
  private:

// The operations reachable by name. Usage:
//   BP_OPS(LevelManager, BP_OP(LevelManager, NextLvlClick), BP_OP_INT(ModeSelection, ClickOnMode))
#define BP_OPS(Cls, ...)                                           \
  public:                                                          \
    static const auto& opTable() {                                 \
        static const bp::OpEntry<Cls> table[] = {__VA_ARGS__};     \
        return table;                                              \
    }                                                              \
    bool callOp(std::string_view n, const bp::OpArg& a) override { \
        return bp::dispatchOp(*this, n, a, opTable());             \
    }                                                              \
    std::vector<std::string_view> opNames() const override {       \
        std::vector<std::string_view> out;                         \
        for (const auto& e : opTable()) out.push_back(e.name);     \
        return out;                                                \
    }                                                              \
                                                                   \
  private:

#define BP_OP(Cls, Name)                                   \
    bp::OpEntry<Cls> {                                     \
#Name, [](Cls & c, const bp::OpArg&) { c.Name(); } \
    }
#define BP_OP_INT(Cls, Name)                                    \
    bp::OpEntry<Cls> {                                          \
#Name, [](Cls & c, const bp::OpArg& a) { c.Name(a.i); } \
    }
#define BP_OP_FLOAT(Cls, Name)                                  \
    bp::OpEntry<Cls> {                                          \
#Name, [](Cls & c, const bp::OpArg& a) { c.Name(a.f); } \
    }
#define BP_OP_OBJECT(Cls, Name)                                            \
    bp::OpEntry<Cls> {                                                     \
#Name, [](Cls & c, const bp::OpArg& a) { c.Name(a.object.get()); } \
    }
#define BP_OP_STRING(Cls, Name)                                 \
    bp::OpEntry<Cls> {                                          \
#Name, [](Cls & c, const bp::OpArg& a) { c.Name(a.s); } \
    }
#define BP_OP_BOOL(Cls, Name)                                        \
    bp::OpEntry<Cls> {                                               \
#Name, [](Cls & c, const bp::OpArg& a) { c.Name(a.i != 0); } \
    }
