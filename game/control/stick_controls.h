#pragma once
// Three controllers that move a CharacterController capsule from two on-screen joysticks, a move
// stick and a look stick. They share one skeleton (placed at the spawn point; a horizontal move
// from the move stick; jumps and falls through a carried velocity and gravity; one Move a frame;
// the carried velocity cleared on ground; StopControl hides both sticks) and differ in how the
// move is built, what starts a jump and what the look stick turns.
#include "control/touch_joystick.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics/character_controller.h"

namespace game {

// Moves relative to the character's own facing, with speeds for ahead, reverse and sideways;
// leans the camera pivot sideways and back; turns body and pivot only on the ground.
class StrafeStickControl : public engine::ScriptComponent {
  ENGINE_TYPE(StrafeStickControl, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<StrafeStickControl>& t);

  // Settings
  engine::Ref<TouchJoystick> moveStick;
  engine::Ref<TouchJoystick> lookStick;  // turns the view; two taps jump
  engine::Ref<engine::Transform> lookPivot;
  float aheadSpeed = 4;               // units per second, pushing up
  float reverseSpeed = 1;             // units per second, pushing down
  float strafeSpeed = 1;              // units per second, pushing sideways
  float jumpImpulse = 8;              // units per second, upward
  float airControl = 0.25f;           // factor on horizontal input in the air
  engine::Vector2 turnRate{50, 25};   // degrees per second per unit deflection: yaw, pitch

  // State
  engine::Ref<engine::Transform> body;
  engine::Ref<engine::CharacterController> mover;
  engine::Vector3 leanVelocity{0, 0, 0};
  engine::Vector3 airVelocity{0, 0, 0};

  void Start() override;
  void Update() override;
  void StopControl();
};

// Moves relative to a heading transform with one speed and turns to face the motion; jumps on
// two taps once the look stick has been let go on the ground; turns the pivot at all times.
class PivotRelativeControl : public engine::ScriptComponent {
  ENGINE_TYPE(PivotRelativeControl, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<PivotRelativeControl>& t);

  // Settings
  engine::Ref<TouchJoystick> moveStick;
  engine::Ref<TouchJoystick> lookStick;  // turns the pivot; two taps jump
  engine::Ref<engine::Transform> lookPivot;
  engine::Ref<engine::Transform> headingSource;  // its facing turns stick input into a direction
  float moveSpeed = 5;                // units per second at full deflection
  float jumpImpulse = 8;              // units per second, upward
  float airControl = 0.25f;           // factor on horizontal input in the air
  engine::Vector2 turnRate{50, 25};   // degrees per second per unit deflection: yaw, pitch

  // State
  engine::Ref<engine::Transform> body;
  engine::Ref<engine::CharacterController> mover;
  engine::Vector3 airVelocity{0, 0, 0};
  bool jumpArmed = true;

  void Start() override;
  void Update() override;
  void StopControl();
  void TurnToMotion();
};

// Moves along the world x axis only; holding the look stick on the ground jumps.
class SideStickControl : public engine::ScriptComponent {
  ENGINE_TYPE(SideStickControl, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<SideStickControl>& t);

  // Settings
  engine::Ref<TouchJoystick> moveStick;  // only x is used
  engine::Ref<TouchJoystick> lookStick;  // holding it jumps
  float sideSpeed = 4;                // units per second at full deflection
  float jumpImpulse = 16;             // units per second, upward
  float airControl = 0.25f;           // factor on the x motion in the air

  // State
  engine::Ref<engine::Transform> body;
  engine::Ref<engine::CharacterController> mover;
  engine::Vector3 airVelocity{0, 0, 0};
  bool jumpArmed = true;

  void Start() override;
  void Update() override;
  void StopControl();
};

// What the controllers of a capsule share. One Move with the carried velocity and gravity;
// gravity goes in once more as a velocity, which keeps the capsule pressed to the ground, and on
// ground the carried velocity is spent.
void MoveCapsule(engine::CharacterController& mover, const engine::Vector3& move, engine::Vector3& airVelocity);
// The carried velocity for a jump: the capsule's own, with the impulse upward.
void Jump(const engine::CharacterController& mover, engine::Vector3& airVelocity, float impulse);
// The body's facing turned to its horizontal motion, when it moves faster than 0.1 a second.
void TurnBodyToMotion(engine::Transform& body, const engine::CharacterController& mover);

}  // namespace game
