#pragma once
// Spinner: turns its object one degree per frame about its own z axis.
#include "engine/core/script_component.h"

namespace game {

class Spinner : public engine::ScriptComponent {
  ENGINE_TYPE(Spinner, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<Spinner>& t);
  void Update() override;
};

}  // namespace game
