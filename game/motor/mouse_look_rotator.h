#pragma once
// MouseLookRotator: turns its object by the mouse, yaw without limit and pitch between two limits.
#include "engine/core/script_component.h"

namespace game {

enum class LookAxes : int { Both = 0, YawOnly = 1, PitchOnly = 2 };

class MouseLookRotator : public engine::ScriptComponent {
  ENGINE_TYPE(MouseLookRotator, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<MouseLookRotator>& t);

  // ---- settings ----
  LookAxes axes = LookAxes::Both;
  float yawSensitivity = 15;    // degrees per unit of mouse X
  float pitchSensitivity = 15;  // degrees per unit of mouse Y
  float minPitch = -60;         // degrees
  float maxPitch = 60;          // degrees

  // ---- state ----
  float pitch = 0;  // accumulated pitch (degrees)

  void Start() override;
  void Update() override;
};

}  // namespace game
