// The statics that live for one run of the game (a class's run flags, the package's
// globals) stay declared where their classes say, and each class registers how to put
// them back to their start-of-run values:
//
//   static inline bool isoneTime = false;
//   static inline const bp::RunStateReset resetRunFlags{[] { isoneTime = false; }};
//
// resetRunState() runs every registered reset: the game calls it when a run starts,
// the test runner before every test, so no test sees what an earlier one left.
#pragma once

#include <functional>
#include <vector>

namespace bp {

// Registers `reset` for the lifetime of the program (hold it in a static).
class RunStateReset {
  public:
    explicit RunStateReset(std::function<void()> reset) { registry().push_back(std::move(reset)); }
    RunStateReset(const RunStateReset&) = delete;
    RunStateReset& operator=(const RunStateReset&) = delete;

    static void resetAll() {
        for (const auto& r : registry()) r();
    }
    static size_t count() { return registry().size(); }

  private:
    // Made on first use, so registrations from any translation unit find it.
    static std::vector<std::function<void()>>& registry() {
        static std::vector<std::function<void()>> all;
        return all;
    }
};

// Puts every registered run-lifetime static back to its start-of-run value.
inline void resetRunState() {
    RunStateReset::resetAll();
}

}  // namespace bp
