// stb_truetype fonts baked into a signed-distance-field atlas on demand.
#include "render/Font.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

#include <stb_truetype.h>

#include "core/Log.h"
#include "render/FontCheck.h"

#ifndef BP_FONT_DIR
#define BP_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace bp {

namespace {
// Side of the square atlas in texels, used by the packer and to turn texel positions into 0 to 1
// texture coordinates. The atlas never grows: once it is full, glyphs that do not fit are kept as
// blank.
constexpr int kAtlasSize = 1024;
constexpr int kPad = 1;  // empty texels between glyph cells
}  // namespace

// The stb_truetype state, kept out of the header. stbtt_fontinfo points into `data`, so the bytes
// must stay put and unchanged for as long as `info` is used.
struct Font::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float ascent = 0, descent = 0, lineGap = 0;  // font units
    float unitsPerEm = 2048;
    // Pixels per font unit: at 2048 units per em, size 48 gives 0.0234, so an advance of 1024
    // units becomes 24 pixels.
    float emScale(float size) const { return size / unitsPerEm; }
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
Font::~Font() = default;

std::shared_ptr<Font> Font::load(const std::string& path, int bakeThreads) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError("font %s: cannot open the file", path.c_str());
        return nullptr;
    }
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<Font> f(new Font());
    f->impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    auto& d = f->impl_->data;
    // stb_truetype trusts every offset in the file: a damaged font is refused here, before
    // it can read past the buffer.
    const FontCheck check = checkTrueType(d.data(), d.size());
    if (!check.usable) {
        logError("font %s: damaged or not a TrueType font (%s)", path.c_str(), check.problem.c_str());
        return nullptr;
    }
    int offset = stbtt_GetFontOffsetForIndex(d.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->impl_->info, d.data(), offset)) {
        logError("font %s: not a TrueType font (header unreadable)", path.c_str());
        return nullptr;
    }
    if (!check.kerningUsable) {
        logWarn("font %s: kerning tables damaged; text is drawn without kerning", path.c_str());
        // stb reads a zero offset as "no such table", so its kerning lookup then returns 0 without
        // touching the damaged data.
        f->impl_->info.kern = 0;
        f->impl_->info.gpos = 0;
    }
    int a, de, g;
    stbtt_GetFontVMetrics(&f->impl_->info, &a, &de, &g);
    // stb gives descent as a negative number. It is stored positive, so heights are plain sums.
    f->impl_->ascent = float(a), f->impl_->descent = float(-de), f->impl_->lineGap = float(g);
    // Units per em from the scale stb computes for a 1-pixel em.
    f->impl_->unitsPerEm = 1.f / stbtt_ScaleForMappingEmToPixels(&f->impl_->info, 1.f);
    auto slash = path.find_last_of('/');
    f->name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    // White with zero alpha: placing a glyph writes only the alpha channel, and zero there means
    // far outside any outline. The atlas must exist before bakeAll runs.
    f->atlas_ = std::make_shared<Bitmap>(kAtlasSize, kAtlasSize, Color(1.f, 1.f, 1.f, 0.f));
    std::vector<uint32_t> ascii;
    for (uint32_t cp = 32; cp < 127; ++cp) ascii.push_back(cp);
    f->bakeAll(ascii, bakeThreads);
    return f;
}

std::shared_ptr<Font> Font::loadFirst(const std::vector<std::string>& paths) {
    for (size_t i = 0; i < paths.size(); ++i) {
        if (auto f = load(paths[i])) {
            if (i > 0) logWarn("font %s: used in place of %s", paths[i].c_str(), paths[0].c_str());
            return f;
        }
    }
    if (!paths.empty())
        logError("font %s: no usable face to stand in for it; text is not drawn", paths[0].c_str());
    return nullptr;
}

const std::shared_ptr<Font>& Font::builtin(FontFace face) {
    static std::shared_ptr<Font> fonts[4];
    // Set before loading, so a face that fails is not read and logged again at each call.
    static bool tried[4] = {false, false, false, false};
    static const char* files[4] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed.ttf",
                                   "DejaVuSansCondensed-Bold.ttf"};
    // A damaged face falls back to its nearest sibling, then to the others.
    static const int order[4][4] = {{0, 2, 1, 3}, {1, 3, 0, 2}, {2, 0, 3, 1}, {3, 1, 2, 0}};
    int i = int(face);
    if (!tried[i]) {
        tried[i] = true;
        std::vector<std::string> paths;
        // Each row of `order` starts with the face asked for. Bold reads row 1 and tries files 1,
        // 3, 0, 2: bold, condensed bold, regular, condensed.
        for (int k : order[i]) paths.push_back(std::string(BP_FONT_DIR) + "/" + files[k]);
        fonts[i] = loadFirst(paths);
    }
    return fonts[i];
}

float Font::ascent(float size) const {
    return impl_->ascent * impl_->emScale(size);
}
float Font::descent(float size) const {
    return impl_->descent * impl_->emScale(size);
}
float Font::lineHeight(float size) const {
    return (impl_->ascent + impl_->descent + impl_->lineGap) * impl_->emScale(size);
}

float Font::advance(uint32_t cp, uint32_t next, float size) const {
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&impl_->info, int(cp), &adv, &lsb);
    float a = float(adv);
    // Kerning is in font units like the advance, so it is added before the scaling.
    if (next) a += float(stbtt_GetCodepointKernAdvance(&impl_->info, int(cp), int(next)));
    return a * impl_->emScale(size);
}

// One glyph's distance field as stb makes it; reads the font only, so several can be
// made at once on different threads.
struct Font::Raster {
    unsigned char* sdf = nullptr;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    Raster() = default;
    // The source gives up its pointer, so the buffer is freed once.
    Raster(Raster&& o) noexcept : sdf(o.sdf), w(o.w), h(o.h), xoff(o.xoff), yoff(o.yoff) { o.sdf = nullptr; }
    Raster& operator=(Raster&& o) noexcept {
        // The swap hands any old buffer to `o`, whose destructor frees it.
        std::swap(sdf, o.sdf);
        w = o.w, h = o.h, xoff = o.xoff, yoff = o.yoff;
        return *this;
    }
    ~Raster() {
        if (sdf) stbtt_FreeSDF(sdf, nullptr);
    }
};

// Touches neither the atlas nor the glyph cache, which is what lets bakeAll call it from several
// threads.
Font::Raster Font::rasterise(uint32_t cp) const {
    Raster r;
    float scale = impl_->emScale(bakeSize_);
    const int padding = int(spread_);
    // With a spread of 8 the scale is 16 per pixel: 128 on the outline, 64 at 4 pixels outside, 0
    // at 8 pixels outside. The padding is the same 8 pixels, so the field can fade out fully
    // within its cell.
    const float onEdge = 128.f, distScale = onEdge / spread_;
    r.sdf = stbtt_GetCodepointSDF(&impl_->info, scale, int(cp), padding, uint8_t(onEdge), distScale, &r.w,
                                  &r.h, &r.xoff, &r.yoff);
    return r;
}

Font::Glyph Font::bake(uint32_t cp) const {
    if (!stbtt_FindGlyphIndex(&impl_->info, int(cp))) {
        if (cp != 0xFFFD && cp != '?')
            return glyph(stbtt_FindGlyphIndex(&impl_->info, 0xFFFD) ? 0xFFFD : '?');
    }
    return place(cp, rasterise(cp));
}

Font::Glyph Font::place(uint32_t cp, const Raster& r) const {
    Glyph g;
    const int w = r.w, h = r.h;
    if (!r.sdf || w <= 0 || h <= 0) return g;  // blank (space)
    // Glyphs fill rows from left to right. At packX_ 980 a glyph 60 wide needs 1041 texels, more
    // than 1024, so a new row starts below the tallest glyph of this one.
    if (packX_ + w + kPad > kAtlasSize) {
        packX_ = 0;
        packY_ += packRowH_ + kPad;
        packRowH_ = 0;
    }
    if (packY_ + h + kPad > kAtlasSize) {
        logWarn("font %s: glyph atlas full, U+%04X not drawn", name_.c_str(), unsigned(cp));
        // The blank glyph is cached by the callers, so the warning comes once per code point and
        // text keeps drawing without it.
        return g;
    }
    int x0 = packX_ + kPad, y0 = packY_ + kPad;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) atlas_->at(x0 + x, y0 + y)[3] = r.sdf[y * w + x];
    atlas_->touch();
    packX_ += w + kPad;
    packRowH_ = std::max(packRowH_, h);
    const float as = float(kAtlasSize);
    g.uv = Vec4(float(x0) / as, float(y0) / as, float(x0 + w) / as, float(y0 + h) / as);
    // stb gives the top-left relative to the pen with y down; we keep bottom-left, y up.
    g.offset = Vec2(float(r.xoff), -float(r.yoff + h));
    // For example yoff -40 and h 50 give an offset of -10: the quad starts 10 pixels below the
    // baseline and reaches 40 above it.
    g.extent = Vec2(float(w), float(h));
    g.blank = false;
    return g;
}

void Font::bakeAll(const std::vector<uint32_t>& cps, int threads) const {
    // The distance fields are made side by side (stb's field is slow: milliseconds a
    // glyph) and placed in the atlas in the order given, so the atlas is the same as
    // one glyph at a time would make it.
    std::vector<uint32_t> unbaked;
    // Drops code points already cached, repeated in the list, or lacking in the font; the last
    // kind is left to glyph() further down.
    for (uint32_t cp : cps)
        if (!glyphs_.count(cp) && stbtt_FindGlyphIndex(&impl_->info, int(cp)) &&
            std::find(unbaked.begin(), unbaked.end(), cp) == unbaked.end())
            unbaked.push_back(cp);
    std::vector<Raster> made(unbaked.size());
    // hardware_concurrency() may return 0 when it does not know, hence the lower bound of 1.
    if (threads <= 0) threads = int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
    // An empty list gives 0 threads and takes the plain loop, which then does nothing.
    threads = std::min(threads, int(unbaked.size()));
    if (threads > 1) {
        std::atomic<size_t> next{0};
        auto work = [&] {
            // The atomic counter hands out each index once, and each thread writes only its own
            // elements of `made`, so no lock is needed.
            for (size_t i = next++; i < unbaked.size(); i = next++) made[i] = rasterise(unbaked[i]);
        };
        std::vector<std::thread> pool;
        // Starts at 1 because the calling thread works too.
        for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        // All fields must be finished before placing starts, since the packer state and the cache
        // have no lock.
        for (auto& t : pool) t.join();
    } else {
        for (size_t i = 0; i < unbaked.size(); ++i) made[i] = rasterise(unbaked[i]);
    }
    for (uint32_t cp : cps) {
        if (glyphs_.count(cp)) continue;
        auto at = std::find(unbaked.begin(), unbaked.end(), cp);
        if (at == unbaked.end()) {
            glyph(cp);  // no such glyph in the font: the stand-in, one at a time
            continue;
        }
        glyphs_.emplace(cp, place(cp, made[size_t(at - unbaked.begin())]));
    }
}

const Font::Glyph& Font::glyph(uint32_t cp) const {
    auto it = glyphs_.find(cp);
    if (it != glyphs_.end()) return it->second;
    Glyph g = bake(cp);
    return glyphs_.emplace(cp, g).first->second;
}

std::vector<uint32_t> decodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The leading bits give the length: 0 is one byte, 110 two, 1110 three, 11110 four.
        // Anything else, such as a stray continuation byte, gives 0.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + size_t(len) > s.size()) {
            out.push_back(0xFFFD);
            // Skips a single byte, so decoding picks up again at the next valid lead byte.
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc >> 6) != 2) ok = false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 =
            // 0xE9.
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += size_t(len);
    }
    return out;
}

std::vector<Font::Line> Font::layoutLines(float size, std::string_view utf8, float wrapWidth) const {
    // Starts with one line, so empty text still has a line and a height.
    std::vector<Line> lines(1);
    std::vector<uint32_t> cps = decodeUtf8(utf8);
    auto widthOf = [&](const std::vector<uint32_t>& v) {
        float w = 0;
        for (size_t i = 0; i < v.size(); ++i) w += advance(v[i], i + 1 < v.size() ? v[i + 1] : 0, size);
        return w;
    };
    size_t i = 0;
    while (i <= cps.size()) {
        // Next word (up to a space or newline) with the separator that ends it.
        size_t j = i;
        while (j < cps.size() && cps[j] != ' ' && cps[j] != '\n') ++j;
        std::vector<uint32_t> word(cps.begin() + long(i), cps.begin() + long(j));
        Line& cur = lines.back();
        // A word is moved only off a line that already holds something, so one wider than
        // wrapWidth stays whole and overflows.
        if (wrapWidth > 0 && !cur.codepoints.empty() && !word.empty()) {
            std::vector<uint32_t> trial = cur.codepoints;
            trial.insert(trial.end(), word.begin(), word.end());
            if (widthOf(trial) > wrapWidth) {
                // Drop the trailing space of the full line before starting the next.
                while (!cur.codepoints.empty() && cur.codepoints.back() == ' ') cur.codepoints.pop_back();
                // May reallocate `lines` and leave `cur` dangling, which is why the last line is
                // fetched again below.
                lines.emplace_back();
            }
        }
        Line& line = lines.back();
        line.codepoints.insert(line.codepoints.end(), word.begin(), word.end());
        if (j >= cps.size()) break;
        if (cps[j] == '\n')
            lines.emplace_back();
        else
            line.codepoints.push_back(' ');
        i = j + 1;
    }
    for (auto& l : lines) l.width = widthOf(l.codepoints);
    return lines;
}

Vec2 Font::measure(float size, std::string_view utf8, float wrapWidth) const {
    auto lines = layoutLines(size, utf8, wrapWidth);
    float w = 0;
    for (auto& l : lines) w = std::max(w, l.width);
    // The line gap counts between lines but not after the last one. There is at least one line, so
    // the subtraction cannot wrap.
    float h = float(lines.size() - 1) * lineHeight(size) + ascent(size) + descent(size);
    return {w, h};
}

Vec2 measureText(const Font& font, float size, std::string_view text, float wrapWidth) {
    return font.measure(size, text, wrapWidth);
}

}  // namespace bp
