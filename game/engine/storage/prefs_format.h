#pragma once
// The saved-progress file's text (docs/saved-data.md): entries to text and back.
#include <functional>
#include <map>
#include <string>

namespace engine {

using PrefsEntries = std::map<std::string, int, std::less<>>;

std::string SerializePrefs(const PrefsEntries& entries);
// Empty on success, else why the text is not a prefs file; `entries` is filled as it is read.
std::string ParsePrefs(const std::string& text, PrefsEntries& entries);

}  // namespace engine
