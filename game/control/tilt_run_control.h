#pragma once
// TiltRunControl: the running character. It runs forward on its own, faster every two seconds,
// is steered sideways and pitches its view pivot by the device tilt, and jumps while one finger
// rests on the screen. It publishes the distance run in the shared run state.
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/physics/character_controller.h"
#include "run/runner_speeds.h"

namespace game {

class TiltRunControl : public engine::ScriptComponent {
  ENGINE_TYPE(TiltRunControl, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<TiltRunControl>& t);

  // Shared run state: forward speeds in units per second.
  static inline int& runSpeed = RunnerSpeeds::runSpeed;
  static inline int& heldRunSpeed = RunnerSpeeds::heldRunSpeed;

  engine::Ref<engine::ScriptComponent> screenStick;  // optional on-screen stick, only hidden here
  engine::Ref<engine::Transform> pitchPivot;
  engine::Ref<engine::Transform> body;
  engine::Ref<engine::CharacterController> mover;
  float jumpImpulse = 50;
  float airControl = 0.25f;
  engine::Vector2 tiltRate{50, 25};
  float pitchHigh = 0.6f;
  float pitchLow = 0.4f;
  float steerDeadBand = 0.1f;
  engine::Vector3 airVelocity{0, 0, 0};
  bool jumpArmed = true;

  void Awake() override;
  void Start() override;
  void Update() override;

  void StartSpeedRamp();
  void StopControl();
  engine::Coroutine SpeedRamp();
  engine::Coroutine DelayedJump();

  // The tilt response of one frame before scaling by the rates and the frame time:
  // x steers sideways, y pitches.
  engine::Vector2 TiltValue(const engine::Vector3& acceleration) const;
};

}  // namespace game
