// The engine: owns every scene object, runs the frame and the fixed physics steps,
// loads scenes by registered name, and keeps delayed calls, routines, services and
// the main-thread queue. The frame order is written down in docs/lifecycle.md.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/GameObject.h"
#include "core/MainThreadQueue.h"
#include "core/Routine.h"
#include "core/Time.h"

namespace bp {

// A subsystem that runs at fixed points of the frame (physics, input, UI, audio, render, prefs).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void frameBegin(World&) {}        // after the main-thread queue, before any step
    virtual void fixedStep(World&, float) {}  // after components' FixedUpdate
    virtual void beforeUpdate(World&) {}      // after the fixed steps (UI pointer events)
    virtual void afterLateUpdate(World&) {}   // layout, listeners, wheel visuals
    virtual void render(World&) {}
    virtual void endFrame(World&) {}        // after the end-of-frame flush (store commit)
    virtual void sceneUnloading(World&) {}  // before the old scene's objects go
};

// Old-to-new handle map of one template copy.
class CloneMap {
  public:
    void add(HandleId from, HandleId to) { map_[key(from)] = to; }
    // Returns the copy of `r` when it aimed into the copied tree, else `r` unchanged.
    template <class T>
    Ref<T> remap(const Ref<T>& r) const {
        auto it = map_.find(key(r.id()));
        return it == map_.end() ? r : Ref<T>::fromId(it->second);
    }
    template <class T>
    void apply(Ref<T>& r) const {
        r = remap(r);
    }

  private:
    static uint64_t key(HandleId id) { return (uint64_t(id.index) << 32) | id.generation; }
    std::unordered_map<uint64_t, HandleId> map_;
};

// What the frame calls and what systems look up, gathered in one walk over the
// hierarchy and kept until the hierarchy changes (an object or component added,
// switched, moved, started or destroyed). Lists are in hierarchy order.
struct LiveIndex {
    uint64_t version = 0;
    // Started, enabled components on active objects whose class overrides the hook.
    std::vector<Component*> fixedUpdate, update, lateUpdate;
    // Enabled components of the tracked exact types, on active objects not being destroyed.
    std::vector<TypeId> types;
    std::vector<std::vector<Component*>> ofType;
};

// The live components of one exact type; keeps the index it reads alive, so it stays
// valid for the frame even when the hierarchy changes meanwhile.
template <class T>
class LiveList {
  public:
    LiveList(std::shared_ptr<const LiveIndex> index, const std::vector<Component*>* list)
        : index_(std::move(index)), list_(list) {}
    struct iterator {
        std::vector<Component*>::const_iterator it;
        T* operator*() const { return static_cast<T*>(*it); }
        iterator& operator++() {
            ++it;
            return *this;
        }
        bool operator!=(const iterator& o) const { return it != o.it; }
    };
    iterator begin() const { return {list_->begin()}; }
    iterator end() const { return {list_->end()}; }
    size_t size() const { return list_->size(); }
    bool empty() const { return list_->empty(); }

  private:
    std::shared_ptr<const LiveIndex> index_;
    const std::vector<Component*>* list_;
};

struct AsyncLoad {
    std::string scene;
    bool isDone = false;
    bool allowSceneActivation = true;
    float progress = 0;  // 0 .. 0.9 while loading, 1 when done
    int framesLeft = 2;  // the old scene keeps running this many frames
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects
    // Under `parent`, or at the root of the active scene.
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // Templates live outside every scene (inactive, never updated) and survive loads.
    GameObject& createTemplate(std::string name);
    GameObject* findTemplate(std::string_view name) const;
    // Deep copy of `original` (components cloned, internal Refs remapped) under `parent`.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);
    void destroy(GameObject& object);    // at the end of the frame
    void destroy(Component& component);  // at the end of the frame
    void dontDestroyOnLoad(
        GameObject& object);  // its root moves to the persistent root at the end of the frame

    // While a BuildScope lives, new components are not woken; when the last scope ends,
    // everything active is woken in hierarchy order. Scene builders run inside one, so
    // fields can be filled before Awake reads them.
    class BuildScope {
      public:
        explicit BuildScope(World& w) : w_(w) { ++w_.buildDepth_; }
        ~BuildScope() {
            if (--w_.buildDepth_ == 0) w_.syncAll();
        }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

      private:
        World& w_;
    };
    bool building() const { return buildDepth_ > 0; }

    // ---- scenes
    using SceneBuilder = std::function<void(World&)>;
    void registerScene(std::string name, SceneBuilder builder);
    bool hasScene(std::string_view name) const { return scenes_.count(std::string(name)) != 0; }
    // Every registered scene, by name.
    std::vector<std::string> sceneNames() const {
        std::vector<std::string> out;
        for (const auto& [name, builder] : scenes_) out.push_back(name);
        return out;
    }
    // Takes effect at the end of the frame; several in one frame run in order.
    void loadScene(std::string_view name);
    // The current scene keeps running until the new one takes over (a couple of frames).
    std::shared_ptr<AsyncLoad> loadSceneAsync(std::string_view name);
    // Loads at once (start-up and tests, outside a frame).
    void loadSceneNow(std::string_view name);
    const std::string& activeSceneName() const { return activeScene_; }

    // ---- the frame
    void frame(float deltaSeconds);
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void addSystem(EngineSystem* system) { systems_.push_back(system); }
    void removeSystem(EngineSystem* system);
    MainThreadQueue& mainThread() { return mainThread_; }

    // ---- services: one instance per interface type, owned elsewhere
    template <class T>
    void provide(T* service) {
        services_[std::type_index(typeid(T))] = service;
    }
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // ---- queries (main thread, within a frame)
    // Roots of the active scene, then the persistent roots.
    std::vector<GameObject*> roots() const;
    // Depth-first over both; inactive objects too when asked.
    void forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive = false) const;
    // By path "Root/Child" or by bare name anywhere (active objects only), first match.
    GameObject* find(std::string_view pathOrName) const;
    GameObject* findWithTag(std::string_view tag) const;
    Component* findComponentByClass(std::string_view className, bool includeInactive = false) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        forEachObject(
            [&](GameObject& o) {
                if (!found) found = o.getComponent<T>();
            },
            includeInactive);
        return found;
    }

    // Enabled components of exactly type T on active objects (not being destroyed), in
    // hierarchy order, without a walk while the hierarchy stays as it was. The first
    // call for a type starts tracking it.
    template <class T>
    LiveList<T> liveComponents() const {
        static_assert(declaresOwnType<T>(), "live lists need the exact type from BP_COMPONENT");
        return liveOfType<T>(T::staticTypeId());
    }
    // Bumped by every change the live index depends on.
    uint64_t structureVersion() const { return structureVersion_; }
    void structureChanged() { ++structureVersion_; }

    // ---- delayed calls and routines (used through Component)
    void invoke(Component& target, std::string_view op, float delay);
    void cancelInvoke(const Component& target, std::string_view op);  // empty op: all
    bool isInvoking(const Component& target, std::string_view op) const;
    void startRoutine(Component& owner, Routine routine);
    void stopRoutines(const Component& owner);
    size_t pendingDelayedCalls() const { return delayed_.size(); }
    size_t runningRoutines() const { return routines_.size(); }

    // Internal: lifecycle plumbing called by GameObject/Component.
    void syncLifecycle(GameObject& object);
    void flushEndOfFrame();

  private:
    friend class GameObject;
    struct DelayedCall {
        Ref<Component> target;
        std::string op;
        double due;
        uint64_t seq;
    };
    struct RunningRoutine {
        Ref<Component> owner;
        Routine::Handle handle;
        WaitKind kind;
        double due;
        long resumedFrame;
    };

    void syncAll();
    void runStarts();
    std::shared_ptr<const LiveIndex> liveIndex() const;
    template <class T>
    LiveList<T> liveOfType(TypeId type) const {
        auto index = liveIndex();
        for (size_t i = 0; i < index->types.size(); ++i)
            if (index->types[i] == type) return LiveList<T>(index, &index->ofType[i]);
        trackedTypes_.push_back(type);
        ++structureVersion_;
        index = liveIndex();
        return LiveList<T>(index, &index->ofType.back());
    }
    template <class Fn>
    void runHook(std::vector<Component*> LiveIndex::*list, Fn&& fn);
    void runDelayedCalls();
    void runRoutines();
    void scheduleRoutine(Ref<Component> owner, Routine::Handle h);
    void destroyNow(GameObject& object);
    void destroyComponentNow(Component& component);
    void disableTree(GameObject& object);
    void destroyHooks(GameObject& object);
    void switchScene(const std::string& name);
    std::unique_ptr<GameObject> cloneTree(const GameObject& src, GameObject* parent, CloneMap& map);

    std::unique_ptr<GameObject> sceneRoot_, persistentRoot_, templateRoot_;
    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::string activeScene_;
    std::vector<std::string> pendingLoads_;
    std::vector<std::shared_ptr<AsyncLoad>> asyncLoads_;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingComponentDestroy_;
    std::vector<Ref<GameObject>> pendingKeep_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<DelayedCall> delayed_;
    uint64_t delayedSeq_ = 0;
    std::vector<RunningRoutine> routines_;
    std::vector<EngineSystem*> systems_;
    std::unordered_map<std::type_index, void*> services_;
    MainThreadQueue mainThread_;
    Time time_;
    int buildDepth_ = 0;
    bool tearingDown_ = false;
    mutable uint64_t structureVersion_ = 1;
    mutable std::vector<TypeId> trackedTypes_;
    mutable std::shared_ptr<const LiveIndex> live_;
};

}  // namespace bp
