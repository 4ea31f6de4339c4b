#pragma once
// BoostZoneStart: a trigger on the course that may start a boost section. A lucky roll moves the
// boost piece far ahead and raises it from below the course while the runner's held speed climbs.
#include "engine/core/script_component.h"
#include "engine/core/transform.h"

namespace game {

class BoostZoneStart : public engine::ScriptComponent {
  ENGINE_TYPE(BoostZoneStart, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<BoostZoneStart>& t);
  // Shared run state: a boost section is running.
  static inline bool boostActive = false;

  engine::Ref<engine::Transform> boostPiece;
  int boostState = 0;  // 0 ready, 1 rising, 2 finished

  void Start() override;
  void Update() override;
  void OnGui() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
