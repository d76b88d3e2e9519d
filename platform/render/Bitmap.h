// An RGBA8 picture in memory: sprites, icons, material textures, the glyph atlas and
// screenshots. Row 0 is the TOP row (as image files store it); pixel (x, y) starts at
// byte 4 * (y * width + x). Renderers upload a bitmap the first time they meet it and
// again whenever `version` changes, keyed by `id` (unique per bitmap object).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/Color.h"

namespace bp {

class Bitmap {
  public:
    Bitmap();
    Bitmap(int width, int height, Color fill = Color(0.f));
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&&) noexcept;
    Bitmap& operator=(Bitmap&&) noexcept;

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ == 0 || h_ == 0; }
    uint64_t id() const { return id_; }
    // Bumped by every write through this class; bump by hand after writing pixels().
    uint32_t version() const { return version_; }
    void touch() { ++version_; }

    std::vector<uint8_t>& pixels() { return px_; }
    const std::vector<uint8_t>& pixels() const { return px_; }
    uint8_t* at(int x, int y) { return &px_[4 * (size_t(y) * size_t(w_) + size_t(x))]; }
    const uint8_t* at(int x, int y) const { return &px_[4 * (size_t(y) * size_t(w_) + size_t(x))]; }
    Color get(int x, int y) const;
    void set(int x, int y, Color c);
    void fill(Color c);

    // Half size per step (box filter), at least 1x1: what a texture limit of `steps` uploads.
    Bitmap downsampled(int steps) const;
    // Rows reversed (GL reads bottom-up).
    void flipVertically();

    // PNG through stb_image_write; false (and an error in the log naming the file) on failure.
    bool writePng(const std::string& path) const;
    // PNG (or anything stb_image reads) into RGBA8; empty bitmap and an error in the log on failure.
    static Bitmap readFile(const std::string& path);

  private:
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> px_;
    uint64_t id_;
    uint32_t version_ = 1;
};

using BitmapPtr = std::shared_ptr<const Bitmap>;

}  // namespace bp
