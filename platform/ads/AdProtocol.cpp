/*
 * Turns untrusted server replies into checked structures and builds the strings sent back.
 * parseAdReply runs the field readers over the creative; each returns false with a message at the
 * first fault. For the optional fields an absent key is no fault and leaves the default from the
 * header. The picture arrives later, so decodeCreativeImage and motionFitsPicture finish the
 * checks once its bytes are there.
 */
#include "ads/AdProtocol.h"

#include <stb_image.h>

#include <cctype>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace bp::ads {

namespace {

using nlohmann::json;

bool readText(const json& obj, const char* key, std::string& out, size_t maxLen, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (!it->is_string()) {
        error = std::string("/creative/") + key + " is not a string";
        return false;
    }
    out = it->get<std::string>();
    // The limit counts bytes, not characters, and is inclusive. The text is already in `out` by
    // now, which does no harm because parseAdReply discards the whole reply on failure.
    if (out.size() > maxLen) {
        error = std::string("/creative/") + key + " is longer than " + std::to_string(maxLen) + " bytes";
        return false;
    }
    return true;
}

bool readSeconds(const json& obj, const char* key, float& out, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    // Both ends are allowed: 0 and 120 pass, 120.5 does not.
    if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 120) {
        error = std::string("/creative/") + key + " is not a number of seconds from 0 to 120";
        return false;
    }
    out = it->get<float>();
    return true;
}

bool readColour(const json& obj, const char* key, uint32_t& out, std::string& error) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    unsigned v = 0;
    int used = 0;
    // %n stores how many characters were consumed, and 7 means the whole string. "#9B30FF" gives
    // 0x9B30FF; "#12345G" stops after 6 and is refused.
    if (!it->is_string() || it->get<std::string>().size() != 7 ||
        std::sscanf(it->get<std::string>().c_str(), "#%6x%n", &v, &used) != 1 || used != 7) {
        error = std::string("/creative/") + key + " is not a colour like \"#9B30FF\"";
        return false;
    }
    out = v;
    return true;
}

// Whole picture pixels in [lo, hi], `n` of them, under /creative/motion/<key>.
bool readInts(const json& obj, const char* key, int* out, size_t n, int lo, int hi, std::string& error) {
    auto it = obj.find(key);
    // Unlike the readers above, a missing key fails here: a motion must carry all its arrays, each
    // of the exact length.
    bool ok = it != obj.end() && it->is_array() && it->size() == n;
    for (size_t i = 0; ok && i < n; ++i) {
        const json& v = (*it)[i];
        // The range is tested as long long before narrowing, since 4294967297 would turn into 1 as
        // an int. A value written as 1.0 is not an integer here and fails.
        ok = v.is_number_integer() && v.get<long long>() >= lo && v.get<long long>() <= hi;
        if (ok) out[i] = int(v.get<long long>());
    }
    if (!ok)
        error = std::string("/creative/motion/") + key + " is not " + std::to_string(n) +
                " whole numbers from " + std::to_string(lo) + " to " + std::to_string(hi);
    return ok;
}

bool readMotion(const json& obj, std::optional<CreativeMotion>& out, std::string& error) {
    auto it = obj.find("motion");
    if (it == obj.end()) return true;
    if (!it->is_object()) {
        error = "/creative/motion is not an object";
        return false;
    }
    CreativeMotion m;
    const int side = kMaxCreativeImageSide;
    if (!readInts(*it, "scene", m.scene, 4, 0, side, error) ||
        !readInts(*it, "sprite", m.sprite, 4, 0, side, error) ||
        !readInts(*it, "from", m.from, 2, 0, side, error) || !readInts(*it, "to", m.to, 2, 0, side, error))
        return false;
    // The range check lets 0 through, so empty widths and heights are refused separately.
    if (m.scene[2] == 0 || m.scene[3] == 0 || m.sprite[2] == 0 || m.sprite[3] == 0) {
        error = "/creative/motion has an empty scene or sprite";
        return false;
    }
    // Checking both ends is enough, as a straight path between two positions inside a rectangle
    // stays inside it. With a scene 800 wide and a sprite 200 wide, x may be at most 600.
    for (const int* p : {m.from, m.to}) {
        if (p[0] + m.sprite[2] > m.scene[2] || p[1] + m.sprite[3] > m.scene[3]) {
            error = "/creative/motion moves the sprite out of the scene";
            return false;
        }
    }
    // Assigned only after the last check, so a refused motion leaves `out` as it was.
    out = m;
    return true;
}

}  // namespace

bool motionFitsPicture(const Creative& c, std::string& error) {
    if (!c.motion) return true;
    // Without a picture the size counts as 0 x 0, so a motion with a non-empty scene fails.
    const int w = c.image ? c.image->width() : 0, h = c.image ? c.image->height() : 0;
    // Both rectangles lie in the same picture: a scene of width 800 at x 0 with a sprite of width
    // 200 at x 800 needs 1000 pixels.
    for (const int* r : {c.motion->scene, c.motion->sprite}) {
        if (r[0] + r[2] > w || r[1] + r[3] > h) {
            error = "/creative/motion reaches past the " + std::to_string(w) + " x " + std::to_string(h) +
                    " picture";
            return false;
        }
    }
    return true;
}

std::optional<AdReply> parseAdReply(std::string_view text, std::string& error) {
    if (text.size() > kMaxAdReplyBytes) {
        error = "the reply is larger than " + std::to_string(kMaxAdReplyBytes) + " bytes";
        return std::nullopt;
    }
    // The last argument turns exceptions off; malformed text comes back as a discarded value,
    // tested next.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the reply is not a JSON object";
        return std::nullopt;
    }
    AdReply reply;
    auto fill = doc.find("fill");
    if (fill == doc.end() || !fill->is_boolean()) {
        error = "/fill is missing or not true/false";
        return std::nullopt;
    }
    reply.fill = fill->get<bool>();
    // No fill is a valid reply, not an error: the caller gets an AdReply with a default creative,
    // and /creative is not looked at.
    if (!reply.fill) return reply;
    auto c = doc.find("creative");
    if (c == doc.end() || !c->is_object()) {
        error = "/creative is missing or not an object";
        return std::nullopt;
    }
    Creative& cr = reply.creative;
    // The chain stops at the first reader that fails, so `error` names that field and is not
    // overwritten by later ones.
    if (!readText(*c, "id", cr.id, 64, error) || !readText(*c, "format", cr.format, 32, error) ||
        !readText(*c, "headline", cr.headline, 120, error) || !readText(*c, "body", cr.body, 400, error) ||
        !readText(*c, "cta", cr.cta, 40, error) || !readText(*c, "image", cr.imageUrl, 256, error) ||
        !readColour(*c, "background", cr.background, error) || !readColour(*c, "accent", cr.accent, error) ||
        !readSeconds(*c, "closeDelay", cr.closeDelay, error) ||
        !readSeconds(*c, "duration", cr.duration, error) || !readMotion(*c, cr.motion, error))
        return std::nullopt;
    // readText accepts an absent key, so this catches both a missing id and an empty one.
    if (cr.id.empty()) {
        error = "/creative/id is missing";
        return std::nullopt;
    }
    return reply;
}

BitmapPtr decodeCreativeImage(std::string_view bytes, std::string& error) {
    // The cap also keeps the length well within the int that stb_image takes.
    if (bytes.empty() || bytes.size() > kMaxCreativeImageBytes) {
        error = "the picture is empty or larger than " + std::to_string(kMaxCreativeImageBytes) + " bytes";
        return nullptr;
    }
    int w = 0, h = 0, n = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    // Reads the dimensions from the header alone, so a small file that declares a huge picture is
    // refused before its pixels are allocated.
    if (!stbi_info_from_memory(data, len, &w, &h, &n) || w <= 0 || h <= 0 || w > kMaxCreativeImageSide ||
        h > kMaxCreativeImageSide) {
        error = "the picture is not a PNG of at most 2048 x 2048";
        return nullptr;
    }
    // The 4 asks for RGBA whatever the file holds, which the copy below relies on; at the largest
    // size that is 2048 * 2048 * 4 bytes, 16 MiB.
    stbi_uc* px = stbi_load_from_memory(data, len, &w, &h, &n, 4);
    if (!px) {
        error = std::string("the picture does not decode: ") + stbi_failure_reason();
        return nullptr;
    }
    auto bmp = std::make_shared<Bitmap>(w, h);
    std::copy(px, px + size_t(w) * size_t(h) * 4, bmp->pixels().begin());
    bmp->touch();
    // The buffer belongs to stb_image's allocator, so it is released with its own call once the
    // bitmap holds a copy.
    stbi_image_free(px);
    return bmp;
}

std::string encodeQuery(const std::vector<std::pair<std::string, std::string>>& params) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const auto& [k, v] : params) {
        // A non-empty `out` means a pair came before, since even an empty key and value write "=".
        if (!out.empty()) out += '&';
        for (const std::string* s : {&k, &v}) {
            // Unsigned bytes keep isalnum defined and the table index within 0 to 15 for non-ASCII
            // text: the bytes C3 A9 become %C3%A9.
            for (unsigned char ch : *s) {
                if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
                    out += static_cast<char>(ch);
                } else {
                    out += '%';
                    out += hex[ch >> 4];
                    out += hex[ch & 15];
                }
            }
            if (s == &k) out += '=';
        }
    }
    return out;
}

// Requires a base without a trailing slash and a path that starts with one; otherwise the path
// would run on from the host name. ".." is refused anywhere, even in "/a..b.png". `out` is written
// only on success.
bool joinServerPath(const std::string& serverUrl, std::string_view path, std::string& out) {
    // Only paths on our own server: no scheme, no host, no climbing out.
    if (path.empty() || path[0] != '/' || path.starts_with("//") ||
        path.find("..") != std::string_view::npos ||
        path.find_first_of(" \\\r\n\t") != std::string_view::npos)
        return false;
    out = serverUrl + std::string(path);
    return true;
}

std::string eventReport(const std::string& creativeId, std::string_view event) {
    // Building the body through the JSON library escapes quotes and backslashes in the id.
    return nlohmann::json{{"id", creativeId}, {"event", std::string(event)}}.dump();
}

}  // namespace bp::ads
