#pragma once
// LookAtCamera: turns its object to face the target, smoothly or at once.
#include "engine/core/script_component.h"
#include "engine/core/transform.h"

namespace game {

class LookAtCamera : public engine::ScriptComponent {
  ENGINE_TYPE(LookAtCamera, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<LookAtCamera>& t);

  // ---- settings ----
  engine::Ref<engine::Transform> target;  // what is watched; none: the camera stays put
  float damping = 6;       // rate of the smooth turn (per second)
  bool smoothTurn = true;  // false: face the target at once

  void Start() override;
  void LateUpdate() override;
};

}  // namespace game
