#pragma once
// TimedDestructor: destroys its object a while after it wakes, optionally letting its children go.
#include "engine/core/script_component.h"

namespace game {

class TimedDestructor : public engine::ScriptComponent {
  ENGINE_TYPE(TimedDestructor, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<TimedDestructor>& t);

  // ---- settings ----
  float lifetime = 1.0f;         // seconds from Awake to destruction
  bool releaseChildren = false;  // detach the children first, so they stay

  void Awake() override;
  void DestroySelf();
};

}  // namespace game
