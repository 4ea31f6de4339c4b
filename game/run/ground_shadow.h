#pragma once
// GroundShadow: a soft dark patch on whatever solid ground lies under its target, so the player
// sees where the runner is and how high it jumps. Each frame after the movement it looks straight
// down from the target, lies flat on the first surface outside the target's object tree, and shrinks
// as the target rises; with no ground within reach its renderer is switched off.
#include "engine/core/object.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"

namespace game {

class GroundShadow : public engine::ScriptComponent {
  ENGINE_TYPE(GroundShadow, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<GroundShadow>& t);

  engine::Ref<engine::Transform> target;  // whose shadow this is
  float size = 1.6f;                      // width on the ground under a standing target, units
  float reach = 8.0f;                     // greatest height above the ground that still casts, units
  float lift = 0.04f;                     // gap above the surface, so the two never fight, units

  // State.
  float height = 0;  // of the target above the surface under it; `reach` when none is in reach

  void LateUpdate() override;
};

}  // namespace game
