// Generation-checked handles to engine-owned objects (scene objects and components).
// A Ref<T> never dangles: once its target is destroyed the slot's generation moves on
// and the Ref reads as empty. Store Refs, never raw pointers, in anything that lives
// longer than a frame (component fields, static instance slots, queued work).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace bp {

struct HandleId {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    bool operator==(const HandleId&) const = default;
};

class Handled;

// Process-wide slot table; touched only on the main thread.
class HandleTable {
  public:
    static HandleTable& get();
    HandleId acquire(Handled* target);
    void release(HandleId id);
    Handled* resolve(HandleId id) const {
        if (id.index == 0 || id.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.target : nullptr;
    }
    std::size_t liveCount() const { return slots_.size() - 1 - free_.size(); }

  private:
    HandleTable();
    struct Slot {
        Handled* target = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

// Base of everything a Ref can point at. Copying gives the copy its own handle.
class Handled {
  public:
    Handled() : id_(HandleTable::get().acquire(this)) {}
    Handled(const Handled&) : id_(HandleTable::get().acquire(this)) {}
    Handled& operator=(const Handled&) { return *this; }
    virtual ~Handled() { HandleTable::get().release(id_); }
    HandleId handleId() const { return id_; }
    // The exact class's identity where the class declares one (components do), so a Ref
    // resolves its own type without a dynamic_cast.
    virtual const void* typeTag() const { return nullptr; }

  private:
    HandleId id_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Handled*>(target)->handleId() : HandleId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : id_(other.id()) {}

    T* get() const {
        Handled* h = HandleTable::get().resolve(id_);
        if (!h) return nullptr;
        if constexpr (std::is_same_v<T, Handled>) {
            return h;
        } else {
            if constexpr (requires { typename T::BpOwnType; })
                if constexpr (std::is_same_v<typename T::BpOwnType, T>)
                    if (h->typeTag() == T::staticTypeId()) return static_cast<T*>(h);
            return dynamic_cast<T*>(h);
        }
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }
    void reset() { id_ = {}; }
    HandleId id() const { return id_; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    bool operator==(const T* p) const { return get() == p; }

    // Rebuilds a typed Ref from an id (used when remapping copied templates).
    static Ref fromId(HandleId id) {
        Ref r;
        r.id_ = id;
        return r;
    }

  private:
    HandleId id_;
};

}  // namespace bp
