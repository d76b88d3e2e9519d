// libFuzzer target for the level file reader. Besides "never crash, never throw", it
// checks two properties on every input: a rejected file always carries an error
// message, and an accepted one writes back to text that reads back equal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "game/levels/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    levels::LevelParseResult r = levels::parseLevel(text, "fuzz.json");
    if (!r) {
        if (r.error.message.empty() || r.error.text().find("fuzz.json") != 0) {
            std::fprintf(stderr, "rejected without a proper error: %s\n", r.error.text().c_str());
            std::abort();
        }
        return 0;
    }
    std::string written = levels::writeLevel(*r.level);
    levels::LevelParseResult again = levels::parseLevel(written, "rewritten.json");
    if (!again) {
        std::fprintf(stderr, "writer output rejected: %s\n%s\n", again.error.text().c_str(), written.c_str());
        std::abort();
    }
    if (!(*again.level == *r.level)) {
        std::fprintf(stderr, "round trip changed the level:\n%s\n", written.c_str());
        std::abort();
    }
    return 0;
}
