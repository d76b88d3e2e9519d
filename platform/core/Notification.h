// A class-wide ordered list of handlers, each bound to the object that registered it
// (the owner key plus a binding name). Adding appends, removing takes out the most
// recently added matching binding, raising calls the handlers in order and raising an
// empty list does nothing. Add and remove are safe from any thread; raise copies the
// list under the lock and calls the handlers outside it, so a handler may add or
// remove bindings.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace bp {

template <class... Args>
class Notification {
  public:
    using Fn = std::function<void(Args...)>;

    void add(const void* owner, std::string_view binding, Fn fn) {
        std::lock_guard lock(mutex_);
        entries_.push_back({owner, std::string(binding), std::make_shared<Fn>(std::move(fn))});
    }
    // Returns whether a binding was removed.
    bool remove(const void* owner, std::string_view binding) {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->owner == owner && it->binding == binding) {
                entries_.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    }
    void removeOwner(const void* owner) {
        std::lock_guard lock(mutex_);
        std::erase_if(entries_, [&](const Entry& e) { return e.owner == owner; });
    }
    void raise(Args... args) const {
        std::vector<std::shared_ptr<Fn>> fns;
        {
            std::lock_guard lock(mutex_);
            fns.reserve(entries_.size());
            for (auto& e : entries_) fns.push_back(e.fn);
        }
        for (auto& f : fns) (*f)(args...);
    }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return entries_.empty();
    }
    size_t size() const {
        std::lock_guard lock(mutex_);
        return entries_.size();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        entries_.clear();
    }

  private:
    struct Entry {
        const void* owner;
        std::string binding;
        std::shared_ptr<Fn> fn;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace bp
