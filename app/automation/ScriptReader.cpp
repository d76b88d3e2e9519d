// Reading an automation script: the size, nesting, type and range checks every step
// passes before the script starts, and the UTF-8 repair every message and dump goes through.
#include "app/automation/ScriptReader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/JsonDepth.h"

using nlohmann::json;

namespace automation {

namespace {

// What a field of a step may hold. Numbers carry their accepted range, so a count
// cannot overflow and a wait cannot outlast the machine.
enum class Kind { String, Bool, Int, Number, Point, Points };
struct FieldRule {
    const char* name;
    Kind kind;
    double lo = 0, hi = 0;
};
struct StepRule {
    const char* verb;
    std::vector<FieldRule> fields;  // the verb's own field first
};

constexpr double kMaxCoord = 100000;  // pixels, either axis
constexpr double kIntMin = -2147483648.0, kIntMax = 2147483647.0;

const std::vector<StepRule>& stepRules() {
    static const std::vector<StepRule> rules = {
        {"wait", {{"wait", Kind::Number, 0, kMaxWaitSeconds}}},
        {"frames", {{"frames", Kind::Int, 0, double(kMaxFrames)}}},
        {"realtime", {{"realtime", Kind::Number, 0, kMaxWaitSeconds}}},
        {"tap", {{"tap", Kind::String}, {"arg", Kind::Int, kIntMin, kIntMax}, {"object", Kind::String}}},
        {"press", {{"press", Kind::String}, {"arg", Kind::Int, kIntMin, kIntMax}, {"object", Kind::String}}},
        {"release",
         {{"release", Kind::String}, {"arg", Kind::Int, kIntMin, kIntMax}, {"object", Kind::String}}},
        {"call", {{"call", Kind::String}, {"arg", Kind::Number, -1e9, 1e9}}},
        {"key", {{"key", Kind::String}, {"down", Kind::Bool}}},
        {"tilt", {{"tilt", Kind::Number, -kMaxTilt, kMaxTilt}}},
        {"touch", {{"touch", Kind::Points}}},
        {"drag",
         {{"drag", Kind::String},
          {"from", Kind::Point},
          {"to", Kind::Point},
          {"seconds", Kind::Number, 0, kMaxDragSeconds},
          {"arg", Kind::Int, kIntMin, kIntMax},
          {"object", Kind::String}}},
        {"dump", {{"dump", Kind::String}}},
    };
    return rules;
}

std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

bool inRange(const json& v, const FieldRule& r) {
    // Unsigned values above the signed range and signed values below zero both compare
    // correctly here; get<long>() would wrap the first to -1.
    if (v.is_number_unsigned()) return double(v.get<uint64_t>()) <= r.hi && double(v.get<uint64_t>()) >= r.lo;
    double d = v.get<double>();
    return std::isfinite(d) && d >= r.lo && d <= r.hi;
}

bool isPoint(const json& v) {
    if (!v.is_array() || v.size() != 2) return false;
    for (const json& c : v)
        if (!c.is_number() || !(std::abs(c.get<double>()) <= kMaxCoord)) return false;
    return true;
}

// Empty when the field is acceptable, else what it must be.
std::string checkField(const json& v, const FieldRule& r) {
    const std::string q = std::string("\"") + r.name + "\" ";
    switch (r.kind) {
        case Kind::String:
            if (!v.is_string()) return q + "must be a string";
            if (v.get_ref<const std::string&>().size() > kMaxNameLength)
                return q + "is longer than " + std::to_string(kMaxNameLength) + " characters";
            return "";
        case Kind::Bool:
            return v.is_boolean() ? "" : q + "must be true or false";
        case Kind::Int:
            if (!v.is_number_integer() || !inRange(v, r))
                return q + "must be an integer from " + fmt(r.lo) + " to " + fmt(r.hi);
            return "";
        case Kind::Number:
            if (!v.is_number() || !inRange(v, r))
                return q + "must be a number from " + fmt(r.lo) + " to " + fmt(r.hi);
            return "";
        case Kind::Point:
            return isPoint(v) ? "" : q + "must be [x, y] in pixels (at most " + fmt(kMaxCoord) + ")";
        case Kind::Points:
            if (!v.is_array() || v.size() > kMaxTouches)
                return q + "must be a list of at most " + std::to_string(kMaxTouches) + " [x, y]";
            for (const json& p : v)
                if (!isPoint(p))
                    return q + "must be a list of [x, y] in pixels (at most " + fmt(kMaxCoord) + ")";
            return "";
    }
    return "";
}

// Empty when the step is well formed. Steps of a kind not in the table are left to the
// runner, which reports them as unknown when reached.
std::string checkStep(const json& step) {
    const StepRule* rule = nullptr;
    std::string verbs;
    for (const StepRule& r : stepRules()) {
        if (!step.contains(r.verb)) continue;
        if (rule) return std::string("holds two actions, \"") + rule->verb + "\" and \"" + r.verb + "\"";
        rule = &r;
    }
    if (!rule) return "";
    for (auto it = step.begin(); it != step.end(); ++it) {
        if (it.key() == "comment") continue;
        const FieldRule* field = nullptr;
        for (const FieldRule& f : rule->fields)
            if (it.key() == f.name) field = &f;
        if (!field) {
            std::string known;
            for (const FieldRule& f : rule->fields)
                known += (known.empty() ? "" : ", ") + std::string(f.name);
            return "\"" + truncateUtf8(it.key(), 40) + "\" is not a field of a \"" + rule->verb +
                   "\" step (expected " + known + ")";
        }
        if (std::string why = checkField(it.value(), *field); !why.empty()) return why;
    }
    return "";
}

}  // namespace

std::string truncateUtf8(std::string_view text, size_t maxBytes) {
    std::string s = validUtf8(text);
    if (s.size() <= maxBytes) return s;
    size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut) + "...";
}

std::string validUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        if (ok) {
            static constexpr uint32_t kMinForLength[5] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kMinForLength[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (!ok) {
            out += "\xEF\xBF\xBD";  // U+FFFD
            ++i;
            continue;
        }
        out.append(s.substr(i, len));
        i += len;
    }
    return out;
}

namespace {

// Dumps are built by this file and the hosts' extensions: shallow trees, so recursion is safe.
json withValidText(const json& j) {
    if (j.is_string()) return validUtf8(j.get_ref<const std::string&>());
    if (j.is_array()) {
        json out = json::array();
        for (const json& e : j) out.push_back(withValidText(e));
        return out;
    }
    if (j.is_object()) {
        json out = json::object();
        for (auto it = j.begin(); it != j.end(); ++it) out[validUtf8(it.key())] = withValidText(it.value());
        return out;
    }
    return j;
}

}  // namespace

std::string dumpText(const json& dump) {
    // nlohmann's serialiser throws on bytes that are not UTF-8: a stray byte in a level
    // name, a path or a store key must not end the run. The replace handler is the
    // fallback for anything the copy missed.
    return withValidText(dump).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string describeStep(const json& step) {
    return truncateUtf8(dumpText(step), kMaxStepInMessage);
}

ScriptRead readScript(std::string_view text, const std::string& sourceName) {
    ScriptRead out;
    const std::string label = "script " + truncateUtf8(sourceName, 200);
    auto refuse = [&](int status, std::string message) {
        out.status = status;
        out.error = label + ": " + std::move(message);
        return std::move(out);
    };
    if (text.size() > kMaxScriptBytes)
        return refuse(1, "larger than " + std::to_string(kMaxScriptBytes) + " bytes");
    if (bp::jsonNestingExceeds(text, kMaxScriptDepth))
        return refuse(3, "nested deeper than " + std::to_string(kMaxScriptDepth) + " levels");
    json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return refuse(1, "not a JSON array of steps");
    for (size_t i = 0; i < parsed.size(); ++i) {
        std::string why = parsed[i].is_object() ? checkStep(parsed[i]) : "is not an object";
        if (!why.empty())
            return refuse(3, "step " + std::to_string(i + 1) + " " + describeStep(parsed[i]) + ": " + why);
    }
    out.ok = true;
    out.status = 0;
    out.steps = std::move(parsed);
    return out;
}

}  // namespace automation
