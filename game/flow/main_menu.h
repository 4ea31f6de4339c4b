#pragma once
// MainMenu: the menu scene's component. It also holds the values handed from the menu to a run,
// which live for the whole process and are never saved.
#include <memory>
#include <string>

#include "engine/core/script_component.h"
#include "engine/gui/gui_skin.h"

namespace game {

class MainMenu : public engine::ScriptComponent {
  ENGINE_TYPE(MainMenu, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<MainMenu>& t);

  // The run hand-off.
  static inline int uiScale = 0;  // 1 on the tablet family (generation 10), else 3; set by the menu
  static inline std::string selectedRunner;
  static inline bool useUpgrade = false;
  static inline bool useAbility = false;
  static inline bool challengeRun = false;
  static inline std::string currentTheme;
  static inline std::string pendingTheme;
  static inline std::shared_ptr<engine::GuiSkin> sharedStandardSkin;
  static inline std::shared_ptr<engine::GuiSkin> sharedLargeSkin;
};

}  // namespace game
