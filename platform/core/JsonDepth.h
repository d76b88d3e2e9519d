// A cheap pre-parse check of how deeply a JSON text nests, so a hostile file is refused
// before the parser builds a tree that later recursive walks (dumps, destruction) could
// not handle. Brackets inside strings do not count.
#pragma once

#include <string_view>

namespace bp {

inline bool jsonNestingExceeds(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

}  // namespace bp
