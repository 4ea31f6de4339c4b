#pragma once
// FollowCamera: stays behind and above its target, easing toward the target's yaw and height,
// and looks at it.
#include "engine/core/script_component.h"
#include "engine/core/transform.h"

namespace game {

class FollowCamera : public engine::ScriptComponent {
  ENGINE_TYPE(FollowCamera, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<FollowCamera>& t);

  // ---- settings ----
  engine::Ref<engine::Transform> target;  // what is followed; none: the camera stays put
  float distance = 10;        // behind the target, horizontally (units)
  float height = 5;           // above the target (units)
  float heightDamping = 2;    // rate of the height easing (per second)
  float rotationDamping = 3;  // rate of the yaw easing (per second)

  void LateUpdate() override;
};

}  // namespace game
