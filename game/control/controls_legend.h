#pragma once
// ControlsLegend: a small panel in a corner of the screen that says how the scene is played,
// a line for each control, and below them, when it names one, a value another component shows
// (the view or the clip being shown), read through the type table as the trace reads it.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/script_component.h"

namespace game {

class ControlsLegend : public engine::ScriptComponent {
  ENGINE_TYPE(ControlsLegend, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ControlsLegend>& t);

  // ---- settings ----
  std::string title = "Controls";
  std::vector<std::string> lines;  // one control each, e.g. "WASD or left stick: move"
  int corner = 2;                  // 0 top left, 1 top right, 2 bottom left, 3 bottom right
  float width = 330;               // of the panel, pixels
  engine::Ref<engine::Component> source;  // whose value the last line shows; none: no such line
  std::string sourceField;                // the field of source shown
  std::string sourceLabel;                // written before the value ("View")

  // ---- state ----
  std::string status;  // the last line as shown; empty without a source

  void Update() override;
  void OnGui() override;

 private:
  bool warned_ = false;
};

}  // namespace game
