#pragma once
// BoostZoneEnd: the trigger that ends a boost section; the held speed falls back and the boost
// piece sinks below the course again.
#include "engine/core/script_component.h"
#include "engine/core/transform.h"

namespace game {

class BoostZoneEnd : public engine::ScriptComponent {
  ENGINE_TYPE(BoostZoneEnd, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<BoostZoneEnd>& t);
  static inline bool boostEnding = false;

  engine::Ref<engine::Transform> boostPiece;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
