#include "flow/main_menu.h"

namespace game {

void MainMenu::Describe(engine::TypeInfo<MainMenu>& t) {
  t.global("uiScale", &MainMenu::uiScale);
  t.global("selectedRunner", &MainMenu::selectedRunner);
  t.global("useUpgrade", &MainMenu::useUpgrade);
  t.global("useAbility", &MainMenu::useAbility);
  t.global("challengeRun", &MainMenu::challengeRun);
  t.global("currentTheme", &MainMenu::currentTheme);
  t.global("pendingTheme", &MainMenu::pendingTheme);
}
ENGINE_REGISTER_TYPE(MainMenu)

}  // namespace game
