#pragma once
// CapsuleMotor: moves a character whose shape is its CharacterController capsule. An input
// adapter writes a desired move direction and a jump flag each frame; the motor turns them into
// ground and air acceleration under an elliptical speed limit, gravity with a terminal speed,
// variable-height jumps, sliding down slopes that are too steep, and riding moving platforms.
// It tells its own object about jumps, landings, lost ground and imposed velocity by messages.
#include "engine/core/coroutine.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"
#include "engine/physics/character_controller.h"
#include "motor/motor_records.h"

namespace game {

class CapsuleMotor : public engine::ScriptComponent {
  ENGINE_TYPE(CapsuleMotor, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<CapsuleMotor>& t);

  // ---- settings ----
  bool controlEnabled = true;     // false: input is cleared every step and air steering stops
  bool stepInFixedUpdate = true;  // true: move in FixedUpdate; false: in Update
  MotorMovement movement;         // speeds (units/s), accelerations (units/s²), gravity
  MotorJumping jumping;           // jump heights (units) and tilts (0..1)
  MotorPlatform platform;         // riding moving platforms
  MotorSliding sliding;           // sliding down slopes steeper than the slope limit

  // ---- input, written by an adapter each frame ----
  engine::Vector3 moveInput = engine::Vector3::zero();  // world direction, length 0..1
  bool jumpInput = false;                               // jump button held

  // ---- state ----
  bool isGrounded = true;
  engine::Vector3 groundNormal = engine::Vector3::zero();          // of the current step's ground
  engine::Vector3 previousGroundNormal = engine::Vector3::zero();  // of the previous step
  engine::Ref<engine::Transform> cachedTransform;
  engine::Ref<engine::CharacterController> controller;

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnControllerColliderHit(const engine::ControllerColliderHit& hit) override;

  // Imposes a velocity from outside (a bounce pad, a blast): the motor leaves the ground.
  void SetVelocity(const engine::Vector3& velocity);
  void SetControlEnabled(bool on) { controlEnabled = on; }
  engine::Vector3 GetMoveInput() const { return moveInput; }
  bool IsJumping() const { return jumping.isJumping; }
  bool IsGrounded() const { return isGrounded; }
  bool IsTouchingCeiling() const;
  bool IsTooSteep() const;
  bool IsSliding() const;

  // One movement step; FixedUpdate or Update runs it.
  void StepMotor();
  float SpeedLimitInDirection(const engine::Vector3& localDir) const;
  float JumpSpeedForHeight(float height) const;
  // How long a held button keeps cancelling gravity after the jump starts (s).
  float JumpBoostDuration() const;

 private:
  engine::Vector3 ApplyInputVelocity(engine::Vector3 v);
  engine::Vector3 ApplyGravityAndJump(engine::Vector3 v);
  engine::Vector3 DesiredHorizontalVelocity() const;
  static engine::Vector3 AlignToGround(const engine::Vector3& v, const engine::Vector3& normal);
  bool GroundProbe() const { return groundNormal.y > 0.01f; }
  float MaxAcceleration(bool grounded) const;
  bool IsOnMovingPlatform() const;
  bool KeepsPlatformVelocity() const;
  engine::Coroutine RemovePlatformVelocityLater();
};

}  // namespace game
