/*
 * Owns the object trees and drives everything that happens to them in a frame: starts, fixed
 * steps, updates, delayed calls, routines and rendering, then the deferred changes. Destroys, keep
 * requests and scene loads are queued during the frame and carried out in flushEndOfFrame, so
 * running hooks do not lose the objects under them to destroy(). Each structural change calls
 * structureChanged(), which makes liveIndex() rebuild the lists that the update passes run over. A
 * change that skips that call would leave those passes working from stale lists.
 */
#include "core/World.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"

namespace bp {

namespace {
std::unique_ptr<GameObject> makeContainer(World& w, const char* name, bool active) {
    auto c = std::make_unique<GameObject>(w, name);
    c->setActive(active);
    return c;
}
}  // namespace

World::World() {
    sceneRoot_ = makeContainer(*this, "<scene>", true);
    persistentRoot_ = makeContainer(*this, "<persistent>", true);
    templateRoot_ = makeContainer(*this, "<templates>", false);
    // The container flag makes destroy() ignore these three roots. The template root is also left
    // out of roots() and liveIndex(), so templates are neither updated nor found by the scene
    // queries.
    sceneRoot_->container_ = persistentRoot_->container_ = templateRoot_->container_ = true;
}

World::~World() {
    // Set first so that syncLifecycle returns early, and a hook that changes something during
    // teardown cannot wake other components.
    tearingDown_ = true;
    live_.reset();
    for (auto* root : {sceneRoot_.get(), persistentRoot_.get()}) {
        disableTree(*root);
        destroyHooks(*root);
    }
    // Coroutine frames go before the objects, because their local variables may still refer to
    // components when they are destroyed.
    for (auto& r : routines_) r.handle.destroy();
    routines_.clear();
    delayed_.clear();
    sceneRoot_.reset();
    persistentRoot_.reset();
    templateRoot_.reset();
}

// ---------------------------------------------------------------- objects

GameObject& World::createObject(std::string name, GameObject* parent) {
    GameObject* p = parent ? parent : sceneRoot_.get();
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    obj->parent_ = p;
    structureChanged();
    GameObject& ref = *obj;
    p->children_.push_back(std::move(obj));
    return ref;
}

GameObject& World::createTemplate(std::string name) {
    return createObject(std::move(name), templateRoot_.get());
}

GameObject* World::findTemplate(std::string_view name) const {
    return templateRoot_->findChild(name);
}

// Copies the tree without running hooks and notes each old and new handle in the map. The copy
// knows its parent, but the caller must still add it to the parent's children. Parts already
// queued for destruction are left out, and a component that cannot be cloned is logged and
// skipped.
std::unique_ptr<GameObject> World::cloneTree(const GameObject& src, GameObject* parent, CloneMap& map) {
    auto obj = std::make_unique<GameObject>(*this, src.name);
    obj->tag = src.tag;
    obj->active_ = src.active_;
    obj->parent_ = parent;
    obj->transform_.localPosition = src.transform_.localPosition;
    obj->transform_.localRotation = src.transform_.localRotation;
    obj->transform_.localScale = src.transform_.localScale;
    map.add(src.handleId(), obj->handleId());
    for (auto& c : src.components_) {
        if (c->destroyQueued_) continue;
        auto copy = c->clone();
        if (!copy) {
            logError("instantiate: component %s on '%s' cannot be copied", c->className(), src.name.c_str());
            continue;
        }
        copy->owner_ = obj.get();
        map.add(c->handleId(), copy->handleId());
        obj->components_.push_back(std::move(copy));
    }
    for (auto& ch : src.children_) {
        if (ch->destroyQueued_) continue;
        obj->children_.push_back(cloneTree(*ch, obj.get(), map));
    }
    return obj;
}

GameObject& World::instantiate(const GameObject& original, GameObject* parent) {
    GameObject* p = parent ? parent : sceneRoot_.get();
    CloneMap map;
    auto copy = cloneTree(original, p, map);
    structureChanged();
    GameObject& ref = *copy;
    p->children_.push_back(std::move(copy));
    std::vector<Component*> comps;
    ref.getComponentsInChildren<Component>(comps, true);
    // References are remapped only once the whole tree is copied, since a component may point at
    // one that is cloned after it. This must also come before syncLifecycle, so that Awake sees
    // references into the copy and not into the original.
    for (Component* c : comps) c->remapRefs(map);
    if (!building()) syncLifecycle(ref);
    return ref;
}

void World::destroy(GameObject& object) {
    // A second request for the same object is ignored, so it is queued once. The object stays in
    // memory until the flush, but the flag already hides it from queries and from the update
    // lists.
    if (object.destroyQueued_ || object.container_) return;
    object.destroyQueued_ = true;
    structureChanged();
    pendingDestroy_.push_back(Ref<GameObject>(&object));
}

void World::destroy(Component& component) {
    if (component.destroyQueued_) return;
    component.destroyQueued_ = true;
    structureChanged();
    pendingComponentDestroy_.push_back(Ref<Component>(&component));
}

void World::dontDestroyOnLoad(GameObject& object) {
    // Only the request is stored, for the root of the object's tree; the move to the persistent
    // root happens in flushEndOfFrame.
    pendingKeep_.push_back(Ref<GameObject>(&object.root()));
}

// ---------------------------------------------------------------- lifecycle

void World::syncLifecycle(GameObject& object) {
    // Brings the hooks in line with the current active and enabled flags: Awake once, then
    // OnEnable or OnDisable on each change. Calling it again with nothing changed runs no hook,
    // because awoken_ and enableCalled_ record what has been delivered.
    structureChanged();
    if (buildDepth_ > 0 || tearingDown_) return;
    std::vector<Component*> comps;
    comps.reserve(object.components_.size());
    // Works on a copy of the pointers, as a hook may add components and so reallocate the object's
    // own list.
    for (auto& c : object.components_) comps.push_back(c.get());
    for (Component* c : comps) {
        // A queued component that had OnEnable is let through, so that it still gets its matching
        // OnDisable below.
        if (c->destroyQueued_ && !c->enableCalled_) continue;
        bool active = object.activeInHierarchy() && !c->destroyQueued_;
        if (active) {
            if (!c->awoken_) {
                // The flag is set before the call, so a nested sync started from inside Awake does
                // not run Awake a second time. Awake does not depend on enabled_: a disabled
                // component on an active object wakes too.
                c->awoken_ = true;
                c->Awake();
            }
            // Awake may have switched things off again.
            if (c->enabled_ && !c->enableCalled_ && object.activeInHierarchy() && !c->destroyQueued_) {
                c->enableCalled_ = true;
                c->OnEnable();
                // Start is put off until runStarts. Switching a component off and on before then
                // can list it twice, which the started_ test there absorbs.
                if (!c->started_) pendingStart_.push_back(Ref<Component>(c));
            } else if (!c->enabled_ && c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        } else if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
    }
    std::vector<GameObject*> kids;
    kids.reserve(object.children_.size());
    for (auto& ch : object.children_) kids.push_back(ch.get());
    // Children follow after all of this object's components, so parents wake before their
    // children.
    for (GameObject* ch : kids) syncLifecycle(*ch);
}

void World::syncAll() {
    syncLifecycle(*persistentRoot_);
    syncLifecycle(*sceneRoot_);
}

void World::runStarts() {
    // Repeats until the queue is empty, because a Start may create objects whose own Starts then
    // run within the same call.
    while (!pendingStart_.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(pendingStart_);
        for (auto& r : batch) {
            Component* c = r.get();
            // A component that is switched off at this moment drops out of the queue with started_
            // still false, so its next OnEnable queues it again.
            if (!c || c->started_ || !c->isActiveAndEnabled() || c->owner_->destroyQueued_) continue;
            c->started_ = true;
            // The hook lists hold only started components, so becoming started counts as a
            // structural change.
            structureChanged();
            c->Start();
        }
    }
}

std::shared_ptr<const LiveIndex> World::liveIndex() const {
    if (live_ && live_->version == structureVersion_) return live_;
    // Builds a new index and leaves the old one untouched, since a runHook further up the stack
    // may still be looping over it.
    auto index = std::make_shared<LiveIndex>();
    index->version = structureVersion_;
    index->types = trackedTypes_;
    index->ofType.resize(trackedTypes_.size());
    // The previous sizes are a good guess for the new ones and save most reallocation while
    // filling.
    if (live_) {
        index->fixedUpdate.reserve(live_->fixedUpdate.size());
        index->update.reserve(live_->update.size());
        index->lateUpdate.reserve(live_->lateUpdate.size());
    }
    std::vector<const GameObject*> stack;
    for (const GameObject* root : {persistentRoot_.get(), sceneRoot_.get()}) {
        stack.push_back(root);
        while (!stack.empty()) {
            const GameObject& o = *stack.back();
            stack.pop_back();
            // Skipping an inactive object also skips its whole subtree, as its children are never
            // pushed.
            if (!o.active_ || o.destroyQueued_) continue;
            for (auto& cp : o.components_) {
                Component* c = cp.get();
                if (!c->enabled_ || c->destroyQueued_) continue;
                // Tracked types are recorded before the started_ test, so ofType can hold
                // components that still wait for Start, while the hook lists cannot.
                if (!index->types.empty()) {
                    const TypeId t = c->typeId();
                    for (size_t i = 0; i < index->types.size(); ++i)
                        if (index->types[i] == t) index->ofType[i].push_back(c);
                }
                if (!c->started_) continue;
                // A negative value means the mask has not been asked for yet; after that the
                // stored one is reused.
                if (c->hooks_ < 0) c->hooks_ = int8_t(c->hookMask());
                if (c->hooks_ & kHookFixedUpdate) index->fixedUpdate.push_back(c);
                if (c->hooks_ & kHookUpdate) index->update.push_back(c);
                if (c->hooks_ & kHookLateUpdate) index->lateUpdate.push_back(c);
            }
            // Depth-first in child order: push the children last to first.
            for (auto it = o.children_.rbegin(); it != o.children_.rend(); ++it) stack.push_back(it->get());
        }
    }
    live_ = std::move(index);
    return live_;
}

template <class Fn>
void World::runHook(std::vector<Component*> LiveIndex::*list, Fn&& fn) {
    // The index is this pass's snapshot: what is added meanwhile first runs next pass.
    const std::shared_ptr<const LiveIndex> index = liveIndex();
    for (Component* c : (*index).*list) {
        // Untouched hierarchy: everything listed is still live. Otherwise earlier calls
        // in this pass may have switched it off.
        if (structureVersion_ != index->version && (!c->isActiveAndEnabled() || c->owner_->destroyQueued_))
            continue;
        fn(*c);
    }
}

// ---------------------------------------------------------------- the frame

void World::frame(float deltaSeconds) {
    Time& t = time_;
    t.unscaledDeltaTime = deltaSeconds;
    t.unscaledTime += deltaSeconds;
    // The cap is applied to the real delta before scaling. A 0.5 s frame at time scale 0.5
    // advances game time by a third of a second times 0.5, about 0.167, while unscaledTime gains
    // the full 0.5.
    float scaled = std::min(deltaSeconds, t.maximumDeltaTime) * t.timeScale;
    t.deltaTime = scaled;
    t.time += scaled;
    ++t.frameCount;

    // Posted work runs before any system or component, so its results are visible to the whole
    // frame.
    mainThread_.drain();
    for (auto* s : systems_) s->frameBegin(*this);
    runStarts();

    t.accumulator += scaled;
    int steps = 0;
    // A small epsilon keeps 0.02 s frames from dropping a step to rounding.
    while (t.accumulator + 1e-9 >= t.fixedDeltaTime && t.fixedDeltaTime > 0) {
        // With the default values a delta of a third of a second holds 16 steps of 0.02. After 8
        // of them, 0.16 s, the remaining time is thrown away, so slow frames do not pile up ever
        // more physics work.
        if (steps >= t.maxFixedStepsPerFrame) {
            t.accumulator = 0;
            break;
        }
        t.inFixedStep = true;
        t.deltaTime = t.fixedDeltaTime;
        // Repeated in every step, so a component enabled during the previous step gets its Start
        // before its first FixedUpdate.
        runStarts();
        runHook(&LiveIndex::fixedUpdate, [](Component& c) { c.FixedUpdate(); });
        for (auto* s : systems_) s->fixedStep(*this, t.fixedDeltaTime);
        t.fixedTime += t.fixedDeltaTime;
        t.accumulator -= t.fixedDeltaTime;
        t.inFixedStep = false;
        // Puts the frame's delta back, as the fixed step value must not leak into Update.
        t.deltaTime = scaled;
        ++steps;
    }

    for (auto* s : systems_) s->beforeUpdate(*this);
    runStarts();
    runHook(&LiveIndex::update, [](Component& c) { c.Update(); });
    // Delayed calls and routines run between Update and LateUpdate. The runStarts after them lets
    // components they created receive Start before this frame's LateUpdate.
    runDelayedCalls();
    runRoutines();
    runStarts();
    runHook(&LiveIndex::lateUpdate, [](Component& c) { c.LateUpdate(); });
    for (auto* s : systems_) s->afterLateUpdate(*this);
    for (auto* s : systems_) s->render(*this);

    for (auto& a : asyncLoads_) {
        if (a->isDone) continue;
        if (a->framesLeft > 0) --a->framesLeft;
        // Progress reads 0.5 while frames remain and 0.9 once the load is ready. It reaches 1 only
        // in the flush, when activation is allowed.
        a->progress = a->framesLeft > 0 ? 0.5f : 0.9f;
    }
    flushEndOfFrame();
    for (auto* s : systems_) s->endFrame(*this);
}

void World::removeSystem(EngineSystem* system) {
    std::erase(systems_, system);
}

// ---------------------------------------------------------------- end of frame

void World::flushEndOfFrame() {
    // 1. keep-across-loads requests
    for (auto& r : pendingKeep_) {
        // Keep requests come before the loads below, so an object marked in the same frame as a
        // scene change is moved out before the old scene is freed.
        GameObject* o = r.get();
        if (!o || o->destroyQueued_ || o->parent_ == persistentRoot_.get()) continue;
        if (o->parent_ != sceneRoot_.get()) continue;  // only scene roots can be kept
        auto& sib = sceneRoot_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == o; });
        // Ownership is taken out of the list first; erasing the entry while it still owned the
        // object would free it.
        auto self = std::move(*it);
        sib.erase(it);
        o->parent_ = persistentRoot_.get();
        persistentRoot_->children_.push_back(std::move(self));
        structureChanged();
    }
    pendingKeep_.clear();

    // 2. destroys, repeated while OnDestroy hooks queue more
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        // The queue is emptied before any hook runs, because OnDestroy may queue more. Those
        // additions are picked up by the next turn of the loop.
        auto comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) destroyComponentNow(*c);
        auto objs = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        // Each handle is resolved again here: when a parent and its child are both queued, freeing
        // the parent takes the child along and the child's handle then reads as null.
        for (auto& r : objs)
            if (GameObject* o = r.get()) destroyNow(*o);
    }

    // 3. scene loads in request order; the last one stays
    for (auto& a : asyncLoads_) {
        // A finished load whose allowSceneActivation is false stays in the list and is tested
        // again at the next flush.
        if (!a->isDone && a->framesLeft <= 0 && a->allowSceneActivation) {
            pendingLoads_.push_back(a->scene);
            a->isDone = true;
            a->progress = 1.f;
        }
    }
    std::erase_if(asyncLoads_, [](auto& a) { return a->isDone; });
    if (!pendingLoads_.empty()) {
        // Taken out of the member first, so a load requested while a scene is being built waits
        // for a later flush. With two requests, A then B, A is fully built and then unloaded again
        // to make room for B.
        auto loads = std::move(pendingLoads_);
        pendingLoads_.clear();
        for (auto& name : loads) switchScene(name);
    }
}

void World::disableTree(GameObject& object) {
    for (auto& c : object.components_) {
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
    }
    for (auto& ch : object.children_) disableTree(*ch);
}

void World::destroyHooks(GameObject& object) {
    // Children get OnDestroy before their parent, the reverse of the waking order. Components that
    // never woke get no OnDestroy, and clearing awoken_ keeps a second pass from calling it twice.
    for (auto& ch : object.children_) destroyHooks(*ch);
    for (auto& c : object.components_) {
        if (c->awoken_) c->OnDestroy();
        c->awoken_ = false;
    }
}

void World::destroyNow(GameObject& object) {
    object.destroyQueued_ = true;
    structureChanged();
    // The whole subtree is disabled before the first OnDestroy, and nothing is freed until both
    // passes are through, so hooks can still reach other parts of the tree.
    disableTree(object);
    destroyHooks(object);
    GameObject* p = object.parent_;
    if (!p) return;
    auto& sib = p->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& q) { return q.get() == &object; });
    if (it != sib.end()) sib.erase(it);  // frees the subtree; handles go stale
}

void World::destroyComponentNow(Component& c) {
    structureChanged();
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.OnDisable();
    }
    if (c.awoken_) c.OnDestroy();
    GameObject* o = c.owner_;
    auto& list = o->components_;
    // The position is looked up after the hooks, since they may have changed the list and made an
    // earlier iterator invalid.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& q) { return q.get() == &c; });
    if (it != list.end()) list.erase(it);
}

// ---------------------------------------------------------------- scenes

void World::registerScene(std::string name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
    scenes_[std::move(name)] = std::move(builder);
}

void World::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        logError("scene '%.*s' is not registered; staying in '%s'", int(name.size()), name.data(),
                 activeScene_.c_str());
        return;
    }
    pendingLoads_.emplace_back(name);
}

std::shared_ptr<AsyncLoad> World::loadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncLoad>();
    op->scene = std::string(name);
    if (!hasScene(name)) {
        logError("scene '%.*s' is not registered; staying in '%s'", int(name.size()), name.data(),
                 activeScene_.c_str());
        // An unknown scene yields an operation that is already done, so a caller waiting on isDone
        // does not wait forever. Its progress is left as it was.
        op->isDone = true;
        return op;
    }
    asyncLoads_.push_back(op);
    return op;
}

void World::loadSceneNow(std::string_view name) {
    loadScene(name);
    // This is a complete flush: waiting destroys, keep requests and earlier loads are carried out
    // too, even if the name is unknown.
    flushEndOfFrame();
}

void World::switchScene(const std::string& name) {
    for (auto* s : systems_) s->sceneUnloading(*this);
    // The old scene goes as a whole: disable everything, then destroy hooks, then free.
    std::vector<GameObject*> old;
    for (auto& ch : sceneRoot_->children_) old.push_back(ch.get());
    for (GameObject* o : old) {
        // Roots are flagged before their hooks run, so queries made from those hooks skip them.
        // Only the roots carry the flag; their children are hidden because the walks stop at the
        // root.
        o->destroyQueued_ = true;
        disableTree(*o);
    }
    for (GameObject* o : old) destroyHooks(*o);
    structureChanged();
    sceneRoot_->children_.clear();
    // These clean-ups must follow the clear above, which is what makes the handles go stale.
    // Entries belonging to persistent objects stay alive and carry on into the new scene.
    std::erase_if(pendingStart_, [](const Ref<Component>& r) { return !r.alive(); });
    std::erase_if(delayed_, [](const DelayedCall& d) { return !d.target.alive(); });
    std::erase_if(routines_, [](RunningRoutine& r) {
        if (r.owner.alive()) return false;
        // The list holds bare coroutine handles, so dropping an entry without this call would leak
        // its frame.
        r.handle.destroy();
        return true;
    });
    activeScene_ = name;
    {
        // The inner block ends the build scope before the test below, which looks at what the new
        // scene's Awake has queued.
        BuildScope scope(*this);
        scenes_.at(name)(*this);
    }
    // Destroys queued by the new scene's Awake (duplicates of kept objects) happen now.
    if (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty() || !pendingKeep_.empty()) {
        // The waiting loads are set aside so that the nested flush does not switch scenes from
        // within this switch. They go back in front of any requested meanwhile, which keeps the
        // request order.
        auto loads = std::move(pendingLoads_);
        pendingLoads_.clear();
        flushEndOfFrame();
        pendingLoads_.insert(pendingLoads_.begin(), loads.begin(), loads.end());
    }
}

// ---------------------------------------------------------------- queries

std::vector<GameObject*> World::roots() const {
    std::vector<GameObject*> out;
    // Scene objects come before persistent ones, so a name or tag found in both trees resolves to
    // the scene's object.
    for (auto& c : sceneRoot_->children_)
        if (!c->destroyQueued_) out.push_back(c.get());
    for (auto& c : persistentRoot_->children_)
        if (!c->destroyQueued_) out.push_back(c.get());
    return out;
}

void World::forEachObject(const std::function<void(GameObject&)>& fn, bool includeInactive) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        // The test is made at each level on the way down, so an inactive parent hides its active
        // children unless includeInactive is set.
        if (o.destroyQueued_ || (!includeInactive && !o.active_)) return;
        fn(o);
        for (auto& ch : o.children_) walk(*ch);
    };
    for (GameObject* r : roots()) walk(*r);
}

GameObject* World::find(std::string_view pathOrName) const {
    GameObject* found = nullptr;
    // For "A/B/C" the part before the first slash must name a root, and "B/C" is looked up below
    // it. Roots sharing the name are tried in turn. A name without a slash matches at any depth,
    // and the first active object in depth-first order wins.
    if (pathOrName.find('/') != std::string_view::npos) {
        size_t slash = pathOrName.find('/');
        std::string_view head = pathOrName.substr(0, slash);
        for (GameObject* r : roots()) {
            if (r->name != head || !r->activeInHierarchy()) continue;
            if (GameObject* o = r->findPath(pathOrName.substr(slash + 1)); o && o->activeInHierarchy())
                return o;
        }
        return nullptr;
    }
    forEachObject([&](GameObject& o) {
        if (!found && o.name == pathOrName) found = &o;
    });
    return found;
}

GameObject* World::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEachObject([&](GameObject& o) {
        if (!found && o.tag == tag) found = &o;
    });
    return found;
}

Component* World::findComponentByClass(std::string_view className, bool includeInactive) const {
    Component* found = nullptr;
    forEachObject(
        [&](GameObject& o) {
            if (!found) found = o.componentByClass(className);
        },
        includeInactive);
    return found;
}

// ---------------------------------------------------------------- delayed calls

void World::invoke(Component& target, std::string_view op, float delay) {
    // A negative delay counts as 0, and even then the call waits for the next runDelayedCalls.
    // Since due is game time, a time scale of 0 holds back delays that have not run out.
    delayed_.push_back(
        {Ref<Component>(&target), std::string(op), time_.time + std::max(0.f, delay), ++delayedSeq_});
}

void World::cancelInvoke(const Component& target, std::string_view op) {
    std::erase_if(delayed_, [&](const DelayedCall& d) {
        // An empty op matches all calls waiting for this target.
        return d.target.id() == target.handleId() && (op.empty() || d.op == op);
    });
}

bool World::isInvoking(const Component& target, std::string_view op) const {
    return std::any_of(delayed_.begin(), delayed_.end(), [&](const DelayedCall& d) {
        return d.target.id() == target.handleId() && (op.empty() || d.op == op);
    });
}

void World::runDelayedCalls() {
    std::erase_if(delayed_, [](const DelayedCall& d) { return !d.target.alive(); });
    // Due calls are copied out because the operations may add to or cancel from delayed_ while
    // this pass runs. Equal due times fall back to the order of the invoke calls.
    std::vector<DelayedCall> due;
    for (auto& d : delayed_)
        if (d.due <= time_.time + 1e-9) due.push_back(d);
    if (due.empty()) return;
    std::sort(due.begin(), due.end(),
              [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (auto& d : due) {
        // A call cancelled by an earlier one in this pass must not run.
        auto it = std::find_if(delayed_.begin(), delayed_.end(), [&](auto& x) { return x.seq == d.seq; });
        if (it == delayed_.end()) continue;
        // Removed before it runs, so an operation can schedule itself again. The new entry is not
        // in this pass's copy and waits for the next frame, even with a delay of 0.
        delayed_.erase(it);
        Component* c = d.target.get();
        if (!c || c->destroyQueued_) continue;
        if (!c->callOp(d.op, {}))
            logError("delayed call: %s has no operation '%s'", c->className(), d.op.c_str());
    }
}

// ---------------------------------------------------------------- routines

void World::startRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    // The body runs at once up to its first wait, inside the caller. A routine that ends without
    // waiting is destroyed here and never enters the list.
    h.resume();
    if (h.done()) {
        h.destroy();
        return;
    }
    scheduleRoutine(Ref<Component>(&owner), h);
}

void World::scheduleRoutine(Ref<Component> owner, Routine::Handle h) {
    const WaitRequest& w = h.promise().wait;
    double due = w.kind == WaitKind::GameSeconds   ? time_.time + w.seconds
                 : w.kind == WaitKind::RealSeconds ? time_.unscaledTime + w.seconds
                                                   : 0;
    // The current frame number is stored so that a NextFrame wait begun before this frame's
    // routine pass is not resumed in the same frame.
    routines_.push_back({std::move(owner), h, w.kind, due, time_.frameCount});
}

void World::stopRoutines(const Component& owner) {
    std::erase_if(routines_, [&](RunningRoutine& r) {
        if (r.owner.id() != owner.handleId()) return false;
        r.handle.destroy();
        return true;
    });
}

void World::runRoutines() {
    std::vector<RunningRoutine> current;
    // Swapping leaves routines_ empty to collect routines started by the ones resumed here; they
    // are first looked at in the next pass.
    current.swap(routines_);
    std::vector<RunningRoutine> keep;
    for (size_t i = 0; i < current.size(); ++i) {
        RunningRoutine& r = current[i];
        Component* owner = r.owner.get();
        if (!owner || owner->destroyQueued_) {
            r.handle.destroy();
            continue;
        }
        bool due = false;
        switch (r.kind) {
            case WaitKind::NextFrame:
                // A routine that began waiting in frame 7 fails this test in frame 7 and passes it
                // in frame 8.
                due = r.resumedFrame < time_.frameCount;
                break;
            case WaitKind::GameSeconds:
                due = time_.time + 1e-9 >= r.due;
                break;
            case WaitKind::RealSeconds:
                due = time_.unscaledTime + 1e-9 >= r.due;
                break;
        }
        if (!due) {
            keep.push_back(r);
            continue;
        }
        r.handle.resume();
        if (r.handle.done()) {
            r.handle.destroy();
            continue;
        }
        const WaitRequest& w = r.handle.promise().wait;
        r.kind = w.kind;
        // The next wait counts from the present time, not from the old due time. A wait due at 1.0
        // but resumed at 1.02 puts a following one-second wait at 2.02.
        r.due = w.kind == WaitKind::GameSeconds   ? time_.time + w.seconds
                : w.kind == WaitKind::RealSeconds ? time_.unscaledTime + w.seconds
                                                  : 0;
        r.resumedFrame = time_.frameCount;
        keep.push_back(r);
    }
    // Routines started during this pass were appended to routines_.
    keep.insert(keep.end(), routines_.begin(), routines_.end());
    routines_.swap(keep);
}

}  // namespace bp
