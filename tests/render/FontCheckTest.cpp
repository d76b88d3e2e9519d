// Damaged fonts: the checks run before stb_truetype reads a file (which trusts every
// offset in it), so a truncated or edited copy of a bundled face is refused with a log
// line, a bad kerning table only costs the kerning, and a refused face is replaced.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/Log.h"
#include "render/Font.h"
#include "render/FontCheck.h"

namespace bp {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Every damaged copy below starts from this face and is edited in memory, so the bundled file
// itself is never written.
const std::string kRegular = std::string(BP_FONT_DIR) + "/DejaVuSans.ttf";

Bytes readFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator. A file that cannot be opened gives an
    // empty vector, not an exception.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// TrueType numbers are big-endian: bytes 01 02 read as 0x0102, or 258. Nothing is bounds-checked,
// so at + 1 must lie inside b. The 32-bit result lets u32 shift the high half up without losing
// bits.
uint32_t u16(const Bytes& b, size_t at) {
    return (uint32_t(b[at]) << 8) | b[at + 1];
}
uint32_t u32(const Bytes& b, size_t at) {
    return (u16(b, at) << 16) | u16(b, at + 2);
}
// Only the low 16 bits of v are kept.
void put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void put32(Bytes& b, size_t at, uint32_t v) {
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xFFFF);
}

// Where a table's directory record is, and the table itself.
struct Where {
    // Edits through record change what the directory says about a table; edits through offset,
    // counted from the start of the file, change the table's own bytes.
    size_t record = 0, offset = 0, length = 0;
};
Where table(const Bytes& b, const char* tag) {
    // The table count is at byte 4 and the 16-byte records start at byte 12, so record 2 is at 44.
    // Each holds its tag first, the table's offset at +8 and its length at +12.
    for (uint32_t i = 0; i < u16(b, 4); ++i) {
        size_t rec = 12 + 16 * size_t(i);
        if (std::string(reinterpret_cast<const char*>(&b[rec]), 4) == tag)
            return {rec, u32(b, rec + 8), u32(b, rec + 12)};
    }
    // The ASSERT macros need a void function, so this marks the test failed and the caller carries
    // on with an all-zero Where.
    ADD_FAILURE() << "no " << tag;
    return {};
}

// Byte offset of glyph g's outline in the file.
size_t glyphAt(const Bytes& b, uint32_t g, size_t* length = nullptr) {
    // A 1 here means 4-byte entries in loca; otherwise entries are 2 bytes and hold half the
    // offset. In the short form glyph 3 is read at loca + 6, and a stored 100 means byte 200 of
    // glyf.
    const bool longLoca = u16(b, table(b, "head").offset + 50) == 1;
    const size_t loca = table(b, "loca").offset, glyf = table(b, "glyf").offset;
    size_t start = longLoca ? u32(b, loca + 4 * g) : 2 * size_t(u16(b, loca + 2 * g));
    // A glyph ends where the next one starts. Equal entries give length 0: a glyph with no
    // outline, and so no header to read.
    size_t end = longLoca ? u32(b, loca + 4 * g + 4) : 2 * size_t(u16(b, loca + 2 * g + 2));
    if (length) *length = end - start;
    return glyf + start;
}

struct TempFont {
    fs::path path;
    explicit TempFont(const Bytes& b) {
        // The process id keeps test programs running side by side apart, and the object's address
        // does the same for fonts alive together in one process.
        path = fs::temp_directory_path() / ("bp_font_" + std::to_string(::getpid()) + "_" +
                                            std::to_string(reinterpret_cast<uintptr_t>(this)) + ".ttf");
        // The unnamed stream closes at the end of this statement, so the whole file is on disk
        // before a test loads it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    ~TempFont() { fs::remove(path); }
};

struct QuietLog {
    // The log is shared by the whole process. Clearing it here keeps earlier tests' lines out of
    // all(), so create this before the load whose messages are checked.
    QuietLog() {
        Log::get().setEcho(false);
        Log::get().clearRecent();
    }
    ~QuietLog() { Log::get().setEcho(true); }
    std::string all() const {
        std::string s;
        for (auto& l : Log::get().peekRecent()) s += l + "\n";
        return s;
    }
};

TEST(FontCheck, BundledFacesPassWhole) {
    for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansCondensed.ttf",
                             "DejaVuSansCondensed-Bold.ttf"}) {
        Bytes b = readFont(std::string(BP_FONT_DIR) + "/" + name);
        ASSERT_FALSE(b.empty()) << name;
        FontCheck c = checkTrueType(b.data(), b.size());
        EXPECT_TRUE(c.usable) << name << ": " << c.problem;
        EXPECT_TRUE(c.kerningUsable) << name;
    }
}

// A truncated file used to crash inside the font library; every cut is now refused by
// name, and loading it logs one error and gives no font.
TEST(FontCheck, TruncatedFontsAreRefusedAndLoadGivesNothing) {
    const Bytes whole = readFont(kRegular);
    ASSERT_GT(whole.size(), 100000u);
    const size_t directoryEnd = 12 + 16 * u16(whole, 4);
    // The cuts fall before and inside the 12-byte header, one byte short of the full directory,
    // and then in the table data, down to a single missing last byte.
    for (size_t cut : {size_t(0), size_t(3), size_t(11), directoryEnd - 1, directoryEnd + 100,
                       whole.size() / 3, whole.size() / 2, whole.size() - 1000, whole.size() - 1}) {
        Bytes b(whole.begin(), whole.begin() + long(cut));
        FontCheck c = checkTrueType(b.data(), b.size());
        EXPECT_FALSE(c.usable) << "cut at " << cut;
        EXPECT_FALSE(c.problem.empty()) << "cut at " << cut;

        QuietLog log;
        TempFont f(b);
        EXPECT_EQ(Font::load(f.path.string()), nullptr) << "cut at " << cut;
        EXPECT_NE(log.all().find("error: font " + f.path.string() + ": damaged or not a TrueType font"),
                  std::string::npos)
            << log.all();
    }
}

// Single edits of the regular face, each at a structure the font library reads blindly.
TEST(FontCheck, DamagedTablesAreRefusedNamingTheFault) {
    const Bytes whole = readFont(kRegular);
    // problem is only a fragment searched for in the checker's message, so rewording a message in
    // FontCheck can fail a case here.
    struct Case {
        const char* what;
        std::function<void(Bytes&)> edit;
        const char* problem;
    } cases[] = {
        {"a table past the end",
         [](Bytes& b) { put32(b, table(b, "glyf").record + 8, uint32_t(b.size()) - 10); },
         "table glyf runs past the end"},
        {"no character map", [](Bytes& b) { b[table(b, "cmap").record] = 'x'; }, "no cmap table"},
        {"units per em of zero", [](Bytes& b) { put16(b, table(b, "head").offset + 18, 0); }, "units per em"},
        {"more glyphs than locations", [](Bytes& b) { put16(b, table(b, "maxp").offset + 4, 0xFFFF); },
         "too short for the glyph count"},
        {"metrics for more glyphs than exist",
         [](Bytes& b) { put16(b, table(b, "hhea").offset + 34, u16(b, table(b, "maxp").offset + 4) + 1); },
         "hhea table bad"},
        {"an outline longer than its glyph",
         [](Bytes& b) {
             // The first glyph with contours: claim a huge instruction block.
             for (uint32_t g = 1;; ++g) {
                 size_t len = 0, at = glyphAt(b, g, &len);
                 // An outline opens with a signed contour count: above zero for a simple glyph,
                 // negative for a composite. The loop has no limit of its own and relies on the
                 // face having a simple glyph.
                 if (len == 0 || int16_t(u16(b, at)) <= 0) continue;
                 // A 10-byte header and one 2-byte end point per contour come before the
                 // instruction length. With 2 contours it sits at at + 14.
                 put16(b, at + 10 + 2 * u16(b, at), 0xFFF0);
                 return;
             }
         },
         "outline runs past its end"},
        {"a composite glyph made of itself",
         [](Bytes& b) {
             for (uint32_t g = 1;; ++g) {
                 size_t len = 0, at = glyphAt(b, g, &len);
                 if (len == 0 || int16_t(u16(b, at)) >= 0) continue;
                 // The first component follows the 10-byte header: 2 bytes of flags, then the
                 // glyph number. Writing g there makes the glyph its own part.
                 put16(b, at + 12, g);
                 return;
             }
         },
         "composite glyphs nest in a loop"},
        {"a character map pointing outside the font",
         [](Bytes& b) {
             const Where cmap = table(b, "cmap");
             // Records of 8 bytes start at +4, with the subtable offset in their last 4 bytes. All
             // are changed, so no intact subtable is left to choose.
             for (uint32_t i = 0; i < u16(b, cmap.offset + 2); ++i)
                 put32(b, cmap.offset + 4 + 8 * i + 4, 0x7FFFFFF0);
         },
         "cmap: subtable outside the table"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one edit's damage from hiding the next.
        Bytes b = whole;
        c.edit(b);
        FontCheck check = checkTrueType(b.data(), b.size());
        EXPECT_FALSE(check.usable) << c.what;
        EXPECT_NE(check.problem.find(c.problem), std::string::npos) << c.what << ": " << check.problem;
    }
}

// Kerning is a luxury: a damaged pair table costs only the kerning.
TEST(FontCheck, DamagedKerningIsDroppedNotTheFont) {
    Bytes b = readFont(kRegular);
    const Where gpos = table(b, "GPOS");
    // Only the length in the directory changes; the table's bytes stay where they are.
    put32(b, gpos.record + 12, 12);  // cut the table short of its own lookup list
    FontCheck c = checkTrueType(b.data(), b.size());
    EXPECT_TRUE(c.usable) << c.problem;
    EXPECT_FALSE(c.kerningUsable);

    QuietLog log;
    TempFont f(b);
    auto font = Font::load(f.path.string());
    ASSERT_NE(font, nullptr) << log.all();
    EXPECT_NE(log.all().find("drawn without kerning"), std::string::npos) << log.all();
    EXPECT_GT(font->measure(24.f, "AVATAR").x, 0.f);
}

TEST(FontCheck, ARefusedFaceIsReplacedByTheNextThatLoads) {
    Bytes b = readFont(kRegular);
    // Half the file is among the cuts refused in the truncation test, so loadFirst has to move on
    // to the second path.
    b.resize(b.size() / 2);
    TempFont broken(b);
    QuietLog log;
    auto font = Font::loadFirst({broken.path.string(), kRegular});
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->name(), "DejaVuSans.ttf");
    EXPECT_NE(log.all().find("used in place of " + broken.path.string()), std::string::npos) << log.all();

    EXPECT_EQ(Font::loadFirst({broken.path.string()}), nullptr);
    EXPECT_NE(log.all().find("text is not drawn"), std::string::npos) << log.all();
}

}  // namespace
}  // namespace bp
