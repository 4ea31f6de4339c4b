#include <gtest/gtest.h>

#include "game.h"

namespace {

// gtest skips every test of a suite whose SetUpTestSuite failed, and CTest takes a skip for no
// failure: each of those tests fails instead, pointing at the set-up's own report.
class FailedSuiteSetUp : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override {
    const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
    if (suite && suite->ad_hoc_test_result().Failed()) ADD_FAILURE() << "the suite's set-up failed: see above";
  }
};

}  // namespace

int main(int argc, char** argv) {
  game::RegisterTypes();
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new FailedSuiteSetUp);
  return RUN_ALL_TESTS();
}
