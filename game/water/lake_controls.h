#pragma once
// The lake scene's controls: one key (or a tap on its button) cycles the water through its three
// modes, another steps through the camera's simple filters, one at a time or none. The buttons
// show the names of both.
#include <string>
#include <vector>

#include "engine/core/script_component.h"

namespace game {

class LakeControls : public engine::ScriptComponent {
  ENGINE_TYPE(LakeControls, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<LakeControls>& t);
  int waterModeKey = 109;  // m
  int filterKey = 102;     // f
  int labelSize = 18;      // pixels of the caption line

  // State.
  int filterIndex = -1;  // the filter on now, -1 for none
  std::string waterModeName;
  std::string filterName;

  void Start() override;
  void Update() override;
  void OnGui() override;

 private:
  void NextWaterMode();
  void NextFilter();
  void ShowFilter();
  void Refresh();
};

}  // namespace game
