#pragma once
// Application: scene loading by name and quitting.
#include <string>

namespace engine {

class Application {
 public:
  // Loads a registered scene at the start of the next frame; an unknown name is logged and ignored.
  static void LoadLevel(const std::string& name);
  // Gets a scene that will be loaded later ready now: its assets made and, when drawing, the
  // GPU's programs for them prepared, so its first frame does not wait for them. Call it while
  // the screen shows something still (a held splash card): the preparation can take a while the
  // first time a program is used on a machine.
  static void PreloadLevel(const std::string& name);
  static const std::string& loadedLevelName();
  static void Quit();
  static bool isQuitting();
};

}  // namespace engine
