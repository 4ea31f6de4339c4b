#pragma once
// Tests that need something of the machine (a GL context, packaged test files, a runner that can
// render). Without it a test skips on a developer's machine; under CI (CI=true) it fails with the
// same reason, so a missing install step cannot pass as a green run.
#include <gtest/gtest.h>

namespace testing_support {

bool InCi();

}  // namespace testing_support

#define TILTWAY_SKIP_OR_FAIL_IN_CI(why)                                                \
  do {                                                                                 \
    if (::testing_support::InCi()) GTEST_FAIL() << "needed under CI=true: " << why; \
    GTEST_SKIP() << why;                                                               \
  } while (0)
