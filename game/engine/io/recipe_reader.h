#pragma once
// RecipeReader: typed, range-checked fields of an asset recipe. Every problem throws AssetError
// naming the field and what it should be; Finish() rejects fields nothing asked for, which
// catches misspelt names.
#include <initializer_list>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/color.h"

namespace engine {

class RecipeReader {
 public:
  explicit RecipeReader(const nlohmann::json& recipe);

  bool Has(const char* key) const;
  // A null fallback makes the field required.
  std::string Choice(const char* key, std::initializer_list<const char*> options, const char* fallback);
  float Number(const char* key, float fallback, float min, float max);
  int Integer(const char* key, int fallback, int min, int max);
  // As many numbers as the fallback has, each from min to max.
  std::vector<float> Numbers(const char* key, const std::vector<float>& fallback, float min, float max,
                             bool whole = false);
  // [r, g, b] or [r, g, b, a], each from 0 to 1.
  Color ColorValue(const char* key, const Color& fallback);
  // The raw field, which must exist; the caller checks its shape.
  const nlohmann::json& Field(const char* key);

  void Finish() const;

 private:
  const nlohmann::json* Take(const char* key);

  const nlohmann::json& recipe_;
  std::vector<std::string> asked_;
};

}  // namespace engine
