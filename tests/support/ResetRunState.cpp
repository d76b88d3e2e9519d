// Linked into every test executable: the run's statics are put back before each test,
// as a new run of the game does, so no test sees what an earlier one left.
#include <gtest/gtest.h>

#include "core/RunState.h"

namespace {

class ResetBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { bp::resetRunState(); }
};

[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest);
    return true;
}();

}  // namespace
