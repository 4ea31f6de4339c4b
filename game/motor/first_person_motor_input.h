#pragma once
// FirstPersonMotorInput: drives the CapsuleMotor on its object from the movement axes and the
// jump button, read in the character's own frame (forward and strafe).
#include "engine/core/script_component.h"
#include "motor/capsule_motor.h"

namespace game {

class FirstPersonMotorInput : public engine::ScriptComponent {
  ENGINE_TYPE(FirstPersonMotorInput, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<FirstPersonMotorInput>& t);

  // ---- state ----
  engine::Ref<CapsuleMotor> motor;

  void Awake() override;
  void Update() override;
  // Switched off, it lets go of the stick and the button: the motor would keep the last input.
  void OnDisable() override;
};

}  // namespace game
