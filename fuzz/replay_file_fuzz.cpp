// libFuzzer target for the replay file reader. Besides "never crash, never throw", a
// rejected file always carries one error line naming it, and an accepted one writes
// back to a file that reads back equal. Each input is read twice: as a whole file, and
// as a payload given a valid header and checksum, so the mutations reach the fields
// behind the checksum.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/replay/AttemptRecord.h"

namespace {

uint32_t crc32(std::string_view data) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xffffffffu;
}

void put(std::string& out, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(char(v >> (8 * i)));
}

void check(std::string_view bytes) {
    replay::DecodeResult r = replay::decodeAttempt(bytes, "fuzz.bpr");
    if (!r) {
        if (r.error.find("replay fuzz.bpr: ") != 0 || r.error.find('\n') != std::string::npos) {
            std::fprintf(stderr, "rejected without a proper error: %s\n", r.error.c_str());
            std::abort();
        }
        return;
    }
    replay::DecodeResult again = replay::decodeAttempt(replay::encodeAttempt(*r.record), "rewritten.bpr");
    if (!again) {
        std::fprintf(stderr, "writer output rejected: %s\n", again.error.c_str());
        std::abort();
    }
    if (!(*again.record == *r.record)) {
        std::fprintf(stderr, "round trip changed the attempt\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    std::string file(replay::kMagic);
    put(file, replay::kFormatVersion, 2);
    put(file, size, 4);
    file.append(bytes);
    put(file, crc32(bytes), 4);
    check(file);
    return 0;
}
