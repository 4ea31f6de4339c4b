#pragma once
// The reference of every registered type for people who write scenes: what each does, and each
// field with its kind, default, range, role and purpose, all read from the type table. The
// runner prints it (`--list-types`, `--list-types=json`); docs/components.md is its Markdown.
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class TypeReference {
 public:
  // Types by name; defaults are read from a fresh instance of each type that can be made.
  static nlohmann::ordered_json Json();
  static std::string Markdown();
};

}  // namespace engine
