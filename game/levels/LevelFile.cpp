// Level file parser, validator and canonical writer. The parser walks the JSON tree
// with explicit type checks instead of nlohmann's throwing accessors, so every
// problem becomes a LevelError that names the field; the first problem wins.
#include "game/levels/LevelFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/JsonDepth.h"

namespace levels {

using Json = nlohmann::json;

// Joins the parts as "file: field: message". A problem with the file as a whole has an empty
// field, and that part is then left out, colon included: "level_007.json: not a regular file"
// against "level_007.json: obstacles/3/yaw: expected a number, found a string".
std::string LevelError::text() const {
    std::string out = file;
    if (!field.empty()) out += ": " + field;
    out += ": " + message;
    return out;
}

namespace {

// Limits of the values a level may hold. They are generous for designers and tight
// enough that no later stage (physics, rendering, the autopilot) sees absurd numbers.
constexpr double kMaxCoord = 1000;  // metres from the origin, x and z
// Metres, for the y of every position; a base may lie a little below the ground.
constexpr double kMinHeight = -10, kMaxHeight = 100;
// Degrees either way, so a heading can be written as -90 or as 270.
constexpr double kMaxYaw = 360;
constexpr double kMaxSize = 200;
// Larger than kMinSize because it bounds the finish and trigger boxes, which have no default size
// to fall back on.
constexpr double kMinVolumeSize = 0.05;
constexpr double kMinSize = 0.001;   // 1 mm: keeps the bound exact at the writer's 0.1 mm rounding
constexpr double kMaxGround = 1000;  // every float below 1024 survives the 0.1 mm round trip
constexpr double kMaxSpeed = 10;
// Both length limits are compared with std::string::size(), so they count bytes, and a non-ASCII
// letter in a name uses more than one.
constexpr size_t kMaxNameLength = 80;
constexpr size_t kMaxKindLength = 32;

// The number a file's name gives it ("…/level_007.json" is 7), or -1 for any other name.
int numberFromFileName(std::string_view file) {
    // Only the part after the last slash is compared, so the same file gives the same number
    // whatever directory its path names.
    const size_t slash = file.find_last_of('/');
    std::string_view base = slash == std::string_view::npos ? file : file.substr(slash + 1);
    // The shape is fixed at 6 + 3 + 5 = 14 characters. Testing the length first keeps the substr
    // calls within the string, as substr throws when its start lies past the end.
    if (base.size() != 14 || base.substr(0, 6) != "level_" || base.substr(9) != ".json") return -1;
    int n = 0;
    for (char c : base.substr(6, 3)) {
        // Any non-digit makes the name an ordinary one, so "level_0a7.json" gives -1 and
        // parseLevel skips its comparison of numbers.
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// nlohmann keeps the last of two equal keys without a word; a level file that says a
// thing twice is refused instead, naming the object and the key.
struct DuplicateKeyFinder {
    // What is known of one container that has been opened and not yet closed. Of keys, key and
    // index, an object uses the first two and an array the last.
    struct Frame {
        bool isObject = false;
        std::vector<std::string> keys;
        std::string key;   // the member being read, in an object
        size_t index = 0;  // the next element, in an array
    };
    // The open containers from the outermost to the innermost; a start event pushes one and an end
    // event pops it.
    std::vector<Frame> stack;
    std::string field, key;  // set once a duplicate is seen

    // The path of the innermost container: each outer frame's member or element on the way in.
    std::string path() const {
        // For a second "yaw" in the first obstacle the stack is the root with key "obstacles", the
        // array with index 1, and the obstacle itself. The loop leaves out the last frame, so the
        // result is "obstacles/0".
        std::string p;
        for (size_t i = 0; i + 1 < stack.size(); ++i) {
            const Frame& f = stack[i];
            // index was already moved on when the current element began, hence the - 1.
            p += (p.empty() ? "" : "/") + (f.isObject ? f.key : std::to_string(f.index - 1));
        }
        return p;
    }
    // A value (scalar, object or array) starts inside the innermost container.
    void valueStarts() {
        // Only arrays count here; in an object the key event has already named the member.
        if (!stack.empty() && !stack.back().isObject) ++stack.back().index;
    }
    // The parser calls this for each event while it builds the tree. It only watches: the answer
    // is true in each case, since false would make nlohmann drop the value from the result.
    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                // Must run before the push, while the innermost frame is still the parent.
                // Afterwards it would look at the new container, and the parent array's index
                // would stay behind.
                valueStarts();
                stack.push_back({event == Json::parse_event_t::object_start, {}, {}, 0});
                break;
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                if (!stack.empty()) stack.pop_back();
                break;
            case Json::parse_event_t::key: {
                if (stack.empty()) break;
                Frame& f = stack.back();
                // Set even when the key is a duplicate, because path() needs the current member's
                // name for anything nested below it.
                f.key = parsed.get<std::string>();
                // The test on key keeps the first duplicate found, in line with the rule that the
                // first problem wins.
                if (key.empty() && std::find(f.keys.begin(), f.keys.end(), f.key) != f.keys.end()) {
                    key = f.key;
                    // This is the path of the object that holds the key, without the key itself;
                    // parseLevel joins the two.
                    field = path();
                }
                f.keys.push_back(f.key);
                break;
            }
            case Json::parse_event_t::value:
                valueStarts();
                break;
        }
        return true;
    }
};

// Words for the "found ..." half of a type error. The three number kinds nlohmann tells apart
// share one wording, as the file's author sees just a number.
std::string describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        default:
            return "an unsupported value";
    }
}

// %g drops trailing zeros, so a range reads [0.05, 200] and not [0.050000, 200.000000].
std::string fmtNum(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Checks a parsed tree and copies it into a LevelData. Each reading method returns true on
// success; on a problem it records the error through fail() and returns false, and its callers
// hand that false upwards. Paths are built with join() on the way down, so the error can name the
// exact element. One Reader serves one file, because the failed state is never cleared.
class Reader {
  public:
    explicit Reader(std::string_view file) { error_.file = std::string(file); }

    const LevelError& error() const { return error_; }

    // Returns false in both cases so that callers can write "return fail(...)". After the first
    // call the error is frozen, and a later message cannot replace the one nearest the cause.
    bool fail(const std::string& field, std::string message) {
        if (failed_) return false;
        failed_ = true;
        error_.field = field;
        error_.message = std::move(message);
        return false;
    }

    // The root has an empty path, so its members get no leading slash: "" and "route" give
    // "route", then "route" and 2 give "route/2".
    static std::string join(const std::string& base, const std::string& key) {
        return base.empty() ? key : base + "/" + key;
    }
    static std::string join(const std::string& base, size_t index) {
        return join(base, std::to_string(index));
    }

    // Rejects keys this format does not know, so a misspelt field is not silently ignored.
    bool onlyKeys(const Json& obj, const std::string& field, std::initializer_list<const char*> keys) {
        // nlohmann's default object is sorted by key, so with several unknown fields the
        // alphabetically first is reported, not the first in the file.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) {
                std::string list;
                for (const char* k : keys) list += (list.empty() ? "" : ", ") + std::string(k);
                return fail(join(field, it.key()), "unknown field (expected one of: " + list + ")");
            }
        }
        return true;
    }

    // Null means the key is absent. For a required key the error is then already recorded; for an
    // optional one nothing has failed, and the caller keeps its default. A key whose value is JSON
    // null is present, so "yaw": null reaches number() and is refused there as a wrong type. The
    // pointer refers into obj, which must outlive it.
    const Json* member(const Json& obj, const std::string& field, const char* key, bool required,
                       const char* why = nullptr) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) fail(join(field, key), why ? std::string("missing (") + why + ")" : "missing");
            return nullptr;
        }
        return &*it;
    }

    // The range is inclusive and is tested after rounding, so the stored value is what has to fit.
    // With a lower bound of 0.001, an input of 0.00096 becomes 9.6, then 10, then 0.001 and
    // passes, while 0.00094 becomes 0.0009 and is refused. On failure out keeps its old value.
    bool number(const Json& j, const std::string& field, double lo, double hi, double& out) {
        if (!j.is_number()) return fail(field, "expected a number, found " + describe(j));
        double v = j.get<double>();
        if (!std::isfinite(v)) return fail(field, "not a finite number");
        // Values are kept at the writer's 0.1 mm resolution, so a parsed level writes
        // back to the same numbers and reads back equal.
        if (std::fabs(v) < 1e12) v = std::round(v * 1e4) / 1e4;
        if (v == 0) v = 0;  // no negative zero
        if (v < lo || v > hi)
            return fail(field,
                        "value " + fmtNum(v) + " out of range [" + fmtNum(lo) + ", " + fmtNum(hi) + "]");
        out = v;
        return true;
    }
    // Range and rounding are settled in double; narrowing comes last, so the bounds are compared
    // without float error.
    bool number(const Json& j, const std::string& field, double lo, double hi, float& out) {
        double v = 0;
        if (!number(j, field, lo, hi, v)) return false;
        out = static_cast<float>(v);
        return true;
    }
    // Takes only numbers written as integers: 7.0 is a float to nlohmann and is refused. hi must
    // not be negative, since it is cast to unsigned for the first comparison; the callers pass 119
    // and 1.
    bool integer(const Json& j, const std::string& field, long lo, long hi, int& out) {
        if (!j.is_number_integer()) return fail(field, "expected an integer, found " + describe(j));
        // number_unsigned above LONG_MAX would wrap through get<long>; compare as unsigned first.
        if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(hi))
            return fail(field, "value out of range [" + std::to_string(lo) + ", " + std::to_string(hi) + "]");
        long long v = j.get<long long>();
        if (v < lo || v > hi)
            return fail(field, "value " + std::to_string(v) + " out of range [" + std::to_string(lo) + ", " +
                                   std::to_string(hi) + "]");
        // Cannot lose digits as long as lo and hi themselves fit an int, as they do for level and
        // direction.
        out = static_cast<int>(v);
        return true;
    }

    bool boolean(const Json& j, const std::string& field, bool& out) {
        if (!j.is_boolean()) return fail(field, "expected true or false, found " + describe(j));
        out = j.get<bool>();
        return true;
    }

    bool string(const Json& j, const std::string& field, size_t maxLen, std::string& out) {
        if (!j.is_string()) return fail(field, "expected a string, found " + describe(j));
        const auto& s = j.get_ref<const std::string&>();
        // The length is tested before the copy, so an overlong string is not duplicated into the
        // level.
        if (s.size() > maxLen) return fail(field, "longer than " + std::to_string(maxLen) + " characters");
        out = s;
        return true;
    }

    // Checks kind and length only; the elements are left to the caller. Callers run it before they
    // resize their vector, so the file's count is bounded before memory is reserved for it.
    bool array(const Json& j, const std::string& field, size_t maxLen, size_t minLen = 0) {
        if (!j.is_array()) return fail(field, "expected an array, found " + describe(j));
        if (j.size() > maxLen) return fail(field, "more than " + std::to_string(maxLen) + " entries");
        if (j.size() < minLen) return fail(field, "fewer than " + std::to_string(minLen) + " entries");
        return true;
    }

    bool object(const Json& j, const std::string& field) {
        if (!j.is_object()) return fail(field, "expected an object, found " + describe(j));
        return true;
    }

    // Callers index the array straight after this. On a const Json, operator[] does no bounds
    // check, so the exact length has to be proved here first.
    bool fixedArray(const Json& j, const std::string& field, size_t n) {
        if (!j.is_array())
            return fail(field,
                        "expected an array of " + std::to_string(n) + " numbers, found " + describe(j));
        if (j.size() != n)
            return fail(field,
                        "expected " + std::to_string(n) + " numbers, found " + std::to_string(j.size()));
        return true;
    }

    bool position3(const Json& j, const std::string& field, Float3& out) {
        if (!fixedArray(j, field, 3)) return false;
        // The && chain stops at the first bad component, and the index in the path shows which
        // one: "start/position/1" is the height.
        return number(j[0], join(field, 0), -kMaxCoord, kMaxCoord, out.x) &&
               number(j[1], join(field, 1), kMinHeight, kMaxHeight, out.y) &&
               number(j[2], join(field, 2), -kMaxCoord, kMaxCoord, out.z);
    }

    // lo differs by use: kMinVolumeSize for volumes and kMinSize for obstacles. The upper bound is
    // kMaxSize on all three axes.
    bool size3(const Json& j, const std::string& field, double lo, Float3& out) {
        if (!fixedArray(j, field, 3)) return false;
        return number(j[0], join(field, 0), lo, kMaxSize, out.x) &&
               number(j[1], join(field, 1), lo, kMaxSize, out.y) &&
               number(j[2], join(field, 2), lo, kMaxSize, out.z);
    }

    // "position" required, "yaw" optional (0).
    bool pose(const Json& obj, const std::string& field, Pose& out) {
        // The unknown-key check is left to the caller, because obj is the whole surrounding object
        // and also holds fields such as "shape" or "armLength".
        const Json* p = member(obj, field, "position", true);
        if (!p || !position3(*p, join(field, "position"), out.position)) return false;
        if (const Json* y = member(obj, field, "yaw", false))
            return number(*y, join(field, "yaw"), -kMaxYaw, kMaxYaw, out.yaw);
        return !failed_;
    }

    // Shared by the finish and the triggers. It allows just these three keys, so a caller with an
    // extra field must take that out first, as trigger() does.
    bool volume(const Json& j, const std::string& field, Volume& out) {
        if (!object(j, field) || !onlyKeys(j, field, {"position", "yaw", "size"})) return false;
        if (!pose(j, field, out.pose)) return false;
        const Json* s = member(j, field, "size", true);
        return s && size3(*s, join(field, "size"), kMinVolumeSize, out.size);
    }

    // The shape is read before the size, because it decides whether "size" may be left out and
    // which default takes its place.
    bool obstacle(const Json& j, const std::string& field, Obstacle& out) {
        if (!object(j, field) || !onlyKeys(j, field, {"shape", "position", "yaw", "size"})) return false;
        const Json* sh = member(j, field, "shape", true);
        if (!sh) return false;
        std::string name;
        if (!string(*sh, join(field, "shape"), 32, name)) return false;
        bool found = false;
        for (size_t i = 0; i < kShapeNames.size(); ++i) {
            if (kShapeNames[i] == name) {
                // The index in kShapeNames is used as the enum value, so that table must keep the
                // order of Shape. Entries swapped in one place only would silently turn one shape
                // into another.
                out.shape = static_cast<Shape>(i);
                found = true;
            }
        }
        if (!found) {
            std::string list;
            for (auto n : kShapeNames) list += (list.empty() ? "" : ", ") + std::string(n);
            return fail(join(field, "shape"),
                        "unknown shape \"" + name + "\" (expected one of: " + list + ")");
        }
        if (!pose(j, field, out.pose)) return false;
        if (const Json* s =
                member(j, field, "size", sizeRequired(out.shape), "this shape has no default size"))
            return size3(*s, join(field, "size"), kMinSize, out.size);
        // No "size" was found. Either the shape requires one and member() has recorded the error,
        // or it is optional and the default applies; failed_ tells the two apart.
        if (failed_) return false;
        out.size = defaultSize(out.shape);
        return true;
    }

    bool obstacles(const Json& obj, const char* key, std::vector<Obstacle>& out) {
        const Json* list = member(obj, "", key, false);
        // An absent list is a valid level with no such obstacles, and out stays as it was.
        if (!list) return true;
        if (!array(*list, key, kMaxObstacles)) return false;
        // Creates the elements up front so that each is filled in place. If one fails, the rest
        // stay at their defaults, and parseLevel drops the whole level.
        out.resize(list->size());
        for (size_t i = 0; i < list->size(); ++i)
            if (!obstacle((*list)[i], join(key, i), out[i])) return false;
        return true;
    }

    bool trigger(const Json& j, const std::string& field, Trigger& out) {
        if (!object(j, field) || !onlyKeys(j, field, {"tag", "position", "yaw", "size"})) return false;
        const Json* t = member(j, field, "tag", true);
        if (!t || !string(*t, join(field, "tag"), 32, out.tag)) return false;
        // Matching is exact, including case; any other tag is refused here and not carried into
        // the level.
        if (out.tag != "SteerTrigger" && out.tag != "BreakTrigger")
            return fail(join(field, "tag"),
                        "unknown trigger tag \"" + out.tag + "\" (expected SteerTrigger or BreakTrigger)");
        // volume() refuses unknown keys, so it gets a copy without "tag". The copy is small, as
        // onlyKeys has already limited the object to four fields.
        Json rest = j;
        rest.erase("tag");
        return volume(rest, field, out.volume);
    }

    bool decoration(const Json& j, const std::string& field, Decoration& out) {
        if (!object(j, field) || !onlyKeys(j, field, {"kind", "position", "yaw", "size"})) return false;
        const Json* k = member(j, field, "kind", true);
        if (!k || !string(*k, join(field, "kind"), kMaxKindLength, out.kind)) return false;
        // Needed as a separate test, since the character loop below would accept an empty name.
        if (out.kind.empty()) return fail(join(field, "kind"), "empty");
        for (char c : out.kind)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
                return fail(join(field, "kind"), "\"" + out.kind + "\": only a-z, 0-9 and _ are allowed");
        if (!pose(j, field, out.pose)) return false;
        // Without "size" the three components keep their 0, which has the same meaning as zeros
        // written in the file. That is why the lower bound here is 0 and not kMinSize.
        if (const Json* s = member(j, field, "size", false)) {
            // 0 in a component means "the visualiser's default".
            if (!fixedArray(*s, join(field, "size"), 3)) return false;
            std::string sf = join(field, "size");
            return number((*s)[0], join(sf, 0), 0, kMaxSize, out.size.x) &&
                   number((*s)[1], join(sf, 1), 0, kMaxSize, out.size.y) &&
                   number((*s)[2], join(sf, 2), 0, kMaxSize, out.size.z);
        }
        return !failed_;
    }

    bool barrier(const Json& j, const std::string& field, Barrier& out) {
        if (!object(j, field) ||
            !onlyKeys(j, field, {"position", "yaw", "armLength", "armHeight", "openAngle", "openSeconds"}))
            return false;
        if (!pose(j, field, out.pose)) return false;
        // One row for each optional number, with an inclusive range and the member it fills. A key
        // that is absent leaves its member untouched, so the default given in Barrier stands.
        struct Opt {
            const char* key;
            double lo, hi;
            float* dst;
        } opts[] = {{"armLength", 0.5, 30, &out.armLength},
                    {"armHeight", 0.2, 4, &out.armHeight},
                    {"openAngle", 1, 90, &out.openAngle},
                    {"openSeconds", 0.05, 10, &out.openSeconds}};
        for (const Opt& o : opts)
            if (const Json* v = member(j, field, o.key, false))
                if (!number(*v, join(field, o.key), o.lo, o.hi, *o.dst)) return false;
        return true;
    }

    bool waypoint(const Json& j, const std::string& field, Waypoint& out) {
        if (!object(j, field) || !onlyKeys(j, field, {"position", "direction", "speed"})) return false;
        const Json* p = member(j, field, "position", true);
        if (!p) return false;
        std::string pf = join(field, "position");
        // A waypoint lies on the ground, so its position has two numbers, and the second is z, not
        // y.
        if (!fixedArray(*p, pf, 2) || !number((*p)[0], join(pf, 0), -kMaxCoord, kMaxCoord, out.x) ||
            !number((*p)[1], join(pf, 1), -kMaxCoord, kMaxCoord, out.z))
            return false;
        const Json* d = member(j, field, "direction", true);
        if (!d) return false;
        int dir = 0;
        if (!integer(*d, join(field, "direction"), -1, 1, dir)) return false;
        // The range -1 to 1 lets 0 through, but it is no driving direction, so it is refused
        // separately.
        if (dir == 0) return fail(join(field, "direction"), "expected 1 (forward) or -1 (reverse), found 0");
        out.direction = dir;
        const Json* s = member(j, field, "speed", true);
        return s && number(*s, join(field, "speed"), 0.05, kMaxSpeed, out.speed);
    }

    // Fills out as it goes, so after a false result it holds a partly read level that must not be
    // used; parseLevel moves it into the result only on true. Optional fields that are absent keep
    // the defaults of LevelData.
    bool level(const Json& root, LevelData& out) {
        if (!object(root, "")) return false;
        if (!onlyKeys(root, "",
                      {"format", "level", "name", "theme", "isreveseCheck", "ground", "start", "finish",
                       "obstacles", "triggers", "barrier", "afterBrake", "decorations", "route"}))
            return false;

        const Json* f = member(root, "", "format", true);
        if (!f) return false;
        if (!f->is_number_integer()) return fail("format", "expected an integer, found " + describe(*f));
        // Tested before any other value is read, so the values of a file with another format
        // number are not interpreted by this format's rules.
        if (f->get<long long>() != kFormatVersion)
            return fail("format", "unsupported format version " + f->dump() + " (this build reads " +
                                      std::to_string(kFormatVersion) + ")");
        out.format = kFormatVersion;

        const Json* lv = member(root, "", "level", true);
        if (!lv || !integer(*lv, "level", 0, kLevelCount - 1, out.level)) return false;

        if (const Json* n = member(root, "", "name", false))
            if (!string(*n, "name", kMaxNameLength, out.name)) return false;

        const Json* th = member(root, "", "theme", true);
        if (!th) return false;
        std::string theme;
        if (!string(*th, "theme", 32, theme)) return false;
        bool found = false;
        for (size_t i = 0; i < kThemeNames.size(); ++i) {
            if (kThemeNames[i] == theme) {
                // As with shapes, the position in kThemeNames is the enum value, so the two orders
                // must agree.
                out.theme = static_cast<Theme>(i);
                found = true;
            }
        }
        if (!found)
            return fail("theme", "unknown theme \"" + theme +
                                     "\" (expected city_day, business_evening or port_night)");

        if (const Json* r = member(root, "", "isreveseCheck", false))
            if (!boolean(*r, "isreveseCheck", out.isreveseCheck)) return false;

        // The whole block may be left out, which keeps the 60 by 100 m default. Once it is there,
        // "size" is required and only "center" is optional.
        if (const Json* g = member(root, "", "ground", false)) {
            if (!object(*g, "ground") || !onlyKeys(*g, "ground", {"size", "center"})) return false;
            if (const Json* s = member(*g, "ground", "size", true)) {
                if (!fixedArray(*s, "ground/size", 2) ||
                    !number((*s)[0], "ground/size/0", 1, kMaxGround, out.groundWidth) ||
                    !number((*s)[1], "ground/size/1", 1, kMaxGround, out.groundLength))
                    return false;
            } else {
                // member() has already recorded "ground/size" as missing.
                return false;
            }
            if (const Json* c = member(*g, "ground", "center", false)) {
                if (!fixedArray(*c, "ground/center", 2) ||
                    !number((*c)[0], "ground/center/0", -kMaxCoord, kMaxCoord, out.groundCenterX) ||
                    !number((*c)[1], "ground/center/1", -kMaxCoord, kMaxCoord, out.groundCenterZ))
                    return false;
            }
        }

        const Json* st = member(root, "", "start", true, "the bus's start pose");
        if (!st || !object(*st, "start") || !onlyKeys(*st, "start", {"position", "yaw"}) ||
            !pose(*st, "start", out.start))
            return false;

        const Json* fin = member(root, "", "finish", true, "every level needs a finish volume");
        if (!fin || !volume(*fin, "finish", out.finish)) return false;

        if (!obstacles(root, "obstacles", out.obstacles)) return false;

        if (const Json* t = member(root, "", "triggers", false)) {
            if (!array(*t, "triggers", kMaxTriggers)) return false;
            out.triggers.resize(t->size());
            for (size_t i = 0; i < t->size(); ++i)
                if (!trigger((*t)[i], join("triggers", i), out.triggers[i])) return false;
        }

        if (const Json* b = member(root, "", "barrier", false)) {
            // The flag depends on the key being present, so an object holding only "position" is a
            // barrier too, with default arm values.
            out.hasBarrier = true;
            if (!barrier(*b, "barrier", out.barrier)) return false;
        }
        if (!obstacles(root, "afterBrake", out.afterBrake)) return false;

        if (const Json* d = member(root, "", "decorations", false)) {
            if (!array(*d, "decorations", kMaxDecorations)) return false;
            out.decorations.resize(d->size());
            for (size_t i = 0; i < d->size(); ++i)
                if (!decoration((*d)[i], join("decorations", i), out.decorations[i])) return false;
        }

        const Json* rt = member(root, "", "route", true, "the reference route to the bay");
        // The minimum of 2 guarantees at least one leg between two points.
        if (!rt || !array(*rt, "route", kMaxWaypoints, 2)) return false;
        out.route.resize(rt->size());
        for (size_t i = 0; i < rt->size(); ++i) {
            if (!waypoint((*rt)[i], join("route", i), out.route[i])) return false;
            if (i > 0) {
                float dx = out.route[i].x - out.route[i - 1].x, dz = out.route[i].z - out.route[i - 1].z;
                // Compares squared distances with (1 cm) squared, which saves a square root. Steps
                // of 0.006 in x and z give 0.000072, below 0.0001, and are refused; 0.008 in both
                // gives 0.000128 and passes. Only neighbours are compared, so a route may come
                // back to an earlier point.
                if (dx * dx + dz * dz < 0.01f * 0.01f)
                    return fail(join(join("route", i), "position"), "same point as the waypoint before it");
            }
        }
        return true;
    }

  private:
    LevelError error_;
    bool failed_ = false;
};

// ---- writer

std::string num(float v) {
    // Rounding in double hides the float's tail: 0.1f is about 0.1000000015 as a double and comes
    // out as 0.1. The step matches the one in Reader::number, so what is written here reads back
    // as the same float within the format's limits.
    double r = std::round(static_cast<double>(v) * 1e4) / 1e4;
    // Without this a tiny negative value, which rounds to negative zero, would be written as "-0".
    if (r == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", r);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The point ends the trimming of zeros, so "100.0000" becomes "100." and then "100", and does
    // not shrink to "1".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// dump() adds the quotes and escapes what JSON needs escaped. It throws when the text is not valid
// UTF-8.
std::string str(const std::string& s) {
    return Json(s).dump();
}

std::string vec3(const Float3& v) {
    return "[" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + "]";
}

// Gives the members without braces, so each caller can put its own fields before or after them in
// the same object.
std::string poseFields(const Pose& p) {
    return "\"position\": " + vec3(p.position) + ", \"yaw\": " + num(p.yaw);
}

// The size is written in full even where the reader filled in a default, so a rewritten file no
// longer follows later changes to the default.
std::string obstacleLine(const Obstacle& o) {
    return "{\"shape\": " + str(std::string(shapeName(o.shape))) + ", " + poseFields(o.pose) +
           ", \"size\": " + vec3(o.size) + "}";
}

void list(std::ostringstream& out, const char* key, size_t n, const std::function<std::string(size_t)>& line,
          bool last = false) {
    // Puts one element on each line, which keeps a change to one obstacle a one-line difference.
    // With n = 0 it writes "[]" on the key's own line. last drops the comma after the closing
    // bracket, as JSON allows none before the final brace.
    out << "  \"" << key << "\": [";
    for (size_t i = 0; i < n; ++i) out << (i ? ",\n    " : "\n    ") << line(i);
    out << (n ? "\n  ]" : "]") << (last ? "\n" : ",\n");
}

}  // namespace

// Runs the checks from cheap to costly: byte count, nesting depth, syntax, duplicate keys, then
// the fields. result.level is set only when all of them pass; otherwise result.error describes the
// first problem. Exceptions derived from std::exception that arise while parsing or reading are
// turned into such an error too.
LevelParseResult parseLevel(std::string_view text, std::string_view fileName) {
    LevelParseResult result;
    Reader reader(fileName);
    if (text.size() > kMaxLevelFileBytes) {
        reader.fail("", "file larger than " + std::to_string(kMaxLevelFileBytes) + " bytes");
        result.error = reader.error();
        return result;
    }
    if (bp::jsonNestingExceeds(text, kMaxJsonDepth)) {
        reader.fail("", "not a level file: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        result.error = reader.error();
        return result;
    }
    try {
        DuplicateKeyFinder dup;
        // nlohmann stores its callback by value in a std::function. std::ref makes that copy refer
        // to dup; without it the findings would land in the copy and the test below would see an
        // empty key.
        Json root = Json::parse(text.begin(), text.end(), std::ref(dup));
        // Has to come before the fields are read, as the tree holds just one of the two values by
        // now and looks complete.
        if (!dup.key.empty()) {
            reader.fail(Reader::join(dup.field, dup.key), "the key \"" + dup.key + "\" appears twice");
            result.error = reader.error();
            return result;
        }
        LevelData data;
        if (reader.level(root, data)) {
            const int named = numberFromFileName(fileName);
            // A name outside the level_NNN.json pattern gives -1 and skips this check, so text
            // from elsewhere can be parsed under any label.
            if (named >= 0 && data.level != named) {
                reader.fail("level", "level " + std::to_string(data.level) + " in the file of level " +
                                         std::to_string(named) + " (the number must match the file name)");
                result.error = reader.error();
                return result;
            }
            result.level = std::move(data);
            return result;
        }
    } catch (const Json::parse_error& e) {
        // e.what() reads "[json.exception.parse_error.101] parse error at line 1, column 3: ...".
        std::string what = e.what();
        auto pos = what.find("] ");
        reader.fail("", "not valid JSON: " + (pos == std::string::npos ? what : what.substr(pos + 2)));
    } catch (const Json::out_of_range& e) {
        // A number beyond a double while parsing: "[json.exception.out_of_range.406] number overflow ...".
        std::string what = e.what();
        auto pos = what.find("] ");
        reader.fail("", "not valid JSON: " + (pos == std::string::npos ? what : what.substr(pos + 2)));
    } catch (const std::exception& e) {
        // Must stay the last handler: nlohmann's exceptions also derive from std::exception and
        // would otherwise be caught here with the less precise wording.
        reader.fail("", std::string("could not be read: ") + e.what());
    }
    result.error = reader.error();
    return result;
}

LevelParseResult readLevelFile(const std::string& path) {
    LevelParseResult r;
    // Non-blocking, so a FIFO cannot hold the open; anything but a regular file is refused
    // before a byte is read (a FIFO would hang the read, a device never ends).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        r.error = {path, "", "cannot open the file (missing or unreadable)"};
        return r;
    }
    struct stat st {};
    // Asks about the open descriptor and not the path, so the answer holds for the very file that
    // is read below, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        r.error = {path, "", "not a regular file"};
        return r;
    }
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buf, sizeof buf);
        // A signal that interrupts the read is no error; the same read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            r.error = {path, "", std::string("read error: ") + std::strerror(errno)};
            return r;
        }
        if (got == 0) break;
        text.append(buf, static_cast<size_t>(got));
        // Stops once the limit is passed, so at most one buffer more than the limit is held. The
        // closed file then goes to parseLevel, which refuses the oversized text with its own
        // message.
        if (text.size() > kMaxLevelFileBytes) break;
    }
    ::close(fd);
    return parseLevel(text, path);
}

// Writes the fields in a fixed order and with fixed spacing, so equal levels give identical text.
// Optional fields are written out with their current values, except for the barrier. Nothing is
// checked against the reader's limits here; parseLevel does that when the text is read back.
std::string writeLevel(const LevelData& l) {
    std::ostringstream out;
    out << "{\n";
    out << "  \"format\": " << l.format << ",\n";
    out << "  \"level\": " << l.level << ",\n";
    out << "  \"name\": " << str(l.name) << ",\n";
    out << "  \"theme\": " << str(std::string(themeName(l.theme))) << ",\n";
    out << "  \"isreveseCheck\": " << (l.isreveseCheck ? "true" : "false") << ",\n";
    out << "  \"ground\": {\"size\": [" << num(l.groundWidth) << ", " << num(l.groundLength)
        << "], \"center\": [" << num(l.groundCenterX) << ", " << num(l.groundCenterZ) << "]},\n";
    out << "  \"start\": {" << poseFields(l.start) << "},\n";
    out << "  \"finish\": {" << poseFields(l.finish.pose) << ", \"size\": " << vec3(l.finish.size) << "},\n";
    list(out, "obstacles", l.obstacles.size(), [&](size_t i) { return obstacleLine(l.obstacles[i]); });
    list(out, "triggers", l.triggers.size(), [&](size_t i) {
        const Trigger& t = l.triggers[i];
        return "{\"tag\": " + str(t.tag) + ", " + poseFields(t.volume.pose) +
               ", \"size\": " + vec3(t.volume.size) + "}";
    });
    // The reader takes the presence of this key as the flag, so without a barrier the key is left
    // out altogether, and values left in l.barrier are not kept.
    if (l.hasBarrier) {
        const Barrier& b = l.barrier;
        out << "  \"barrier\": {" << poseFields(b.pose) << ", \"armLength\": " << num(b.armLength)
            << ", \"armHeight\": " << num(b.armHeight) << ", \"openAngle\": " << num(b.openAngle)
            << ", \"openSeconds\": " << num(b.openSeconds) << "},\n";
    }
    list(out, "afterBrake", l.afterBrake.size(), [&](size_t i) { return obstacleLine(l.afterBrake[i]); });
    list(out, "decorations", l.decorations.size(), [&](size_t i) {
        const Decoration& d = l.decorations[i];
        return "{\"kind\": " + str(d.kind) + ", " + poseFields(d.pose) + ", \"size\": " + vec3(d.size) + "}";
    });
    list(
        out, "route", l.route.size(),
        [&](size_t i) {
            const Waypoint& w = l.route[i];
            return "{\"position\": [" + num(w.x) + ", " + num(w.z) +
                   "], \"direction\": " + std::to_string(w.direction) + ", \"speed\": " + num(w.speed) + "}";
        },
        true);
    // The route was written with last set, so no comma stands before this brace. A field added
    // after it must take over that flag.
    out << "}\n";
    return out.str();
}

bool writeLevelFile(const LevelData& level, const std::string& path) {
    // Binary mode keeps "\n" as a single byte on each platform; trunc removes the old content, so
    // a shorter level leaves no remains behind it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << writeLevel(level);
    // Text may still sit in the stream's buffer, where a full disk would go unnoticed. Flushing
    // first makes such an error part of the returned result.
    return static_cast<bool>(out.flush());
}

}  // namespace levels
