/*
 * Turns wrap modes into names and back, with both reverse lookups walking the one table kModes.
 * FromName compares against WrapModeName, so the text that Read gives is what Load and Write
 * accept, and a failed lookup leaves the caller's mode as it was.
 */
#include "engine/anim/wrap_mode.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// A mode left out of this table would still have a name to write but could not be read back by
// name or number.
constexpr WrapMode kModes[] = {WrapMode::Default, WrapMode::Once, WrapMode::Loop,
                               WrapMode::PingPong, WrapMode::ClampForever};

bool FromName(std::string_view name, WrapMode& out) {
  for (WrapMode m : kModes)
    if (name == WrapModeName(m)) {
      out = m;
      return true;
    }
  return false;
}
// Compares exactly, without rounding: 2.0 gives Loop, while 2.5 or 7 matches no mode.
bool FromNumber(double d, WrapMode& out) {
  for (WrapMode m : kModes)
    if (d == static_cast<double>(m)) {
      out = m;
      return true;
    }
  return false;
}
}  // namespace

const char* WrapModeName(WrapMode mode) {
  switch (mode) {
    case WrapMode::Default:
      return "Default";
    case WrapMode::Once:
      return "Once";
    case WrapMode::Loop:
      return "Loop";
    case WrapMode::PingPong:
      return "PingPong";
    case WrapMode::ClampForever:
      return "ClampForever";
  }
  return "Default";
}

bool ParseWrapMode(const nlohmann::json& j, WrapMode& out) {
  if (j.is_string()) return FromName(j.get<std::string>(), out);
  if (j.is_number()) return FromNumber(j.get<double>(), out);
  return false;
}

void FieldCodec<WrapMode, void>::Load(WrapMode& v, const nlohmann::json& j, LoadContext& ctx) {
  if (!ParseWrapMode(j, v))
    ctx.Fail("expected a wrap mode (Default, Once, Loop, PingPong or ClampForever), found " +
             j.dump());
}

bool FieldCodec<WrapMode, void>::Write(WrapMode& v, const Value& x) {
  if (const std::string* t = x.text()) return FromName(*t, v);
  return x.isNumber() && FromNumber(x.number(), v);
}

}  // namespace engine
