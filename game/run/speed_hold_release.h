#pragma once
// SpeedHoldRelease: the trigger at the end of a boost stretch that gives the runner its normal
// speed back.
#include "engine/core/script_component.h"

namespace game {

class SpeedHoldRelease : public engine::ScriptComponent {
  ENGINE_TYPE(SpeedHoldRelease, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<SpeedHoldRelease>& t);
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
