#pragma once
// Watch paths: how the trace and scripted `set` name a value.
//   Class.field                      a class-wide value
//   Object/Path:Component.field      a field of a component of an object (path from a root)
//   Prefs.key                        a saved entry
// In a watch, `*` matches any run of characters within a part (Prefs.*, *:RunController.*).
#include <string>
#include <utility>
#include <vector>

#include "engine/core/value.h"

namespace engine {

class Engine;

class ValuePaths {
 public:
  // Every value a watch pattern names right now, under its full path, sorted by path.
  static std::vector<std::pair<std::string, Value>> Read(const Engine& engine, const std::string& pattern);
  // Writes one value by its exact path; false, with the reason, when it cannot.
  static bool Write(Engine& engine, const std::string& path, const Value& value, std::string* why);
  // Why a pattern names nothing right now, with the nearest names it might have meant; empty
  // when it names something. Saved entries always read (an absent one as 0).
  static std::string WhyNothing(const Engine& engine, const std::string& pattern);
  // A pattern that cannot name anything (bad shape) is refused up front.
  static bool IsValidPattern(const std::string& pattern);
  static bool GlobMatch(std::string_view pattern, std::string_view text);
  // "Root/Child/Leaf" of an object.
  static std::string ObjectPath(const class GameObject* go);
};

}  // namespace engine
