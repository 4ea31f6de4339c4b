/*
 * Reads the CI variable: unset, empty, 0 or false means no, otherwise yes.
 */
#include "support/needs.h"

#include <cstdlib>
#include <string_view>

namespace testing_support {

bool InCi() {
  const char* ci = std::getenv("CI");
  if (!ci) return false;
  const std::string_view v(ci);
  return !v.empty() && v != "0" && v != "false";
}

}  // namespace testing_support
