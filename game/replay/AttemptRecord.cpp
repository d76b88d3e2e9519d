/*
 * Packs an attempt into a checksummed binary file and unpacks it again, refusing input that breaks
 * the format. Encoding builds the payload first and then wraps it in header and checksum, with the
 * steps run-length coded as changes from the step before. Decoding goes from the outside in: size,
 * magic, version, length and checksum, then the fields through a Reader whose first error sticks.
 * Writer and Reader, like encodeSteps and decodeSteps, mirror each other, so a change to one side
 * needs the same change on the other. The digests and the ranking of attempts stand apart from the
 * codec.
 */
#include "game/replay/AttemptRecord.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace replay {

namespace {

// The header: magic, format version (u16), payload length (u32); the payload follows,
// then its CRC-32 (u32). Everything little-endian.
constexpr size_t kHeaderBytes = 8 + 2 + 4;
constexpr size_t kTrailerBytes = 4;

// What changed since the previous step, in the low four bits of a step token.
enum ChangeBits : unsigned {
    kFlags = 1u << 0,
    kControlType = 1u << 1,
    kWheelAngle = 1u << 2,
    kTilt = 1u << 3,
    kAllChanges = 0xfu,
};

// The table is built once, on the first call. Starting from all ones makes leading zero bytes
// affect the result, which a start from zero would not.
uint32_t crc32(std::string_view data) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xffffffffu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xffu] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The bit positions are part of the file format and must match setFlags. Bit 7 stays clear, and
// decodeSteps refuses a byte that has it set.
uint8_t flagsOf(const StepControls& s) {
    return uint8_t((s.accelerate ? 1 : 0) | (s.brake ? 2 : 0) | (s.left ? 4 : 0) | (s.right ? 8 : 0) |
                   (s.reverse ? 16 : 0) | (s.wheelHeld ? 32 : 0) | (s.barrierRaised ? 64 : 0));
}

void setFlags(StepControls& s, uint8_t f) {
    s.accelerate = f & 1;
    s.brake = f & 2;
    s.left = f & 4;
    s.right = f & 8;
    s.reverse = f & 16;
    s.wheelHeld = f & 32;
    s.barrierRaised = f & 64;
}

// Copying the bytes is the defined way to see a float's bits; a pointer cast would break the
// aliasing rules.
uint32_t bitsOf(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return u;
}

float floatOf(uint32_t u) {
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

class Writer {
  public:
    void u8(uint8_t v) { out.push_back(char(v)); }
    void u16(uint16_t v) { fixed(v, 2); }
    void u32(uint32_t v) { fixed(v, 4); }
    void u64(uint64_t v) { fixed(v, 8); }
    void f32(float v) { u32(bitsOf(v)); }
    // Writes seven bits a byte, lowest group first, with the top bit meaning that more follow: 300
    // becomes 0xAC 0x02, and anything below 128 takes one byte.
    void varint(uint64_t v) {
        while (v >= 0x80) {
            u8(uint8_t(v | 0x80));
            v >>= 7;
        }
        u8(uint8_t(v));
    }
    // Folds the sign into the lowest bit, so 0, -1, 1, -2 become 0, 1, 2, 3 and small negative
    // numbers stay short instead of taking ten bytes.
    void svarint(int64_t v) { varint((uint64_t(v) << 1) ^ uint64_t(v >> 63)); }
    void str(std::string_view s) {
        varint(s.size());
        out.append(s);
    }
    std::string out;

  private:
    void fixed(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) u8(uint8_t(v >> (8 * i)));
    }
};

// Reads the payload; the first failure sticks and names the field.
class Reader {
  public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    size_t left() const { return in_.size() - pos_; }
    // Later failures are dropped because they usually follow from the first one, which names the
    // real cause.
    void fail(std::string what) {
        if (error_.empty()) error_ = std::move(what);
    }

    uint8_t u8(const char* field) { return uint8_t(fixed(1, field)); }
    uint32_t u32(const char* field) { return uint32_t(fixed(4, field)); }
    uint64_t u64(const char* field) { return fixed(8, field); }
    float f32(const char* field) {
        const float v = floatOf(u32(field));
        // A NaN or infinity is refused here, so comparisons on decoded floats, such as the
        // sensitivity range, can rely on ordinary numbers.
        if (ok() && !std::isfinite(v)) fail(std::string(field) + " is not a finite number");
        return v;
    }
    // Reads at most ten bytes, enough for 64 bits; if the tenth still announces another, the
    // number is refused, so the loop is bounded whatever the input holds.
    uint64_t varint(const char* field) {
        uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const uint8_t b = u8(field);
            if (!ok()) return 0;
            v |= uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        fail(std::string(field) + " is not a valid number");
        return 0;
    }
    int64_t svarint(const char* field) {
        const uint64_t u = varint(field);
        return int64_t(u >> 1) ^ -int64_t(u & 1);
    }
    std::string str(size_t max, const char* field) {
        const uint64_t n = varint(field);
        if (!ok()) return {};
        // The length is compared with both the limit and the bytes left before anything is copied,
        // so a false length cannot cause a large allocation.
        if (n > max || n > left()) {
            fail(std::string(field) + " is longer than " + std::to_string(std::min<uint64_t>(max, left())) +
                 " bytes");
            return {};
        }
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }
    // Returns a view into the input rather than a copy, so the result is valid only as long as the
    // bytes the Reader was given.
    std::string_view bytes(size_t n, const char* field) {
        if (n > left()) {
            fail(std::string(field) + " runs past the end of the file");
            return {};
        }
        std::string_view s = in_.substr(pos_, n);
        pos_ += n;
        return s;
    }

  private:
    uint64_t fixed(int n, const char* field) {
        // After a failure, reads return 0 and do not advance, which lets callers read several
        // fields in a row and check ok() once afterwards.
        if (!ok()) return 0;
        if (left() < size_t(n)) {
            fail(std::string(field) + " runs past the end of the file");
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint64_t(uint8_t(in_[pos_ + i])) << (8 * i);
        pos_ += n;
        return v;
    }
    std::string_view in_;
    size_t pos_ = 0;
    std::string error_;
};

// Equal as the file stores them: floats by their bits (-0 is not 0 to the wheel model).
bool sameBits(const StepControls& a, const StepControls& b) {
    return flagsOf(a) == flagsOf(b) && a.controlType == b.controlType &&
           bitsOf(a.wheelAngle) == bitsOf(b.wheelAngle) && bitsOf(a.tilt) == bitsOf(b.tilt);
}

// Steps as tokens: varint(repeats << 4 | changes), the changed fields, then `repeats`
// more steps equal to that one. A held pedal costs a byte or two however long it is held.
std::string encodeSteps(const std::vector<StepControls>& steps) {
    Writer w;
    // Starts from the default controls, as the decoder's cur does, so the first step stores only
    // what differs from them. Changing a default in StepControls would therefore change what
    // existing files decode to.
    StepControls prev;
    size_t i = 0;
    while (i < steps.size()) {
        const StepControls& s = steps[i];
        unsigned changes = 0;
        if (flagsOf(s) != flagsOf(prev)) changes |= kFlags;
        if (s.controlType != prev.controlType) changes |= kControlType;
        if (bitsOf(s.wheelAngle) != bitsOf(prev.wheelAngle)) changes |= kWheelAngle;
        if (bitsOf(s.tilt) != bitsOf(prev.tilt)) changes |= kTilt;
        size_t repeats = 0;
        while (i + 1 + repeats < steps.size() && sameBits(steps[i + 1 + repeats], s)) ++repeats;
        // Example: 100 steps with only the accelerator held give changes = 1 and repeats = 99, so
        // the token is 99 * 16 + 1 = 1585, two bytes. With the flags byte the whole run takes
        // three.
        w.varint((uint64_t(repeats) << 4) | changes);
        if (changes & kFlags) w.u8(flagsOf(s));
        if (changes & kControlType) w.svarint(s.controlType);
        if (changes & kWheelAngle) w.f32(s.wheelAngle);
        if (changes & kTilt) w.f32(s.tilt);
        prev = s;
        i += 1 + repeats;
    }
    return w.out;
}

bool decodeSteps(std::string_view bytes, uint32_t count, std::vector<StepControls>& out, std::string& error) {
    Reader r(bytes);
    StepControls cur;
    out.clear();
    // The caller has already held count to kMaxSteps, which bounds this allocation.
    out.reserve(count);
    // Ends on any input: each pass either consumes at least the token's byte or fails.
    while (r.ok() && r.left() > 0) {
        const uint64_t token = r.varint("step token");
        const unsigned changes = unsigned(token & kAllChanges);
        const uint64_t repeats = token >> 4;
        if (changes & kFlags) {
            const uint8_t f = r.u8("step flags");
            if (f & 0x80) r.fail("step " + std::to_string(out.size()) + " has an unknown control flag");
            setFlags(cur, f);
        }
        if (changes & kControlType) {
            const int64_t t = r.svarint("control type");
            if (t < INT32_MIN || t > INT32_MAX) r.fail("control type is out of range");
            cur.controlType = int(t);
        }
        if (changes & kWheelAngle) cur.wheelAngle = r.f32("wheel angle");
        if (changes & kTilt) cur.tilt = r.f32("tilt");
        if (!r.ok()) break;
        // Checked before the insert, so a short token claiming a huge run cannot grow the vector
        // past count. With count = 100 and 60 steps held, repeats = 40 would make 101 and is
        // refused.
        if (repeats >= count || out.size() + 1 + repeats > count) {
            r.fail("the controls hold more steps than the " + std::to_string(count) + " declared");
            break;
        }
        out.insert(out.end(), size_t(1 + repeats), cur);
    }
    // The loop catches too many steps; this catches too few, when the bytes run out early.
    if (r.ok() && out.size() != count)
        r.fail("the controls hold " + std::to_string(out.size()) + " steps, not the " +
               std::to_string(count) + " declared");
    error = r.error();
    return r.ok();
}

}  // namespace

// Each byte is mixed into the running state, so the order of calls matters and the same fields
// must be fed in the same order to compare digests. Returning *this allows chaining.
Digest& Digest::bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t k = 0; k < n; ++k) {
        h_ ^= p[k];
        h_ *= 0x100000001b3ull;
    }
    return *this;
}

Digest& Digest::f(float v) {
    const uint32_t u = bitsOf(v);
    return bytes(&u, 4);
}

// The value is widened to 64 bits first, so an int and an int64_t holding the same number digest
// alike.
Digest& Digest::i(int64_t v) {
    return bytes(&v, 8);
}

uint64_t hashBytes(std::string_view b) {
    return Digest().bytes(b.data(), b.size()).value();
}

std::string encodeAttempt(const AttemptRecord& rec) {
    // The payload gets its own Writer because its length goes in front of it and its checksum
    // behind, and both need the finished bytes.
    Writer p;
    p.u8(uint8_t(rec.outcome));
    p.varint(uint64_t(rec.level));
    p.u64(rec.levelHash);
    p.u64(rec.tuningDigest);
    // Cut to the limit the decoder enforces; a longer id would otherwise produce a file that
    // decodeAttempt refuses.
    p.str(rec.buildId.substr(0, kMaxBuildIdBytes));
    p.f32(rec.steeringSensitivity);
    p.u8(uint8_t(rec.stars));
    p.varint(rec.steps.size());
    // Encoded separately so that the byte length can precede the steps. decodeSteps reads until
    // its slice ends and would otherwise run on into the pose hashes.
    const std::string steps = encodeSteps(rec.steps);
    p.varint(steps.size());
    p.out += steps;
    p.varint(rec.poseHashes.size());
    for (uint64_t h : rec.poseHashes) p.u64(h);
    for (float v : rec.finalPose.position) p.f32(v);
    for (float v : rec.finalPose.rotation) p.f32(v);

    Writer file;
    file.out.append(kMagic);
    file.u16(uint16_t(kFormatVersion));
    file.u32(uint32_t(p.out.size()));
    file.out += p.out;
    file.u32(crc32(p.out));
    return file.out;
}

// Returns either a complete record or an error, never both. The version is judged before the
// length and checksum, so a file of another format version is reported as that and not as damaged.
DecodeResult decodeAttempt(std::string_view bytes, std::string_view name) {
    DecodeResult res;
    auto fail = [&](const std::string& why) {
        res.error = "replay " + std::string(name) + ": " + why;
        return res;
    };
    if (bytes.size() > kMaxFileBytes)
        return fail("is " + std::to_string(bytes.size()) + " bytes, more than a replay can be (" +
                    std::to_string(kMaxFileBytes) + ")");
    if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic)
        return fail("is not a replay file (it does not start with \"" + std::string(kMagic) + "\")");
    if (bytes.size() < kHeaderBytes) return fail("is truncated: its header is incomplete");
    Reader head(bytes.substr(kMagic.size(), kHeaderBytes - kMagic.size()));
    const int version = int(uint8_t(bytes[8]) | (uint8_t(bytes[9]) << 8));
    // The version has been put together by hand above; this only steps past its two bytes to reach
    // the length.
    head.bytes(2, "version");
    const uint32_t length = head.u32("payload length");
    res.version = version;
    if (version != kFormatVersion)
        return fail("is in replay format version " + std::to_string(version) + ", " +
                    (version < kFormatVersion ? "older" : "newer") + " than the version this game reads (" +
                    std::to_string(kFormatVersion) + ")");
    // The size must match exactly: a 100-byte payload needs 14 + 100 + 4 = 118 bytes. Fewer is
    // reported as truncated, more as trailing bytes.
    const size_t want = kHeaderBytes + size_t(length) + kTrailerBytes;
    if (bytes.size() < want)
        return fail("is truncated: " + std::to_string(bytes.size()) + " of its " + std::to_string(want) +
                    " bytes");
    if (bytes.size() > want)
        return fail("has " + std::to_string(bytes.size() - want) + " bytes after its end");
    const std::string_view payload = bytes.substr(kHeaderBytes, length);
    Reader tail(bytes.substr(kHeaderBytes + length));
    if (tail.u32("checksum") != crc32(payload)) return fail("is damaged: its checksum does not match");

    // A matching checksum shows that the bytes are as written, not that the values are in range,
    // so the fields are still checked one after another.
    Reader r(payload);
    AttemptRecord rec;
    const uint8_t outcome = r.u8("outcome");
    if (r.ok() && outcome > uint8_t(Outcome::Crashed))
        r.fail("outcome " + std::to_string(outcome) + " is unknown");
    rec.outcome = Outcome(outcome);
    const uint64_t level = r.varint("level");
    if (r.ok() && level >= 120)
        r.fail("level " + std::to_string(level) + " is not a level number (0 to 119)");
    rec.level = int(level);
    rec.levelHash = r.u64("level hash");
    rec.tuningDigest = r.u64("tuning digest");
    rec.buildId = r.str(kMaxBuildIdBytes, "build id");
    rec.steeringSensitivity = r.f32("steering sensitivity");
    if (r.ok() && (rec.steeringSensitivity <= 0.f || rec.steeringSensitivity > 10.f))
        r.fail("steering sensitivity is out of range (0 to 10)");
    rec.stars = r.u8("stars");
    if (r.ok() && rec.stars > 3) r.fail("stars " + std::to_string(rec.stars) + " is out of range (0 to 3)");
    const uint64_t stepCount = r.varint("step count");
    // Must come before the count is narrowed to 32 bits and used to reserve memory in decodeSteps.
    if (r.ok() && (stepCount == 0 || stepCount > kMaxSteps))
        r.fail("step count " + std::to_string(stepCount) + " is out of range (1 to " +
               std::to_string(kMaxSteps) + ")");
    const uint64_t stepBytes = r.varint("controls length");
    // A length larger than what remains is cut to one byte more than remains, which still fails
    // inside bytes() but fits size_t on every platform.
    const std::string_view steps =
        r.bytes(r.ok() ? size_t(std::min<uint64_t>(stepBytes, r.left() + 1)) : 0, "controls");
    if (r.ok()) {
        std::string why;
        if (!decodeSteps(steps, uint32_t(stepCount), rec.steps, why)) r.fail(why);
    }
    const uint64_t hashes = r.varint("pose hash count");
    // Rounds up, since a hash is taken as each group of 50 steps begins: 50 steps need 1 hash, 51
    // need 2 and 120 need 3.
    const uint64_t wantHashes = (stepCount + kStepsPerPoseHash - 1) / kStepsPerPoseHash;
    if (r.ok() && hashes != wantHashes)
        r.fail(std::to_string(hashes) + " pose hashes for " + std::to_string(stepCount) + " steps (want " +
               std::to_string(wantHashes) + ")");
    // The count equals wantHashes by now, so the step limit keeps it to 40,000 at most; a failed
    // read ends the loop.
    for (uint64_t k = 0; r.ok() && k < hashes; ++k) rec.poseHashes.push_back(r.u64("pose hash"));
    for (float& v : rec.finalPose.position) v = r.f32("final position");
    for (float& v : rec.finalPose.rotation) v = r.f32("final rotation");
    // Leftover bytes mean the payload does not have the expected layout, even though each field
    // could be read.
    if (r.ok() && r.left() != 0) r.fail(std::to_string(r.left()) + " bytes follow the final pose");
    if (!r.ok()) return fail("is damaged: " + r.error());
    // Reached only without a failure, so values that were stored in rec before their check failed
    // do not get out.
    res.record = std::move(rec);
    return res;
}

// File errors come back as text in the result: the error_code overload of file_size reports a
// missing file without throwing.
DecodeResult readAttemptFile(const std::string& path) {
    DecodeResult res;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        res.error = "replay " + path + ": cannot be read: " + ec.message();
        return res;
    }
    if (size > kMaxFileBytes) {
        res.error = "replay " + path + ": is " + std::to_string(size) +
                    " bytes, more than a replay can be (" + std::to_string(kMaxFileBytes) + ")";
        return res;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size_t(size), '\0');
    // A file that has become shorter since it was measured fails here as a short read. An empty
    // file passes and is then refused by decodeAttempt for lacking the magic.
    if (!in || !in.read(bytes.data(), std::streamsize(size))) {
        res.error = "replay " + path + ": cannot be read";
        return res;
    }
    return decodeAttempt(bytes, path);
}

// A strict ordering: attempts equal in outcome class, stars and step count give false both ways,
// so a caller that replaces its best only on true keeps the earlier one. Crashed and unfinished
// attempts rank alike in the first test.
bool betterAttempt(const AttemptRecord& a, const AttemptRecord& b) {
    const bool pa = a.outcome == Outcome::Parked, pb = b.outcome == Outcome::Parked;
    if (pa != pb) return pa;
    if (a.stars != b.stars) return a.stars > b.stars;
    return a.steps.size() < b.steps.size();
}

// Without BP_BUILD_ID, records carry "unknown". decodeAttempt checks only the id's length, so a
// differing build does not stop a file from loading.
std::string_view buildId() {
#ifdef BP_BUILD_ID
    return BP_BUILD_ID;
#else
    return "unknown";
#endif
}

}  // namespace replay
