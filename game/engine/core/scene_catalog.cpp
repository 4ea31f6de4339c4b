/*
 * Keeps scene names and file paths in a sorted map, so names are listed in order whatever order
 * the folders gave.
 */
#include "engine/core/scene_catalog.h"

#include <filesystem>

namespace engine {

bool SceneCatalog::AddFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return false;
  const std::string suffix = ".scene.json";
  for (auto& entry : it) {
    std::string file = entry.path().filename().string();
    // The strict size test rules out a bare ".scene.json", whose name would be empty;
    // "menu.scene.json" has 15 characters, less 11 leaves "menu".
    if (file.size() > suffix.size() && file.ends_with(suffix))
      scenes_[file.substr(0, file.size() - suffix.size())] = entry.path().string();
  }
  return true;
}

void SceneCatalog::Add(const std::string& name, const std::string& path) { scenes_[name] = path; }

const std::string* SceneCatalog::PathOf(const std::string& name) const {
  auto it = scenes_.find(name);
  return it == scenes_.end() ? nullptr : &it->second;
}

std::vector<std::string> SceneCatalog::Names() const {
  std::vector<std::string> out;
  for (auto& [name, path] : scenes_) out.push_back(name);
  return out;
}

}  // namespace engine
