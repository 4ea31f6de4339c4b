#pragma once
// ThemeSkyColour: gives the camera on its object the current theme's background colour.
#include <string>

#include "engine/core/script_component.h"
#include "engine/math/color32.h"

namespace game {

class ThemeSkyColour : public engine::ScriptComponent {
  ENGINE_TYPE(ThemeSkyColour, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ThemeSkyColour>& t);
  void Start() override;
  void Update() override;  // the menu may switch the theme while this scene runs
  static engine::Color32 ColourOf(const std::string& theme);

 private:
  void Apply();
  std::string applied_;
};

}  // namespace game
