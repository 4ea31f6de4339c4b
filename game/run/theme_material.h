#pragma once
// ThemeMaterial: gives the renderer on its object the current theme's material.
#include <memory>
#include <string>

#include "engine/core/script_component.h"
#include "engine/render/material.h"

namespace game {

class ThemeMaterial : public engine::ScriptComponent {
  ENGINE_TYPE(ThemeMaterial, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ThemeMaterial>& t);
  std::shared_ptr<engine::Material> tier1Material;
  std::shared_ptr<engine::Material> defaultThemeMaterial;
  std::shared_ptr<engine::Material> tier2Material;
  std::shared_ptr<engine::Material> tier3Material;

  void Start() override;
  void Update() override;  // the menu may switch the theme while this scene runs
  const std::shared_ptr<engine::Material>& MaterialOf(const std::string& theme) const;

 private:
  void Apply();
  std::string applied_;
};

}  // namespace game
