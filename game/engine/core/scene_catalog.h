#pragma once
// The scenes that may be loaded: every `<name>.scene.json` of the registered folders, by name.
#include <map>
#include <string>
#include <vector>

namespace engine {

class SceneCatalog {
 public:
  // Adds the scene files of a folder; a later folder's scene replaces an earlier one of the same
  // name. Returns false when the folder cannot be read.
  bool AddFolder(const std::string& dir);
  void Add(const std::string& name, const std::string& path);
  bool Has(const std::string& name) const { return scenes_.count(name) != 0; }
  const std::string* PathOf(const std::string& name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, std::string> scenes_;
};

}  // namespace engine
