// Reading and writing level files. Every file input is checked here, where it enters:
// a bad file yields one error naming the file and the field (JSON-pointer style, e.g.
// "obstacles/3/shape") and never throws or crashes. Writing gives the canonical text
// that levelgen commits, so parse(write(level)) == level.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/levels/LevelData.h"

namespace levels {

struct LevelError {
    std::string file;     // as given by the caller, usually the path
    std::string field;    // "obstacles/3/size/1"; empty for whole-file problems
    std::string message;  // what is wrong, with the expected form
    // "level_007.json: obstacles/3/shape: unknown shape "pyramid" (expected ...)"
    std::string text() const;
};

struct LevelParseResult {
    std::optional<LevelData> level;
    LevelError error;  // meaningful only when level is empty
    explicit operator bool() const { return level.has_value(); }
};

// Largest file accepted; real levels are a few tens of kilobytes.
inline constexpr size_t kMaxLevelFileBytes = 4u << 20;
// Deepest nesting of arrays and objects accepted before parsing starts.
inline constexpr int kMaxJsonDepth = 16;
// Upper bounds on list lengths, so a hostile file cannot make a huge scene.
inline constexpr size_t kMaxObstacles = 4000;
inline constexpr size_t kMaxDecorations = 4000;
inline constexpr size_t kMaxWaypoints = 4000;
inline constexpr size_t kMaxTriggers = 16;

// Parses and validates the text of a level file; `fileName` only labels errors.
LevelParseResult parseLevel(std::string_view text, std::string_view fileName);
// Reads the file at `path` and parses it; a missing or unreadable file is an error too.
LevelParseResult readLevelFile(const std::string& path);

// The canonical JSON text (two-space indent, fields in schema order, numbers rounded
// to 0.1 mm), ending in a newline.
std::string writeLevel(const LevelData& level);
// Writes `writeLevel(level)` to `path`; returns false when the file cannot be written.
bool writeLevelFile(const LevelData& level, const std::string& path);

}  // namespace levels
