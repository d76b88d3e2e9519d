// RIFF/WAVE, format 3 (IEEE float), little-endian.
#include "WavFile.h"

#include <cstdint>
#include <cstdio>

namespace audiogen {

namespace {

// Shifting picks the bytes by value, lowest first, so the file is little-endian whatever the
// machine's own order.
void put32(std::FILE* f, uint32_t v) {
    unsigned char b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::fwrite(b, 1, 4, f);
}
void put16(std::FILE* f, uint16_t v) {
    unsigned char b[2] = {uint8_t(v), uint8_t(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

}  // namespace

bool writeWav(const std::string& path, int sampleRate, int channels, const std::vector<float>& samples) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "audiogen: cannot write '%s'\n", path.c_str());
        return false;
    }
    // samples counts every channel, four bytes each. The header's size fields have 32 bits, so the
    // data plus 36 must stay below 4 GiB.
    const uint32_t dataBytes = uint32_t(samples.size() * 4);
    std::fwrite("RIFF", 1, 4, f);
    // The bytes that follow this field: 4 for "WAVE", 24 for the format chunk with its header, 8
    // for the data chunk's header, then the samples.
    put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 3);
    put16(f, uint16_t(channels));
    put32(f, uint32_t(sampleRate));
    // Bytes per second: 44100 Hz stereo gives 352800. The next field is the size of one frame, 8
    // for stereo.
    put32(f, uint32_t(sampleRate * channels * 4));
    put16(f, uint16_t(channels * 4));
    put16(f, 32);
    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    for (float s : samples) {
        uint32_t bits;
        static_assert(sizeof bits == sizeof s);
        __builtin_memcpy(&bits, &s, 4);
        put32(f, bits);
    }
    // The stream's error flag stays set once raised, so the put helpers need no checks of their
    // own. It must be read before fclose ends the stream.
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    if (!ok) std::fprintf(stderr, "audiogen: write error on '%s'\n", path.c_str());
    return ok;
}

bool writeWav(const std::string& path, const bp::AudioClip& clip) {
    // Interleaved by frame: in stereo, channel 1 of frame 2 lands at index 5.
    std::vector<float> s(clip.frames() * size_t(clip.channels()));
    for (size_t i = 0; i < clip.frames(); ++i)
        for (int c = 0; c < clip.channels(); ++c)
            s[i * size_t(clip.channels()) + size_t(c)] = clip.sample(i, c);
    return writeWav(path, clip.sampleRate(), clip.channels(), s);
}

}  // namespace audiogen
