// Keyboard keys the engine reports, independent of the window library's codes,
// plus their names as automation scripts write them ("Up", "Space", "F11", "A").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace bp {

enum class Key : uint8_t {
    Unknown,
    Up,
    Down,
    Left,
    Right,
    Space,
    Enter,
    Escape,
    Backspace,
    Tab,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    LeftAlt,
    RightAlt,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};

constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

// "Up", "Space", "A", "Num1", "F11"; "Unknown" for Key::Unknown.
std::string_view keyName(Key key);
// Case-insensitive inverse of keyName; Key::Unknown when no key has that name.
Key keyFromName(std::string_view name);

}  // namespace bp
