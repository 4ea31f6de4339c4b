#pragma once
// Between JSON (scripts, traces) and Value (what reflection reads and writes).
#include <nlohmann/json_fwd.hpp>

#include "engine/core/value.h"

namespace engine {

nlohmann::json ValueToJson(const Value& v);
// Objects and lists with anything but numbers give a null Value.
Value JsonToValue(const nlohmann::json& j);

}  // namespace engine
