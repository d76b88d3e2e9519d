// Key names for automation scripts and logs.
#include "input/Key.h"

#include <array>
#include <cctype>

namespace bp {

namespace {

// Translates between keys and text through one table indexed by the enum's number, so the names
// must stay in exactly the order of Key. keyName() indexes it directly, while keyFromName() scans
// it and ignores case. A name left out would not stop compilation: later names would shift and the
// last entry would be empty.
constexpr std::array<std::string_view, kKeyCount> kNames = {
    "Unknown",   "Up",   "Down",      "Left",       "Right",    "Space",     "Enter",   "Escape",
    "Backspace", "Tab",  "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
    "A",         "B",    "C",         "D",          "E",        "F",         "G",       "H",
    "I",         "J",    "K",         "L",          "M",        "N",         "O",       "P",
    "Q",         "R",    "S",         "T",          "U",        "V",         "W",       "X",
    "Y",         "Z",    "Num0",      "Num1",       "Num2",     "Num3",      "Num4",    "Num5",
    "Num6",      "Num7", "Num8",      "Num9",       "F1",       "F2",        "F3",      "F4",
    "F5",        "F6",   "F7",        "F8",         "F9",       "F10",       "F11",     "F12"};

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because std::tolower is undefined for negative char values.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string_view keyName(Key key) {
    auto i = static_cast<size_t>(key);
    return i < kNames.size() ? kNames[i] : kNames[0];
}

Key keyFromName(std::string_view name) {
    // Starts past "Unknown", since that text ends at the same result below.
    for (size_t i = 1; i < kNames.size(); ++i)
        if (equalsIgnoreCase(kNames[i], name)) return static_cast<Key>(i);
    return Key::Unknown;
}

}  // namespace bp
