/*
 * Converts floats to doubles by way of text, and reads bools and numbers back as a double.
 */
#include "engine/core/value.h"

#include <charconv>
#include <cstdlib>

namespace engine {

Value::Value(float f) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
  *r.ptr = '\0';
  // Casting 0.2f directly would store 0.20000000298.
  data = std::strtod(buf, nullptr);
}

double Value::number() const {
  switch (data.index()) {
    case 1: return std::get<bool>(data) ? 1.0 : 0.0;
    case 2: return static_cast<double>(std::get<int64_t>(data));
    case 3: return std::get<double>(data);
    default: return 0.0;
  }
}

}  // namespace engine
