#pragma once
// BoostZoneStart: a trigger on the course that may start a boost section.
#include "engine/core/script_component.h"

namespace game {

class BoostZoneStart : public engine::ScriptComponent {
  ENGINE_TYPE(BoostZoneStart, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<BoostZoneStart>& t);
  // Shared run state: a boost section is running.
  static inline bool boostActive = false;
};

}  // namespace game
