/*
 * Searches an object's descendants by name; the root itself is not compared, and a direct child
 * wins over a deeper match under an earlier sibling.
 */
#include "game/frontend/MyExtensions.h"

#include "core/GameObject.h"

namespace Tarvo::Extensions {

bp::GameObject* FindChildRecursive(const bp::GameObject& root, std::string_view name) {
    for (const auto& child : root.children())
        if (child->name == name) return child.get();
    for (const auto& child : root.children())
        if (bp::GameObject* found = FindChildRecursive(*child, name)) return found;
    return nullptr;
}

}  // namespace Tarvo::Extensions
