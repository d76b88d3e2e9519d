// The in-memory table both stores serve reads from: typed values by key, plus the set
// of keys changed since the last commit so a durable store writes only those.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "prefs/PrefStore.h"

namespace bp {

class PrefTable {
  public:
    struct Value {
        bool isFloat = false;
        int i = 0;
        float f = 0.f;
    };
    const Value* find(std::string_view key) const;
    int getInt(std::string_view key, int def) const;
    float getFloat(std::string_view key, float def) const;

    // A write that leaves the key's type and bits unchanged is not a change, so
    // rewriting the same flag every level start costs no I/O.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);

    // Inserts a value read from durable storage: not marked changed.
    void load(std::string key, Value value);

    // Calls f(key, value) for each key changed since the last clearChanged(), in order
    // of first change.
    template <class F>
    void forEachChanged(F&& f) const {
        for (const Node* n : changed_) f(std::string_view(n->first), static_cast<const Value&>(n->second));
    }
    std::size_t changedCount() const { return changed_.size(); }
    void clearChanged();

    std::size_t size() const { return map_.size(); }
    std::vector<PrefStore::Entry> entries() const;

  private:
    struct Slot : Value {
        bool changed = false;
    };
    // Transparent, so lookups by string_view allocate nothing.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view k) const noexcept { return std::hash<std::string_view>{}(k); }
    };
    using Map = std::unordered_map<std::string, Slot, KeyHash, std::equal_to<>>;
    using Node = Map::value_type;
    void set(std::string_view key, const Value& value);

    // Nodes keep their address through rehashing and keys are never erased, so changed_
    // can point into them.
    Map map_;
    std::vector<Node*> changed_;
};

}  // namespace bp
