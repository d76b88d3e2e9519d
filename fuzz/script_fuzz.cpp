// libFuzzer target for the automation script reader. Besides "never crash, never throw",
// it checks on every input: a refused script has a status of 1 or 3 and a bounded message
// that is valid UTF-8 and names the file; an accepted one quotes each step in a bounded,
// valid UTF-8 form, and the UTF-8 repair is idempotent.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/automation/ScriptReader.h"

namespace {

void check(bool ok, const char* what, const std::string& detail) {
    if (ok) return;
    std::fprintf(stderr, "%s: %s\n", what, detail.substr(0, 2000).c_str());
    std::abort();
}

bool isValidUtf8(const std::string& s) {
    return automation::validUtf8(s) == s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string repaired = automation::validUtf8(text);
    check(isValidUtf8(repaired), "repair is not idempotent", repaired);

    automation::ScriptRead r = automation::readScript(text, "fuzz.json");
    if (!r.ok) {
        check(r.status == 1 || r.status == 3, "refused with an odd status", std::to_string(r.status));
        check(r.error.rfind("script fuzz.json: ", 0) == 0, "message does not name the file", r.error);
        check(r.error.size() < 1000, "message too long", r.error);
        check(isValidUtf8(r.error), "message is not UTF-8", r.error);
        return 0;
    }
    check(r.steps.is_array(), "accepted something that is not an array", r.steps.dump());
    for (const auto& step : r.steps) {
        const std::string quoted = automation::describeStep(step);
        check(quoted.size() <= automation::kMaxStepInMessage + 3, "step quoted too long", quoted);
        check(isValidUtf8(quoted), "step quoted as invalid UTF-8", quoted);
    }
    const std::string dumped = automation::dumpText(r.steps);
    check(!nlohmann::json::parse(dumped, nullptr, false).is_discarded(), "dump text does not parse", dumped);
    return 0;
}
