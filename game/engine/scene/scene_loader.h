#pragma once
// Scene files: a tree of objects with their transforms and components, read whole and checked
// before anything is built, then built into the running engine.
//
//   {"objects": [{"name": "Runner", "tag": "Player", "layer": 0, "active": true,
//                 "position": [0, 1, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//                 "components": [{"type": "Rigidbody", "enabled": true, "mass": 2}],
//                 "children": [ ... ]}]}
//
// A field holding an object is {"ref": "Root/Child"} (add "component": "Type" to be explicit);
// a field holding an asset is {"asset": "kind/name"}.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/load_error.h"

namespace engine {

class Asset;
class Engine;

// A bad scene file: the message names the file, the place in it and what is wrong.
class SceneError : public LoadError {
 public:
  using LoadError::LoadError;
};

class SceneFile {
 public:
  static SceneFile Read(const std::string& path);  // throws SceneError
  static SceneFile Parse(const std::string& text, const std::string& path);
  SceneFile(SceneFile&&) noexcept;
  ~SceneFile();

  // Loads every value, asset and reference into scratch values, building nothing; throws
  // SceneError for the first bad one. A scene that passes builds without error.
  void Check() const;
  // Every asset the file names ({"asset": …} values and models), made; after Check, so all exist.
  std::vector<std::shared_ptr<Asset>> Assets() const;
  // Creates the objects in the engine, in file order; throws SceneError for a bad value.
  void Build(Engine& engine) const;

 private:
  struct Doc;
  explicit SceneFile(std::unique_ptr<Doc> doc);
  std::unique_ptr<Doc> doc_;
};

}  // namespace engine
