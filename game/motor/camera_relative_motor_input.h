#pragma once
// CameraRelativeMotorInput: drives the CapsuleMotor on its object from the movement axes read
// relative to the main camera's view, laid onto the character's up plane, and turns the
// character toward its motion.
#include "engine/core/script_component.h"
#include "motor/capsule_motor.h"

namespace game {

class CameraRelativeMotorInput : public engine::ScriptComponent {
  ENGINE_TYPE(CameraRelativeMotorInput, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<CameraRelativeMotorInput>& t);

  // ---- settings ----
  bool turnToMotion = true;  // turn the character toward the move direction
  float maxTurnSpeed = 360;  // speed of that turn (degrees/s)

  // ---- state ----
  engine::Ref<CapsuleMotor> motor;

  void Awake() override;
  void Update() override;
  // Switched off, it lets go of the stick and the button: the motor would keep the last input.
  void OnDisable() override;

  static engine::Vector3 ProjectOntoPlane(const engine::Vector3& v, const engine::Vector3& n);
  // Turns `from` toward `to` by at most `maxAngle` degrees.
  static engine::Vector3 TurnTowards(const engine::Vector3& from, const engine::Vector3& to, float maxAngle);
};

}  // namespace game
