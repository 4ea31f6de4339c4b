#pragma once
// Application: scene loading by name and quitting.
#include <string>

namespace engine {

class Application {
 public:
  // Loads a registered scene at the start of the next frame; an unknown name is logged and ignored.
  static void LoadLevel(const std::string& name);
  static const std::string& loadedLevelName();
  static void Quit();
  static bool isQuitting();
};

}  // namespace engine
