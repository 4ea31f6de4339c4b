#pragma once
// The engine knows its scenes by name and file; reading a file into objects is the scene
// library's work, which installs its reader here when the program starts. The engine reads each
// scene through it, whole and checked, before tearing down the running one.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/load_error.h"

namespace engine {

class Asset;
class Engine;

// A scene file read and checked whole: building it cannot fail on a bad value.
class PreparedScene {
 public:
  virtual ~PreparedScene() = default;
  // Every asset the file names, made.
  virtual std::vector<std::shared_ptr<Asset>> Assets() const = 0;
  // Creates the objects in the engine, in file order.
  virtual void Build(Engine& engine) const = 0;
};

class SceneReader {
 public:
  virtual ~SceneReader() = default;
  // A new engine: the asset kinds its scenes may name are made known.
  virtual void Attach(Engine& engine) const = 0;
  // Reads and checks the scene `name`, found at `path` (null when no scene has that name);
  // throws LoadError.
  virtual std::unique_ptr<PreparedScene> Prepare(const std::string& name, const std::string* path) const = 0;

  static void Install(const SceneReader* reader) { installed_ = reader; }
  static const SceneReader* installed() { return installed_; }

 private:
  static inline const SceneReader* installed_ = nullptr;
};

}  // namespace engine
