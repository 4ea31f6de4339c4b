#pragma once
// WrapMode: what an animation state does when its time runs past the clip's end (or, played
// backwards, before its start). Scenes and recipes write it by name ("Loop") or by its number
// in this list (0 to 4).
#include <string_view>

#include "engine/core/field_codec.h"

namespace engine {

enum class WrapMode {
  Default,       // the clip's own mode; a clip's Default plays Once
  Once,          // stops at the end, after showing the last key for one frame
  Loop,          // starts over at the start
  PingPong,      // runs back and forth
  ClampForever,  // holds the last key and keeps playing
};

const char* WrapModeName(WrapMode mode);
// By name or by number, as a scene writes it; false for anything else.
bool ParseWrapMode(const nlohmann::json& j, WrapMode& out);

template <>
struct FieldCodec<WrapMode, void> {
  static constexpr bool kIsRef = false;
  static void Load(WrapMode& v, const nlohmann::json& j, LoadContext& ctx);
  static Value Read(const WrapMode& v) { return Value(WrapModeName(v)); }
  static bool Write(WrapMode& v, const Value& x);
};

}  // namespace engine
