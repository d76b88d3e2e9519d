// Pixel storage, box-filter downsampling, and PNG in/out through the stb headers
// (their implementation is the compiled libstb Debian ships).
#include "render/Bitmap.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include <stb_image.h>
#include <stb_image_write.h>

#include "core/Log.h"

namespace bp {

namespace {
// The counter is atomic, so bitmaps created on several threads at once still get different ids.
// Counting starts at 1.
uint64_t nextId() {
    static std::atomic<uint64_t> counter{1};
    return counter++;
}
// Rounds to nearest rather than truncating: 0.5 gives 127.5 and is stored as 128. A byte read by
// get() and written back by set() therefore keeps its value.
uint8_t toByte(float v) {
    return uint8_t(std::lround(Clamp01(v) * 255.f));
}
}  // namespace

Bitmap::Bitmap() : id_(nextId()) {}
// A negative size becomes 0, which gives an empty bitmap. The pixel buffer is sized from w_ and
// h_, so those two must stay declared before px_ in the class.
Bitmap::Bitmap(int width, int height, Color fillColor)
    : w_(width > 0 ? width : 0),
      h_(height > 0 ? height : 0),
      px_(size_t(w_) * size_t(h_) * 4),
      id_(nextId()) {
    fill(fillColor);
}
// A copy is a separate picture that can change on its own, so it takes a new id and starts again
// at version 1.
Bitmap::Bitmap(const Bitmap& o) : w_(o.w_), h_(o.h_), px_(o.px_), id_(nextId()), version_(1) {}
// Assignment keeps this object's id, since renderers key their texture by it, and bumps the
// version so that the new pixels are uploaded.
Bitmap& Bitmap::operator=(const Bitmap& o) {
    if (this != &o) {
        w_ = o.w_, h_ = o.h_, px_ = o.px_;
        ++version_;
    }
    return *this;
}
// The id moves along with the pixels, so a texture already uploaded for them stays valid. The
// source gets a fresh id, because two live bitmaps must not share one.
Bitmap::Bitmap(Bitmap&& o) noexcept
    : w_(o.w_), h_(o.h_), px_(std::move(o.px_)), id_(o.id_), version_(o.version_) {
    o.w_ = o.h_ = 0;
    o.id_ = nextId();
}
Bitmap& Bitmap::operator=(Bitmap&& o) noexcept {
    if (this != &o) {
        w_ = o.w_, h_ = o.h_, px_ = std::move(o.px_);
        ++version_;
        o.w_ = o.h_ = 0;
        // The standard leaves a moved-from vector unspecified, so it is cleared to agree with the
        // zero size.
        o.px_.clear();
    }
    return *this;
}

Color Bitmap::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return Color(0.f);
    const uint8_t* p = at(x, y);
    return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
}

// A write outside the picture is dropped and leaves the version alone.
void Bitmap::set(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    uint8_t* p = at(x, y);
    p[0] = toByte(c.r), p[1] = toByte(c.g), p[2] = toByte(c.b), p[3] = toByte(c.a);
    ++version_;
}

void Bitmap::fill(Color c) {
    uint8_t v[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (size_t i = 0; i < px_.size(); i += 4) std::memcpy(&px_[i], v, 4);
    ++version_;
}

// Works on a copy and halves it until the steps run out or it is 1x1. An odd last row or column is
// dropped: width 5 becomes 2, built from columns 0 to 3.
Bitmap Bitmap::downsampled(int steps) const {
    Bitmap cur = *this;
    for (int s = 0; s < steps && (cur.w_ > 1 || cur.h_ > 1); ++s) {
        int nw = std::max(1, cur.w_ / 2), nh = std::max(1, cur.h_ / 2);
        Bitmap next(nw, nh);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                int sum[4] = {0, 0, 0, 0}, n = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        // The clamp matters once a side is down to 1 pixel: that pixel is then
                        // counted twice, so n stays 4.
                        int sx = std::min(cur.w_ - 1, 2 * x + dx), sy = std::min(cur.h_ - 1, 2 * y + dy);
                        const uint8_t* p = cur.at(sx, sy);
                        for (int c = 0; c < 4; ++c) sum[c] += p[c];
                        ++n;
                    }
                uint8_t* q = next.at(x, y);
                // Adding n / 2 rounds to nearest: a sum of 43 gives (43 + 2) / 4 = 11, where plain
                // division would give 10.
                for (int c = 0; c < 4; ++c) q[c] = uint8_t((sum[c] + n / 2) / n);
            }
        cur = std::move(next);
    }
    return cur;
}

void Bitmap::flipVertically() {
    size_t row = size_t(w_) * 4;
    std::vector<uint8_t> tmp(row);
    // Stops at half the height, as going further would swap the rows back. The middle row of an
    // odd height stays put.
    for (int y = 0; y < h_ / 2; ++y) {
        uint8_t* a = &px_[size_t(y) * row];
        uint8_t* b = &px_[size_t(h_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    ++version_;
}

bool Bitmap::writePng(const std::string& path) const {
    if (empty()) {
        logError("screenshot %s: nothing to write (empty picture)", path.c_str());
        return false;
    }
    if (!stbi_write_png(path.c_str(), w_, h_, 4, px_.data(), w_ * 4)) {
        logError("screenshot %s: could not write the PNG file", path.c_str());
        return false;
    }
    return true;
}

Bitmap Bitmap::readFile(const std::string& path) {
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb convert to four channels whatever the file holds, so the copy below
    // can rely on 4 bytes per pixel.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        logError("image %s: cannot read (%s)", path.c_str(), stbi_failure_reason());
        return {};
    }
    Bitmap b(w, h);
    std::memcpy(b.px_.data(), data, size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return b;
}

}  // namespace bp
