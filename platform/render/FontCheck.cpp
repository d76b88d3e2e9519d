// Structural checks on a TrueType file before stb_truetype sees it. stb_truetype trusts
// every offset and count in the file, so a truncated or damaged font reads past its
// buffer or recurses for ever. This walks exactly what the font code will later read
// (the table directory, head, hhea, hmtx, maxp, loca, every glyph outline, the cmap
// subtable stb picks, and the kerning in kern or GPOS) and refuses the file, or only its
// kerning, when any of it falls outside the file.
#include "render/FontCheck.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bp {

namespace {

// A bounded view of a byte range; every read past the end yields `ok = false`.
struct Span {
    // Points into the caller's buffer and owns nothing, so the buffer must outlive the span.
    const unsigned char* p = nullptr;
    size_t n = 0;
    // Compares against n - off instead of adding off + len, which could overflow with huge values
    // from the file.
    bool has(size_t off, size_t len) const { return off <= n && len <= n - off; }
    uint32_t u8(size_t off, bool& ok) const {
        // A failed read returns 0 and clears `ok`; no read sets it back to true. A caller can
        // therefore do several reads and test once, as long as it does so before relying on the
        // values.
        if (!has(off, 1)) return ok = false, 0;
        return p[off];
    }
    uint32_t u16(size_t off, bool& ok) const {
        if (!has(off, 2)) return ok = false, 0;
        return (uint32_t(p[off]) << 8) | p[off + 1];
    }
    // Goes through 16 bits to get the sign: 0xFFFF becomes -1.
    int32_t s16(size_t off, bool& ok) const { return int16_t(uint16_t(u16(off, ok))); }
    uint32_t u32(size_t off, bool& ok) const {
        if (!has(off, 4)) return ok = false, 0;
        return (uint32_t(p[off]) << 24) | (uint32_t(p[off + 1]) << 16) | (uint32_t(p[off + 2]) << 8) |
               p[off + 3];
    }
    // A range that does not fit gives an empty span, on which every later read fails.
    Span sub(size_t off, size_t len) const { return has(off, len) ? Span{p + off, len} : Span{}; }
};

struct Table {
    bool present = false;
    Span span;
};

std::string tag(uint32_t t) {
    // The first character is the highest byte, as in the file: 0x68656164 gives "head".
    char s[5] = {char(t >> 24), char(t >> 16), char(t >> 8), char(t), 0};
    return s;
}

// Bounds the recursion of GlyphWalk::check, and with it the stack a file can make it use.
constexpr int kMaxCompositeDepth = 8;

// A simple glyph: contour ends, instructions, flags and coordinates all inside `g`.
bool simpleGlyphFits(const Span& g, int contours) {
    bool ok = true;
    // Skips the glyph header: the contour count and four box values, two bytes each.
    size_t off = 10;
    uint32_t lastEnd = 0;
    for (int c = 0; c < contours; ++c) {
        uint32_t end = g.u16(off + 2 * size_t(c), ok);
        // The ends must not decrease, because the last one is taken as the highest point index
        // when counting the points.
        if (c > 0 && end < lastEnd) return false;
        lastEnd = end;
    }
    const size_t points = size_t(lastEnd) + 1;
    off += 2 * size_t(contours);
    const uint32_t instructions = g.u16(off, ok);
    // Steps over the instruction length and the instructions, to the first flag byte.
    off += 2 + instructions;
    size_t xBytes = 0, yBytes = 0;
    for (size_t i = 0; i < points && ok;) {
        const uint32_t flags = g.u8(off++, ok);
        size_t repeat = 1;
        // Bit 8 says that the next byte holds how many more points share these flags.
        if (flags & 8) repeat += g.u8(off++, ok);
        // Bytes the x coordinate takes: one if bit 2 is set, none if only bit 16 is, otherwise
        // two. Bits 4 and 32 do the same for y.
        const size_t xb = (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
        const size_t yb = (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
        // stb reads flags for exactly `points` points; a repeat running past them is not read.
        const size_t used = std::min(repeat, points - i);
        xBytes += xb * used;
        yBytes += yb * used;
        i += used;
    }
    // All x coordinates follow the flags, then all y coordinates, so the two totals are enough to
    // check the end.
    return ok && g.has(off, xBytes + yBytes);
}

// Walks glyph outlines depth first, following composites into their components. It refers to the
// caller's spans, and `state` needs one entry per glyph.
struct GlyphWalk {
    const Span& glyf;
    const Span& loca;
    bool longLoca;
    uint32_t numGlyphs;
    uint32_t unitsPerEm;
    std::vector<uint8_t> state;  // 0 unseen, 1 on the path, 2 checked
    std::string why;

    // Entry g of loca is the start of the glyph and entry g + 1 its end. The short form stores
    // half the offset, so a stored 100 means byte 200.
    bool range(uint32_t g, size_t& start, size_t& end) {
        bool ok = true;
        if (longLoca) {
            start = loca.u32(4 * size_t(g), ok);
            end = loca.u32(4 * size_t(g) + 4, ok);
        } else {
            start = 2 * size_t(loca.u16(2 * size_t(g), ok));
            end = 2 * size_t(loca.u16(2 * size_t(g) + 2, ok));
        }
        return ok && start <= end && end <= glyf.n;
    }

    bool check(uint32_t g, int depth) {
        // A component shared by many glyphs is walked only once, which keeps the whole check
        // quick.
        if (state[g] == 2) return true;
        // State 1 means the walk came back to a glyph whose components are still being followed: a
        // loop.
        if (state[g] == 1 || depth > kMaxCompositeDepth)
            return fail(g, "composite glyphs nest in a loop or too deep");
        size_t start = 0, end = 0;
        if (!range(g, start, end)) return fail(g, "outside the glyf table");
        if (start == end) return state[g] = 2, true;  // no outline (a space)
        const Span s = glyf.sub(start, end - start);
        bool ok = true;
        // A negative count marks a composite glyph; zero or more is a simple one.
        const int contours = s.s16(0, ok);
        const int32_t x0 = s.s16(2, ok), y0 = s.s16(4, ok), x1 = s.s16(6, ok), y1 = s.s16(8, ok);
        if (!ok) return fail(g, "shorter than a glyph header");
        // The distance field is baked from this box: an absurd one would ask for gigabytes.
        const int64_t limit = 16 * int64_t(unitsPerEm);
        // With 2048 units per em a box may be up to 32768 units wide or high.
        if (x1 < x0 || y1 < y0 || x1 - x0 > limit || y1 - y0 > limit)
            return fail(g, "bounding box out of range");
        if (contours >= 0) {
            if (contours > 0 && !simpleGlyphFits(s, contours)) return fail(g, "outline runs past its end");
            return state[g] = 2, true;
        }
        // Marked before the components are followed, so that a loop back to this glyph is seen.
        state[g] = 1;
        size_t off = 10;
        for (bool more = true; more;) {
            const uint32_t flags = s.u16(off, ok), component = s.u16(off + 2, ok);
            off += 4;
            if (!ok) return fail(g, "composite runs past its end");
            // stb only places components by x/y offsets (anything else trips its assert).
            if (!(flags & 2)) return fail(g, "composite placed by matching points");
            // Bit 1 means the two offsets are 16-bit values, otherwise single bytes.
            off += (flags & 1) ? 4 : 2;
            // An optional scale follows: one 2-byte value (bit 8), two for x and y (bit 64), or a
            // 2x2 matrix of four (bit 128).
            off += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            if (!s.has(0, off)) return fail(g, "composite runs past its end");
            // Must come before the recursive call, which uses the number as an index into `state`.
            if (component >= numGlyphs) return fail(g, "composite names a glyph that does not exist");
            if (!check(component, depth + 1)) return false;
            // Bit 32 says another component record follows.
            more = (flags & 32) != 0;
        }
        state[g] = 2;
        return true;
    }

    bool fail(uint32_t g, const char* what) {
        // Keeps the first reason, the one from the glyph where the fault lies.
        if (why.empty()) why = "glyph " + std::to_string(g) + ": " + what;
        return false;
    }
};

// The cmap subtable stb_truetype will use: the last Microsoft Unicode or Unicode-platform one.
std::string checkCmap(const Span& cmap, uint32_t numGlyphs) {
    bool ok = true;
    const uint32_t count = cmap.u16(2, ok);
    if (!ok || !cmap.has(4, 8 * size_t(count))) return "cmap: encoding records run past the table";
    size_t chosen = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t rec = 4 + 8 * size_t(i);
        const uint32_t platform = cmap.u16(rec, ok), encoding = cmap.u16(rec + 2, ok);
        // No break here: a later matching record replaces an earlier one.
        if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0)
            chosen = cmap.u32(rec + 4, ok);
    }
    if (chosen == 0) return "cmap: no Unicode subtable";
    if (chosen >= cmap.n) return "cmap: subtable outside the table";
    const Span m = cmap.sub(chosen, cmap.n - chosen);  // offsets inside it are relative to its start
    const uint32_t format = m.u16(0, ok);
    auto glyphOk = [&](uint32_t id) { return id < numGlyphs; };
    switch (format) {
        case 0: {
            const uint32_t bytes = m.u16(2, ok);
            // The header takes 6 bytes and each of up to 256 codes one glyph byte, hence the
            // limits 6 and 262.
            if (!ok || bytes < 6 || bytes > 262 || !m.has(0, bytes)) return "cmap format 0: bad length";
            for (size_t i = 6; i < bytes; ++i)
                if (!glyphOk(m.p[i])) return "cmap: maps to a glyph that does not exist";
            return "";
        }
        case 6: {
            const uint32_t entries = m.u16(8, ok);
            if (!ok || !m.has(10, 2 * size_t(entries))) return "cmap format 6: runs past the table";
            // Glyph numbers start at byte 10, two bytes each.
            for (uint32_t i = 0; i < entries; ++i)
                if (!glyphOk(m.u16(10 + 2 * size_t(i), ok)))
                    return "cmap: maps to a glyph that does not exist";
            return "";
        }
        case 4: {
            const uint32_t segX2 = m.u16(6, ok), range = m.u16(8, ok), selector = m.u16(10, ok),
                           shift = m.u16(12, ok);
            const size_t seg = segX2 / 2;
            if (!ok || segX2 == 0 || segX2 % 2 != 0) return "cmap format 4: bad segment count";
            // stb's binary search trusts these; they must be the ones the segment count gives.
            uint32_t pow = 1, log = 0;
            while (pow * 2 <= seg) pow *= 2, ++log;
            // For 39 segments pow is 32 and log is 5, so the fields must be 64, 5 and 78 - 64 =
            // 14.
            if (range != 2 * pow || selector != log || shift != segX2 - range)
                return "cmap format 4: search fields do not match the segment count";
            // Four parallel arrays of segX2 bytes follow the 14-byte header: end codes, start
            // codes, deltas and range offsets, with two spare bytes after the end codes.
            const size_t ends = 14, starts = ends + segX2 + 2, deltas = starts + segX2,
                         offsets = deltas + segX2;
            if (!m.has(0, offsets + segX2)) return "cmap format 4: segments run past the table";
            size_t mapped = 0;  // overlapping segments could otherwise make this loop endless
            for (size_t i = 0; i < seg; ++i) {
                const uint32_t last = m.u16(ends + 2 * i, ok), first = m.u16(starts + 2 * i, ok);
                const uint32_t delta = m.u16(deltas + 2 * i, ok), rangeOffset = m.u16(offsets + 2 * i, ok);
                if (first > last) continue;  // never matches
                mapped += last - first + 1;
                // The limit is 131072, twice the number of 16-bit codes. It bounds the work of the
                // loop below over all segments together.
                if (mapped > 0x20000) return "cmap format 4: segments overlap";
                // `c` is 32 bits wide, so a segment ending at 0xFFFF still ends the loop.
                for (uint32_t c = first; c <= last; ++c) {
                    uint32_t id;
                    if (rangeOffset == 0) {
                        // The sum wraps at 65536, so a delta can act as a negative number: code
                        // 0x41 with delta 0xFFE3 gives glyph 0x24.
                        id = (c + delta) & 0xFFFF;
                    } else {
                        // The range offset counts from its own place in the offsets array, so the
                        // position depends on `i` as well as on the code.
                        const size_t at = offsets + 2 * i + rangeOffset + 2 * size_t(c - first);
                        if (!m.has(at, 2)) return "cmap format 4: glyph index array runs past the table";
                        id = m.u16(at, ok);
                    }
                    if (!glyphOk(id)) return "cmap: maps to a glyph that does not exist";
                }
            }
            return "";
        }
        case 12:
        case 13: {
            const uint32_t groups = m.u32(12, ok);
            // Limiting the count by the table size first keeps 12 * groups from overflowing where
            // size_t has 32 bits.
            if (!ok || groups > m.n / 12 || !m.has(16, 12 * size_t(groups)))
                return "cmap format 12: runs past the table";
            for (uint32_t i = 0; i < groups; ++i) {
                const size_t g = 16 + 12 * size_t(i);
                const uint32_t first = m.u32(g, ok), last = m.u32(g + 4, ok), glyph = m.u32(g + 8, ok);
                if (first > last) return "cmap format 12: a group ends before it starts";
                // In format 12 the glyphs run on with the codes: 26 codes from glyph 100 reach
                // 125. In format 13 the whole group shares one glyph. The sum is 64 bits wide so
                // that it cannot wrap past the test.
                const uint64_t top = format == 12 ? uint64_t(glyph) + (last - first) : glyph;
                if (top >= numGlyphs) return "cmap: maps to a glyph that does not exist";
            }
            return "";
        }
        default:
            return "cmap: unsupported subtable format " + std::to_string(format);
    }
}

// Every coverage index stb can compute from this table; -1 when the table is bad.
int64_t maxCoverageIndex(const Span& t, size_t at) {
    bool ok = true;
    const uint32_t format = t.u16(at, ok), count = t.u16(at + 2, ok);
    if (!ok) return -1;
    // Format 1 lists glyphs, and the index is the place in the list: five glyphs give 4 as the
    // highest.
    if (format == 1) return t.has(at + 4, 2 * size_t(count)) ? int64_t(count) - 1 : -1;
    // -2 means that no index can come out of this table, unlike -1, which makes the caller refuse
    // it.
    if (format != 2) return -2;  // stb skips it
    if (!t.has(at + 4, 6 * size_t(count))) return -1;
    int64_t top = -2;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t r = at + 4 + 6 * size_t(i);
        const uint32_t first = t.u16(r, ok), last = t.u16(r + 2, ok), index = t.u16(r + 4, ok);
        // Each range continues from its own start index: glyphs 40 to 44 with index 10 reach 14.
        // Every range is looked at, because the highest index need not be in the last one.
        if (last >= first) top = std::max(top, int64_t(index) + (last - first));
    }
    return top;
}

bool classDefFits(const Span& t, size_t at) {
    bool ok = true;
    const uint32_t format = t.u16(at, ok);
    if (!ok) return false;
    // Format 1 holds one 2-byte class per glyph from byte 6; format 2 holds 6-byte ranges from
    // byte 4. `ok` is tested last because the count is read inside the call.
    if (format == 1) return t.has(at + 6, 2 * size_t(t.u16(at + 4, ok))) && ok;
    if (format == 2) return t.has(at + 4, 6 * size_t(t.u16(at + 2, ok))) && ok;
    return true;  // stb returns no class
}

// The pair-adjustment lookups stb_truetype reads for kerning, all inside the table.
bool gposFits(const Span& t) {
    bool ok = true;
    // A table too short for its version also ends here, but with `ok` false, so it is refused.
    if (t.u16(0, ok) != 1 || t.u16(2, ok) != 0) return ok;  // a version stb ignores
    const size_t list = t.u16(8, ok);
    const uint32_t lookups = t.u16(list, ok);
    if (!ok || !t.has(list + 2, 2 * size_t(lookups))) return false;
    for (uint32_t i = 0; i < lookups; ++i) {
        const size_t lookup = list + t.u16(list + 2 + 2 * size_t(i), ok);
        const uint32_t type = t.u16(lookup, ok), subtables = t.u16(lookup + 4, ok);
        if (!ok) return false;
        // Only pair adjustment (type 2) is followed; the insides of other lookups are left
        // unchecked.
        if (type != 2) continue;
        if (!t.has(lookup + 6, 2 * size_t(subtables))) return false;
        for (uint32_t k = 0; k < subtables; ++k) {
            const size_t sub = lookup + t.u16(lookup + 6 + 2 * size_t(k), ok);
            const uint32_t format = t.u16(sub, ok);
            const int64_t top = maxCoverageIndex(t, sub + t.u16(sub + 2, ok));
            if (!ok || top == -1) return false;
            // The subtable covers no glyph, so nothing more of it would be read.
            if (top < 0) continue;
            const uint32_t value1 = t.u16(sub + 4, ok), value2 = t.u16(sub + 6, ok);
            if (!ok) return false;
            // 4 and 0 mean one value, the advance of the first glyph. This fixes the record sizes
            // used below: 4 bytes per pair and 2 per class cell.
            if (value1 != 4 || value2 != 0) continue;
            if (format == 1) {
                const uint32_t sets = t.u16(sub + 8, ok);
                // stb reads the pair-set offset (and its count) before comparing with the set count.
                for (int64_t c = 0; c <= top; ++c) {
                    const size_t set = sub + t.u16(sub + 10 + 2 * size_t(c), ok);
                    const uint32_t pairs = t.u16(set, ok);
                    if (!ok) return false;
                    // The pair list is searched only when the index is below the set count, so
                    // only then must it fit.
                    if (c < sets && !t.has(set + 2, 4 * size_t(pairs))) return false;
                }
            } else if (format == 2) {
                const size_t class1 = sub + t.u16(sub + 8, ok), class2 = sub + t.u16(sub + 10, ok);
                const uint32_t count1 = t.u16(sub + 12, ok), count2 = t.u16(sub + 14, ok);
                if (!ok || !classDefFits(t, class1) || !classDefFits(t, class2)) return false;
                // One 2-byte value for each combination of first and second class. The product
                // starts as size_t, so it is not cut to 32 bits on 64-bit platforms.
                if (!t.has(sub + 16, 2 * size_t(count1) * count2)) return false;
            }
        }
    }
    return true;
}

bool kernFits(const Span& t) {
    bool ok = true;
    const uint32_t tables = t.u16(2, ok);
    if (!ok) return false;
    if (tables < 1) return true;
    const uint32_t coverage = t.u16(8, ok), pairs = t.u16(10, ok);
    if (!ok) return false;
    // Coverage 1 is a horizontal table in format 0, the only kind read for kerning. Its pairs
    // start at byte 18, after the 4-byte table header and 14 bytes of subtable header, and take 6
    // bytes each.
    return coverage != 1 || t.has(18, 6 * size_t(pairs));
}

}  // namespace

// The order matters: each step relies on sizes proved by the ones before it. An early return
// carries the reason in `problem`, and `usable` is set to true only at the very end.
FontCheck checkTrueType(const unsigned char* data, size_t size) {
    FontCheck out;
    const Span file{data, size};
    bool ok = true;
    const uint32_t version = file.u32(0, ok);
    if (!ok) return out.problem = "shorter than a font header", out;
    if (version != 0x00010000 && version != 0x74727565 /* 'true' */)
        return out.problem = "not a TrueType font (no TrueType outlines)", out;
    const uint32_t count = file.u16(4, ok);
    if (!ok || !file.has(12, 16 * size_t(count)))
        return out.problem = "table directory runs past the end", out;

    static constexpr std::array<const char*, 9> kNames = {"cmap", "head", "hhea", "hmtx", "maxp",
                                                          "loca", "glyf", "kern", "GPOS"};
    std::array<Table, kNames.size()> tables{};
    for (uint32_t i = 0; i < count; ++i) {
        const size_t rec = 12 + 16 * size_t(i);
        const uint32_t t = file.u32(rec, ok), offset = file.u32(rec + 8, ok), length = file.u32(rec + 12, ok);
        // Any table past the end means the file was cut short, even one never read.
        if (!file.has(offset, length))
            return out.problem = "table " + tag(t) + " runs past the end of the file (truncated?)", out;
        for (size_t k = 0; k < kNames.size(); ++k) {
            // stb takes the first table of a name.
            if (tag(t) != kNames[k] || tables[k].present) continue;
            tables[k] = {true, file.sub(offset, length)};
        }
    }
    // The first seven names are required. The last two, kern and GPOS, are optional, so the order
    // of kNames matters here and in the index numbers below.
    for (size_t k = 0; k < 7; ++k)
        if (!tables[k].present) return out.problem = std::string("no ") + kNames[k] + " table", out;
    const Span &cmap = tables[0].span, &head = tables[1].span, &hhea = tables[2].span, &hmtx = tables[3].span,
               &maxp = tables[4].span, &loca = tables[5].span, &glyf = tables[6].span;

    if (!head.has(0, 54)) return out.problem = "head table too short", out;
    // These reads cannot fail, since the 54 bytes were checked just above.
    const uint32_t unitsPerEm = head.u16(18, ok), locFormat = head.u16(50, ok);
    if (unitsPerEm < 16 || unitsPerEm > 16384) return out.problem = "units per em out of range", out;
    if (locFormat > 1) return out.problem = "unknown glyph location format", out;
    const uint32_t numGlyphs = maxp.u16(4, ok);
    if (!ok || numGlyphs == 0) return out.problem = "maxp table too short or no glyphs", out;
    const uint32_t longMetrics = hhea.u16(34, ok);
    if (!ok || longMetrics == 0 || longMetrics > numGlyphs) return out.problem = "hhea table bad", out;
    // The first longMetrics glyphs have 4-byte records and the rest only a 2-byte bearing: 100
    // glyphs with 90 records need 360 + 20 = 380 bytes.
    if (!hmtx.has(0, 4 * size_t(longMetrics) + 2 * size_t(numGlyphs - longMetrics)))
        return out.problem = "hmtx table too short for the glyph count", out;
    // One entry more than there are glyphs, as the end of the last one is stored too: 100 glyphs
    // need 202 bytes in the short form.
    if (!loca.has(0, (size_t(numGlyphs) + 1) * (locFormat ? 4 : 2)))
        return out.problem = "loca table too short for the glyph count", out;

    GlyphWalk walk{glyf, loca, locFormat == 1, numGlyphs, unitsPerEm, std::vector<uint8_t>(numGlyphs, 0), {}};
    for (uint32_t g = 0; g < numGlyphs; ++g)
        if (!walk.check(g, 0)) return out.problem = walk.why, out;
    if (std::string why = checkCmap(cmap, numGlyphs); !why.empty()) return out.problem = why, out;

    out.usable = true;
    // Damaged kerning does not refuse the font; the caller switches kerning off instead. An absent
    // table counts as usable.
    out.kerningUsable =
        (!tables[8].present || gposFits(tables[8].span)) && (!tables[7].present || kernFits(tables[7].span));
    return out;
}

}  // namespace bp
