#pragma once
// ThemeTerrain: one terrain per theme; only the current theme's stays switched on. In the game
// scene the others are removed.
#include <string>

#include "engine/core/script_component.h"

namespace game {

class ThemeTerrain : public engine::ScriptComponent {
  ENGINE_TYPE(ThemeTerrain, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ThemeTerrain>& t);
  std::string themeId;

  void Start() override;
  void Update() override;  // the menu may switch the theme while this scene runs

 private:
  void Apply();
  std::string applied_;
};

}  // namespace game
