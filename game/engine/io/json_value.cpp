/*
 * Converts between Value and JSON by the type each one currently holds; what has no counterpart
 * becomes null in either direction.
 */
#include "engine/io/json_value.h"

#include <nlohmann/json.hpp>

namespace engine {

nlohmann::json ValueToJson(const Value& v) {
  switch (v.data.index()) {
    // The case numbers are positions in Value's variant, so reordering its alternatives breaks
    // this switch.
    case 1: return std::get<bool>(v.data);
    case 2: return std::get<int64_t>(v.data);
    case 3: return std::get<double>(v.data);
    case 4: return std::get<std::string>(v.data);
    case 5: return std::get<std::vector<double>>(v.data);
    default: return nullptr;
  }
}

Value JsonToValue(const nlohmann::json& j) {
  if (j.is_boolean()) return Value(j.get<bool>());
  // Must come before is_number, which is true for integers too and would turn them into doubles.
  if (j.is_number_integer()) return Value(j.get<int64_t>());
  if (j.is_number()) return Value(j.get<double>());
  if (j.is_string()) return Value(j.get<std::string>());
  if (j.is_array()) {
    std::vector<double> out;
    for (auto& e : j) {
      if (!e.is_number()) return Value();
      out.push_back(e.get<double>());
    }
    return Value(std::move(out));
  }
  return Value();
}

}  // namespace engine
