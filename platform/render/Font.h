// TrueType fonts for the interface (stb_truetype), drawn from one signed-distance-field
// glyph atlas per font, so any size, outline and shadow come from the same atlas.
// Sizes are in pixels: `size` is the em height (what a UI calls the font size); a line
// is lineHeight(size) tall. Glyphs are rasterised on first use (printable ASCII at load).
//
//   const FontPtr& f = Font::builtin(FontFace::Bold);
//   Vec2 wh = measureText(*f, 36.f, "Level 12");
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "render/Bitmap.h"

namespace bp {

enum class FontFace { Regular, Bold, Condensed, CondensedBold };

class Font {
  public:
    // Null (and an error in the log naming the file) when it cannot be read or parsed,
    // or its tables are damaged (checked before the font library reads them). The
    // printable ASCII glyphs are baked here, on up to `bakeThreads` threads (0: as many
    // as help); the atlas comes out the same for any count.
    static std::shared_ptr<Font> load(const std::string& path, int bakeThreads = 0);
    // The first of `paths` that loads (a warning names a stand-in); null, with an error,
    // when none does: text is then not drawn.
    static std::shared_ptr<Font> loadFirst(const std::vector<std::string>& paths);
    // DejaVu Sans from fonts-dejavu-core; loaded once per process, main thread only.
    // A damaged face is replaced by another bundled one; null only when none loads (logged).
    static const std::shared_ptr<Font>& builtin(FontFace face = FontFace::Regular);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }
    float ascent(float size) const;      // pixels above the baseline
    float descent(float size) const;     // pixels below the baseline (positive)
    float lineHeight(float size) const;  // baseline to baseline
    // Advance of one code point at `size`, kerning to `next` included (0: none).
    float advance(uint32_t codepoint, uint32_t next, float size) const;

    // Width of the widest line and height of all lines (lines * lineHeight, the last line
    // ascent + descent). '\n' breaks lines; with wrapWidth > 0 lines also break at spaces.
    Vec2 measure(float size, std::string_view utf8, float wrapWidth = 0.f) const;

    // ---- for renderers
    struct Glyph {
        Vec4 uv{0.f};       // atlas rectangle (u0, v0, u1, v1), v0 = top
        Vec2 offset{0.f};   // bottom-left of the quad from the pen, in atlas pixels at bakeSize, y up
        Vec2 extent{0.f};   // quad size in atlas pixels at bakeSize
        bool blank = true;  // nothing to draw (space)
    };
    const Glyph& glyph(uint32_t codepoint) const;
    // Alpha carries the distance field: 0.5 on the outline, 1 / kSdfSpread px per step inside.
    const std::shared_ptr<Bitmap>& atlas() const { return atlas_; }
    float bakeSize() const { return bakeSize_; }
    // Distance-field spread in atlas pixels (how far an outline or soft edge can reach).
    float sdfSpread() const { return spread_; }

    // Splits text into lines (UTF-8 decoded), breaking at '\n' and, with wrapWidth > 0,
    // at spaces. Shared by measuring and drawing so both agree.
    struct Line {
        std::vector<uint32_t> codepoints;
        float width = 0.f;
    };
    std::vector<Line> layoutLines(float size, std::string_view utf8, float wrapWidth = 0.f) const;

  private:
    Font();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string name_;
    std::shared_ptr<Bitmap> atlas_;
    float bakeSize_ = 48.f;
    float spread_ = 8.f;
    mutable std::unordered_map<uint32_t, Glyph> glyphs_;
    mutable int packX_ = 0, packY_ = 0, packRowH_ = 0;
    struct Raster;
    Raster rasterise(uint32_t cp) const;
    Glyph place(uint32_t cp, const Raster& r) const;
    Glyph bake(uint32_t cp) const;
    void bakeAll(const std::vector<uint32_t>& cps, int threads) const;
};

using FontPtr = std::shared_ptr<Font>;

// The size of `text` at `size` pixels: width of the widest line, height of all lines.
Vec2 measureText(const Font& font, float size, std::string_view text, float wrapWidth = 0.f);

// UTF-8 to code points; malformed bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view s);

}  // namespace bp
