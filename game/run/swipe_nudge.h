#pragma once
// SwipeNudge: moves its object 25 to the right when touch 0 swipes to the right.
#include "engine/core/script_component.h"
#include "engine/math/vector2.h"

namespace game {

class SwipeNudge : public engine::ScriptComponent {
  ENGINE_TYPE(SwipeNudge, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<SwipeNudge>& t);
  engine::Vector2 touchStart;
  engine::Vector2 touchEnd;
  void Update() override;
};

}  // namespace game
