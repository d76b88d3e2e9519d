// The engine's persistent key-value store: int and float values under case-sensitive
// string keys. Reads and writes are main-thread only and never fail; durability comes
// from commitFrame(), which the frame loop calls once at the end of every frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bp {

class PrefStore {
  public:
    virtual ~PrefStore() = default;

    // An absent key, or a key holding the other type, reads as def.
    virtual int getInt(std::string_view key, int def) const = 0;
    virtual float getFloat(std::string_view key, float def) const = 0;
    virtual bool hasKey(std::string_view key) const = 0;

    // Visible to reads at once. A key holds one type; writing the other type retypes it.
    // There is no delete: the game never removes a key.
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setFloat(std::string_view key, float value) = 0;

    // Makes every write since the previous commit durable, all or nothing. A frame
    // without writes costs nothing.
    virtual void commitFrame() = 0;

    struct Entry {
        std::string key;
        bool isFloat;
        int i;    // the value when !isFloat, else 0
        float f;  // the value when isFloat, else 0
    };
    // Every key, sorted by key (byte order), for state dumps.
    virtual std::vector<Entry> entries() const = 0;
};

}  // namespace bp
