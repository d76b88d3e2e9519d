// Checks a TrueType file's structure before the font library reads it: the library
// trusts every offset in the file, so a truncated or damaged font would crash it.
#pragma once

#include <cstddef>
#include <string>

namespace bp {

struct FontCheck {
    bool usable = false;         // outlines, metrics and character map all inside the file
    bool kerningUsable = false;  // kern / GPOS pair tables too (else draw without kerning)
    std::string problem;         // why not usable
};

FontCheck checkTrueType(const unsigned char* data, size_t size);

}  // namespace bp
