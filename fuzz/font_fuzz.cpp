// libFuzzer target for the font check: whatever checkTrueType accepts, stb_truetype must
// read without leaving the buffer (ASan watches), for the calls the game's font code
// makes: metrics, glyph lookup, kerning and the distance-field glyphs it bakes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_assert(x)         \
    do {                        \
        if (!(x)) std::abort(); \
    } while (0)
#include <stb_truetype.h>

#include "render/FontCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bp::FontCheck check = bp::checkTrueType(data, size);
    if (!check.usable) return 0;
    // stb wants its own copy to point into; exactly `size` bytes so ASan sees any overrun.
    std::vector<unsigned char> copy(data, data + size);
    stbtt_fontinfo info{};
    const int offset = stbtt_GetFontOffsetForIndex(copy.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, copy.data(), offset)) return 0;
    if (!check.kerningUsable) info.kern = info.gpos = 0;
    int a, d, g;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, 48.f);
    static const int probes[] = {' ', 'A', 'V', 'a', 'g', '0', '?', 0xE9, 0x20AC, 0xFFFD, 0x1F68C};
    for (int cp : probes) {
        int adv, lsb;
        stbtt_GetCodepointHMetrics(&info, cp, &adv, &lsb);
        for (int next : probes) (void)stbtt_GetCodepointKernAdvance(&info, cp, next);
        if (!stbtt_FindGlyphIndex(&info, cp)) continue;
        int w = 0, h = 0, xo = 0, yo = 0;
        unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, cp, 8, 128, 16.f, &w, &h, &xo, &yo);
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
    }
    return 0;
}
