// Finding a named object anywhere below another.
#pragma once

#include <string_view>

namespace bp {
class GameObject;
}

namespace Tarvo::Extensions {

// Looks through every direct child first (index order, exact name), then searches each
// child's own tree in the same way, depth first; null when nothing matches.
bp::GameObject* FindChildRecursive(const bp::GameObject& root, std::string_view name);

}  // namespace Tarvo::Extensions
