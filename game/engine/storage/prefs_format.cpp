/*
 * Turns saved entries into versioned JSON text and back, reporting a parse problem as returned
 * text, with an empty string for success.
 */
#include "engine/storage/prefs_format.h"

#include <climits>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
constexpr std::string_view kFormat = "tiltway-prefs";
constexpr int kVersion = 1;
}  // namespace

std::string SerializePrefs(const PrefsEntries& entries) {
  nlohmann::ordered_json doc;
  doc["format"] = kFormat;
  doc["version"] = kVersion;
  // Starting from an explicit object makes an empty store come out as {} and not null, which
  // ParsePrefs would refuse.
  auto& out = doc["entries"] = nlohmann::ordered_json::object();
  for (const auto& [key, value] : entries) out[key] = value;  // the map is sorted already
  return doc.dump(2) + "\n";
}

// Entries are added as they are checked, so a failure can leave earlier ones behind; Prefs::Open
// passes a scratch map for this reason.
std::string ParsePrefs(const std::string& text, PrefsEntries& entries) {
  // The parser would stop at a NUL byte and take the file for whole.
  if (text.find('\0') != std::string::npos) return "not valid JSON (a NUL byte)";
  const auto doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded()) return "not valid JSON";
  if (!doc.is_object()) return "not a JSON object";
  const auto format = doc.find("format");
  if (format == doc.end() || *format != kFormat) return "not a tiltway-prefs file";
  const auto version = doc.find("version");
  if (version == doc.end() || !version->is_number_integer() || *version != kVersion) {
    return "unsupported version";
  }
  const auto list = doc.find("entries");
  if (list == doc.end() || !list->is_object()) return "no entries";
  for (const auto& [key, value] : list->items()) {
    bool fits = false;
    // Unsigned goes first because is_number_integer also accepts it, and 18446744073709551615 read
    // as int64 would become -1 and pass the range check.
    if (value.is_number_unsigned()) {
      fits = value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
    } else if (value.is_number_integer()) {
      const auto v = value.get<std::int64_t>();
      fits = v >= INT_MIN && v <= INT_MAX;
    }
    if (!fits) return "entry \"" + key + "\" is not a 32-bit integer";
    entries.emplace(key, value.get<int>());
  }
  return {};
}

}  // namespace engine
