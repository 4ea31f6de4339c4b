/*
 * Turns one JSON object into checked values, one getter call per field. The getters go through
 * Take, which records the key and looks it up; an absent field yields the caller's fallback or an
 * error, and a present one is checked before conversion. Finish compares the object's keys with
 * that record, so it has to run after the last getter. The reader holds a reference to the JSON,
 * which must outlive it.
 */
#include "engine/io/recipe_reader.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/io/assets.h"

namespace engine {

namespace {
// Stream formatting keeps messages short: 0.5 prints as 0.5, where std::to_string would give
// 0.500000.
std::string Num(float f) {
  std::ostringstream s;
  s << f;
  return s.str();
}
[[noreturn]] void Fail(const char* key, const std::string& expected, const nlohmann::json& got) {
  throw AssetError(std::string("'") + key + "': expected " + expected + ", got " + got.dump());
}
}  // namespace

RecipeReader::RecipeReader(const nlohmann::json& recipe) : recipe_(recipe) {
  if (!recipe.is_object()) throw AssetError("expected a recipe object, got " + recipe.dump());
}

// Does not record the key, so a field that is only tested here still counts as unknown in Finish.
bool RecipeReader::Has(const char* key) const { return recipe_.contains(key); }

// Records the key even when it is absent, so Finish can list optional fields too. An explicit JSON
// null is present, not missing: it gets a non-null pointer and then fails the typed getters'
// checks.
const nlohmann::json* RecipeReader::Take(const char* key) {
  if (std::find(asked_.begin(), asked_.end(), key) == asked_.end()) asked_.emplace_back(key);
  auto it = recipe_.find(key);
  return it == recipe_.end() ? nullptr : &*it;
}

std::string RecipeReader::Choice(const char* key, std::initializer_list<const char*> options, const char* fallback) {
  const nlohmann::json* j = Take(key);
  std::string list;
  for (const char* o : options) list += (list.empty() ? "" : ", ") + std::string(o);
  if (!j) {
    if (fallback) return fallback;
    throw AssetError(std::string("missing '") + key + "' (one of " + list + ")");
  }
  if (j->is_string())
    for (const char* o : options)
      if (j->get<std::string>() == o) return o;
  Fail(key, "one of " + list, *j);
}

float RecipeReader::Number(const char* key, float fallback, float min, float max) {
  const nlohmann::json* j = Take(key);
  if (!j) return fallback;
  // The negated range test also refuses NaN, for which both comparisons are false.
  if (!j->is_number() || !(j->get<double>() >= min && j->get<double>() <= max))
    Fail(key, "a number from " + Num(min) + " to " + Num(max), *j);
  return j->get<float>();
}

int RecipeReader::Integer(const char* key, int fallback, int min, int max) {
  const nlohmann::json* j = Take(key);
  if (!j) return fallback;
  // Compares values, not JSON types: 3.0 passes as 3, while 2.5 differs from its floor and is
  // refused. The range check comes before the conversion to int, so that cannot overflow.
  if (!j->is_number() || j->get<double>() != std::floor(j->get<double>()) || j->get<double>() < min ||
      j->get<double>() > max)
    Fail(key, "a whole number from " + std::to_string(min) + " to " + std::to_string(max), *j);
  return j->get<int>();
}

std::vector<float> RecipeReader::Numbers(const char* key, const std::vector<float>& fallback, float min, float max,
                                         bool whole) {
  const nlohmann::json* j = Take(key);
  if (!j) return fallback;
  auto fail = [&] {
    Fail(key, std::to_string(fallback.size()) + (whole ? " whole numbers" : " numbers") + " from " + Num(min) +
                  " to " + Num(max),
         *j);
  };
  if (!j->is_array() || j->size() != fallback.size()) fail();
  std::vector<float> out;
  for (const auto& e : *j) {
    if (!e.is_number()) fail();
    double d = e.get<double>();
    if (!(d >= min && d <= max) || (whole && d != std::floor(d))) fail();
    out.push_back(static_cast<float>(d));
  }
  return out;
}

Color RecipeReader::ColorValue(const char* key, const Color& fallback) {
  const nlohmann::json* j = Take(key);
  if (!j) return fallback;
  // Alpha starts at 1, so [1, 0, 0] is opaque red whatever alpha the fallback has.
  float f[4] = {0, 0, 0, 1};
  bool ok = j->is_array() && (j->size() == 3 || j->size() == 4);
  // Testing ok first keeps a list of the wrong length from indexing past f.
  for (size_t i = 0; ok && i < j->size(); ++i) {
    const auto& e = (*j)[i];
    ok = e.is_number() && e.get<double>() >= 0 && e.get<double>() <= 1;
    if (ok) f[i] = e.get<float>();
  }
  if (!ok) Fail(key, "[r, g, b] or [r, g, b, a] with each from 0 to 1", *j);
  return Color{f[0], f[1], f[2], f[3]};
}

const nlohmann::json& RecipeReader::Field(const char* key) {
  const nlohmann::json* j = Take(key);
  if (!j) throw AssetError(std::string("missing '") + key + "'");
  return *j;
}

void RecipeReader::Finish() const {
  for (auto& [key, value] : recipe_.items()) {
    if (std::find(asked_.begin(), asked_.end(), key) != asked_.end()) continue;
    std::string known;
    for (const std::string& k : asked_) known += (known.empty() ? "" : ", ") + k;
    throw AssetError("unknown field '" + key + "' (this recipe reads " + known + ")");
  }
}

}  // namespace engine
