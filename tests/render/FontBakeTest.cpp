// The font's distance fields are made on several threads at load and placed in the
// atlas afterwards: whatever the thread count, the atlas and every glyph's box must be
// what one thread makes, and a glyph baked later must land in the same place.
#include <string>

#include <gtest/gtest.h>

#include "render/Font.h"

namespace bp {
namespace {

void expectSameGlyph(const Font& a, const Font& b, uint32_t cp) {
    const Font::Glyph& x = a.glyph(cp);
    const Font::Glyph& y = b.glyph(cp);
    EXPECT_EQ(x.blank, y.blank) << "U+" << std::hex << cp;
    EXPECT_EQ(x.uv, y.uv) << "U+" << std::hex << cp;
    EXPECT_EQ(x.offset, y.offset) << "U+" << std::hex << cp;
    EXPECT_EQ(x.extent, y.extent) << "U+" << std::hex << cp;
}

TEST(FontBake, TheAtlasIsTheSameForAnyThreadCount) {
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
        SCOPED_TRACE(face);
        const std::string path = std::string(BP_FONT_DIR) + "/" + face;
        auto one = Font::load(path, 1);
        ASSERT_NE(one, nullptr);
        for (int threads : {2, 7, 0}) {
            SCOPED_TRACE(threads);
            auto many = Font::load(path, threads);
            ASSERT_NE(many, nullptr);
            EXPECT_TRUE(many->atlas()->pixels() == one->atlas()->pixels());
            for (uint32_t cp = 32; cp < 127; ++cp) expectSameGlyph(*one, *many, cp);
        }
        // Baked after load, one at a time: packed after the ASCII set alike.
        auto later = Font::load(path, 8);
        for (uint32_t cp : {0xE9u, 0x00C5u, 0x20ACu}) expectSameGlyph(*one, *later, cp);
        EXPECT_TRUE(later->atlas()->pixels() == one->atlas()->pixels());
    }
}

}  // namespace
}  // namespace bp
