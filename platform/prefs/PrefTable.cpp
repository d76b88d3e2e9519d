// Typed key-value table with change tracking, shared by the memory and SQLite stores.
#include "prefs/PrefTable.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace bp {

// The pointer stays valid across later inserts, but a later write to the key changes what it
// points to.
const PrefTable::Value* PrefTable::find(std::string_view key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
}

int PrefTable::getInt(std::string_view key, int def) const {
    const Value* v = find(key);
    return v && !v->isFloat ? v->i : def;
}

float PrefTable::getFloat(std::string_view key, float def) const {
    const Value* v = find(key);
    return v && v->isFloat ? v->f : def;
}

void PrefTable::setInt(std::string_view key, int value) {
    set(key, Value{.isFloat = false, .i = value});
}

void PrefTable::setFloat(std::string_view key, float value) {
    set(key, Value{.isFloat = true, .f = value});
}

void PrefTable::set(std::string_view key, const Value& value) {
    auto it = map_.find(key);
    if (it == map_.end()) {
        // A new key skips the comparison below, so a first write of int 0 still counts as a change
        // even though it equals the empty slot.
        it = map_.emplace(std::string(key), Slot{}).first;
    } else {
        Slot& s = it->second;
        // Bitwise, so NaN counts as unchanged and -0 as a change.
        bool same = s.isFloat == value.isFloat && (value.isFloat ? std::bit_cast<std::uint32_t>(s.f) ==
                                                                       std::bit_cast<std::uint32_t>(value.f)
                                                                 : s.i == value.i);
        if (same) return;
    }
    Slot& s = it->second;
    // Assigns only the Value part, so the slot's changed flag survives for the test below.
    static_cast<Value&>(s) = value;
    // The flag keeps a key in changed_ once: writing 1, 2, then 3 before a commit leaves one
    // entry, read as 3.
    if (!s.changed) {
        s.changed = true;
        changed_.push_back(&*it);
    }
}

// Call before any write: replacing a pending key would reset its flag while its pointer stays
// listed, and the next write would list it twice.
void PrefTable::load(std::string key, Value value) {
    Slot s;
    static_cast<Value&>(s) = value;
    map_.insert_or_assign(std::move(key), s);
}

void PrefTable::clearChanged() {
    // A flag left set would keep later writes to that key out of changed_.
    for (Node* n : changed_) n->second.changed = false;
    changed_.clear();
}

std::vector<PrefStore::Entry> PrefTable::entries() const {
    std::vector<PrefStore::Entry> out;
    out.reserve(map_.size());
    for (const auto& [key, v] : map_)
        out.push_back({key, v.isFloat, v.isFloat ? 0 : v.i, v.isFloat ? v.f : 0.f});
    // Sorted here rather than kept sorted: dumps are rare, reads and writes are not.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    return out;
}

}  // namespace bp
