/*
 * Drives the runner from three sources: a coroutine chain that raises the shared forward speed,
 * the accelerometer that steers and pitches, and a single touch that jumps. Update moves the
 * capsule forward first, then publishes the distance, then applies the tilt, and last looks at the
 * touches. A jump is only prepared by its coroutine, as a velocity in airVelocity that a later
 * Update carries out. The pause, halt and run-over flags of RunController each switch off
 * different parts of this.
 */
#include "control/tilt_run_control.h"

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "literals.h"
#include "run/boost_zone_start.h"
#include "run/run_controller.h"

namespace game {

using namespace engine;

void TiltRunControl::Describe(TypeInfo<TiltRunControl>& t) {
  t.summary("The running character.");
  t.field("screenStick", &TiltRunControl::screenStick).doc("optional on-screen stick, only hidden here");
  t.field("pitchPivot", &TiltRunControl::pitchPivot).doc("the view pivot the tilt pitches");
  t.field("body", &TiltRunControl::body).doc("the runner's model");
  t.field("mover", &TiltRunControl::mover).doc("the CharacterController it moves");
  t.field("jumpImpulse", &TiltRunControl::jumpImpulse).doc("upward speed a jump starts with");
  t.field("airControl", &TiltRunControl::airControl).doc("share of the steering kept in the air");
  t.field("tiltRate", &TiltRunControl::tiltRate).doc("steering and pitching speed per unit of tilt");
  t.field("pitchHigh", &TiltRunControl::pitchHigh).doc("forward tilt above which the view pitches up, fully at 1");
  t.field("pitchLow", &TiltRunControl::pitchLow).doc("forward tilt below which it pitches down, fully at 0");
  t.field("steerDeadBand", &TiltRunControl::steerDeadBand).doc("tilt below which it does not steer");
  t.state("airVelocity", &TiltRunControl::airVelocity).doc("velocity kept through a jump, units per second");
  t.state("jumpArmed", &TiltRunControl::jumpArmed).doc("a jump waits for the runner to land");
  t.global("runSpeed", &TiltRunControl::runSpeed).doc("Shared run state: forward speeds in units per second.");
  t.global("heldRunSpeed", &TiltRunControl::heldRunSpeed).doc("speed while a boost holds it");
  t.method("StartSpeedRamp", &TiltRunControl::StartSpeedRamp);
  t.method("StopControl", &TiltRunControl::StopControl);
  t.method("SpeedRamp", &TiltRunControl::SpeedRamp);
  t.method("DelayedJump", &TiltRunControl::DelayedJump);
}
ENGINE_REGISTER_TYPE(TiltRunControl)

// Nothing else ever starts the ramp, and the speed must rise during a run: start it once here.
void TiltRunControl::Awake() { StartSpeedRamp(); }

void TiltRunControl::Start() {
  body = transform();
  mover = GetComponent<CharacterController>();
  // The speed is shared static state, so it still holds the last run's value until it is reset
  // here.
  runSpeed = 40;
  if (GameObject* spawn = GameObject::Find(literals::spawnPointName)) body->setPosition(spawn->transform()->position());
}

// With the default limits, acc.x = -0.8 pitches by (0.8 - 0.6) / 0.4 = 0.5, -0.2 by -0.5, and
// anything between -0.6 and -0.4 by 0. Steering from acc.y = 0.55 gives -0.5, but -0.55 gives
// about 0.72. pitchHigh and steerDeadBand must stay below 1, as they form divisors.
Vector2 TiltRunControl::TiltValue(const Vector3& acc) const {
  Vector2 t(0, 0);
  if (acc.z < 0 && acc.x < 0) {
    float ax = Mathf::Abs(acc.x);
    if (ax >= pitchHigh) t.y = (ax - pitchHigh) / (1 - pitchHigh);
    else if (ax <= pitchLow) t.y = -(pitchLow - ax) / pitchLow;
  }
  // The signed value in the numerator makes the response lopsided; the run has always felt so.
  if (Mathf::Abs(acc.y) >= steerDeadBand) t.x = -(acc.y - steerDeadBand) / (1 - steerDeadBand);
  return t;
}

void TiltRunControl::Update() {
  const Vector3 g = Physics::gravity();
  const float dt = Time::deltaTime();
  // Caps the ramp, which may add 2 at exactly 160. The held boost speed is not capped.
  if (runSpeed >= 160) runSpeed = 160;

  Vector3 move = Vector3::zero();
  // The model's local -y axis points forward. The length of 50 has no effect, since the vector is
  // normalized before the speed is applied.
  if (!RunController::gamePaused && !RunController::runHalted) move = body->TransformDirection(Vector3(0, -50, 0));
  move.y = 0;
  move.Normalize();
  move *= static_cast<float>(RunController::speedHeld ? heldRunSpeed : runSpeed);

  // In the air a run speed of 40 adds only 10 by default, on top of the forward velocity the jump
  // stored in airVelocity.
  if (!mover->isGrounded()) {
    airVelocity.y += g.y * dt;
    move.x *= airControl;
    move.z *= airControl;
  }
  move = (move + airVelocity + g) * dt;
  mover->Move(move);

  const Vector3 position = body->position();
  // The largest float below 2^31: beyond it the distance stays at the top of its range.
  constexpr float kTop = 2147483520.0f;
  // The distance is the whole part of z, so 12.9 reads as 12, and it freezes once the run is over.
  if (position.z > 0 && !RunController::runOver)
    RunController::runDistance = position.z >= kTop ? std::numeric_limits<int>::max() : static_cast<int>(position.z);
  if (mover->isGrounded()) airVelocity = Vector3::zero();

  Vector2 t = TiltValue(Input::acceleration());
  t.x *= tiltRate.x;
  t.y *= tiltRate.y;
  t *= dt;

  if (!RunController::runOver && !RunController::gamePaused) {
    float x = body->position().x;
    // The limit is tested before the step, so one step may end slightly past it; after that only
    // steps back are accepted. Steering writes the position directly, so airControl does not
    // weaken it.
    if ((x >= -45 && t.x < 0) || (x <= 10 && t.x > 0)) {
      Vector3 p = body->position();
      p.x = x + t.x;
      body->setPosition(p);
    }
  }
  pitchPivot->Rotate(Vector3(-t.y, 0, 0));

  if (Input::touchCount() == 1) {
    // A resting finger starts a coroutine every frame; jumpArmed keeps the waiting ones from each
    // launching a jump.
    if (!RunController::gamePaused && !RunController::runHalted) StartCoroutine(DelayedJump());
  } else if (!mover->isGrounded()) {
    // Second helping of gravity when there is not exactly one touch: lifting the finger shortens
    // the jump, holding it stretches the jump.
    airVelocity.y += g.y * dt;
  }
}

Coroutine TiltRunControl::DelayedJump() {
  co_await WaitForSeconds{0.2f};
  // A tap shorter than the wait does nothing, because the finger must still be down, and alone,
  // when it ends.
  if (Input::touchCount() != 1) co_return;
  if (!jumpArmed && mover->isGrounded()) jumpArmed = true;
  if (jumpArmed) {
    airVelocity = mover->velocity();
    airVelocity.y = jumpImpulse;
    jumpArmed = false;
  }
}

Coroutine TiltRunControl::SpeedRamp() {
  co_await WaitForSeconds{2.0f};
  if (runSpeed <= 160 && !RunController::runOver && !RunController::gamePaused && !BoostZoneStart::boostActive)
    runSpeed += 2;
  // Renewed even when the step was skipped, so the ramp resumes after a pause or boost. Calling
  // StartSpeedRamp again from elsewhere would add a second chain and double the acceleration.
  StartSpeedRamp();
}

void TiltRunControl::StartSpeedRamp() { StartCoroutine(SpeedRamp()); }

void TiltRunControl::StopControl() {
  // The stick is held as a plain ScriptComponent, so Hide is reached by name, and a missing
  // receiver is accepted.
  if (screenStick) screenStick->gameObject()->SendMessage("Hide", {}, SendMessageOptions::DontRequireReceiver);
  setEnabled(false);
}

}  // namespace game
