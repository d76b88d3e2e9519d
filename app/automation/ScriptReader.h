// Reading an automation script (docs/automation.md): the limits, the checks every step
// passes before the run starts, and the UTF-8 repair that messages and dumps go through.
// Independent of the running game, so the fuzz target reads scripts exactly as the game does.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace automation {

// The one-line text of a dump; bytes that are not UTF-8 (a name, a path, a store key)
// become U+FFFD instead of ending the run.
std::string dumpText(const nlohmann::json& dump);

// `s` with every byte sequence that is not UTF-8 replaced by U+FFFD.
std::string validUtf8(std::string_view s);
// validUtf8(text) cut to at most `maxBytes` on a character boundary, "..." marking a cut.
std::string truncateUtf8(std::string_view text, size_t maxBytes);
// A step as it appears in a message: its JSON, cut to kMaxStepInMessage bytes.
std::string describeStep(const nlohmann::json& step);

// Limits of a script (docs/automation.md); a step outside them ends the run with status 3.
inline constexpr size_t kMaxScriptBytes = 4u << 20;
inline constexpr int kMaxScriptDepth = 8;
inline constexpr double kMaxWaitSeconds = 3600;  // "wait" and "realtime"
inline constexpr long kMaxFrames = 1000000;      // "frames": about 4.6 hours at 60 per second
inline constexpr double kMaxDragSeconds = 60;
inline constexpr double kMaxTilt = 10;  // g
inline constexpr size_t kMaxTouches = 10;
inline constexpr size_t kMaxNameLength = 200;  // any string field
inline constexpr size_t kMaxStepInMessage = 160;

struct ScriptRead {
    bool ok = false;
    // 0 when read; 1 for a file that is no script at all (too large, not a JSON array);
    // 3 for a step that is malformed or out of range, or nesting past the limit.
    int status = 1;
    std::string error;  // "script NAME: step 4 {...}: why"
    nlohmann::json steps = nlohmann::json::array();
};

// Parses and checks `text`; `sourceName` labels the messages.
ScriptRead readScript(std::string_view text, const std::string& sourceName);

}  // namespace automation
