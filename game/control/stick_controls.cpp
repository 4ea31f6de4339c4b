/*
 * Drives a capsule from two joysticks. Each controller's Update builds a horizontal velocity from
 * the move stick, then either checks for a jump on the ground or adds gravity to airVelocity in
 * the air, and hands both velocities to MoveCapsule. Where the look stick turns something, that
 * comes after the move. airVelocity carries a jump or fall from frame to frame, and each
 * controller keeps its own.
 */
#include "control/stick_controls.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"
#include "literals.h"

namespace game {

using namespace engine;

namespace {

// Caches body and mover for Update, so it must run first. With no spawn object found, the body
// stays where it is.
void TakeBodyToSpawn(Ref<Transform>& body, Ref<CharacterController>& mover, Component& self) {
  body = self.transform();
  mover = self.GetComponent<CharacterController>();
  if (GameObject* spawn = GameObject::Find(literals::spawnPointName)) body->setPosition(spawn->transform()->position());
}

// Back at unit length after losing its vertical part, so a pitched source doesn't slow the walk.
// The stick's deflection is lost too, and callers multiply it back in.
Vector3 Flat(const Vector3& direction) {
  Vector3 d = direction;
  d.y = 0;
  d.Normalize();
  return d;
}

void Stop(ScriptComponent& self, const Ref<TouchJoystick>& move, const Ref<TouchJoystick>& look) {
  move->Hide();
  look->Hide();
  self.setEnabled(false);
}

}  // namespace

// Both velocities are in units per second and get scaled by the frame time here, so callers must
// not scale them first. The ground test follows the Move, so a jump has to be set before this call
// and keeps its velocity if that Move lifts the capsule off the ground.
void MoveCapsule(CharacterController& mover, const Vector3& move, Vector3& airVelocity) {
  mover.Move((move + airVelocity + Physics::gravity) * Time::deltaTime());
  if (mover.isGrounded()) airVelocity = Vector3::zero();
}

// Replaces the carried velocity instead of adding to it. Taking over the horizontal speed lets a
// running jump keep its momentum although airControl cuts stick input in the air.
void Jump(const CharacterController& mover, Vector3& airVelocity, float impulse) {
  airVelocity = mover.velocity();
  airVelocity.y = impulse;
}

// Below the threshold the old facing stays, since a near-zero velocity gives no steady direction.
// Dropping the vertical part keeps a fall from tipping the body.
void TurnBodyToMotion(Transform& body, const CharacterController& mover) {
  Vector3 h = mover.velocity();
  h.y = 0;
  if (h.magnitude() > 0.1f) body.setForward(h.normalized());
}

// ---- StrafeStickControl ----

void StrafeStickControl::Describe(TypeInfo<StrafeStickControl>& t) {
  t.field("moveStick", &StrafeStickControl::moveStick);
  t.field("lookStick", &StrafeStickControl::lookStick);
  t.field("lookPivot", &StrafeStickControl::lookPivot);
  t.field("aheadSpeed", &StrafeStickControl::aheadSpeed);
  t.field("reverseSpeed", &StrafeStickControl::reverseSpeed);
  t.field("strafeSpeed", &StrafeStickControl::strafeSpeed);
  t.field("jumpImpulse", &StrafeStickControl::jumpImpulse);
  t.field("airControl", &StrafeStickControl::airControl);
  t.field("turnRate", &StrafeStickControl::turnRate);
  t.state("body", &StrafeStickControl::body);
  t.state("mover", &StrafeStickControl::mover);
  t.state("leanVelocity", &StrafeStickControl::leanVelocity);
  t.state("airVelocity", &StrafeStickControl::airVelocity);
  t.method("StopControl", &StrafeStickControl::StopControl);
}
ENGINE_REGISTER_TYPE(StrafeStickControl)

void StrafeStickControl::Start() { TakeBodyToSpawn(body, mover, *this); }

void StrafeStickControl::Update() {
  const Vector2 v = moveStick->value;
  const float dt = Time::deltaTime();
  Vector3 move = Flat(body->TransformDirection(Vector3(v.x, 0, v.y)));
  Vector3 lean = Vector3::zero();
  const float ax = Mathf::Abs(v.x), ay = Mathf::Abs(v.y);
  // The larger axis picks one speed for the whole direction: (0.6, 0.8) moves diagonally at 4 *
  // 0.8 = 3.2 with the default aheadSpeed. A tie counts as sideways.
  if (ay > ax) {
    if (v.y > 0) {
      move *= aheadSpeed * ay;
    } else {
      move *= reverseSpeed * ay;
      // Full reverse puts the pivot's target 0.75 back; full sideways puts it 0.5 against the
      // motion.
      lean.z = v.y * 0.75f;
    }
  } else {
    move *= strafeSpeed * ax;
    lean.x = -v.x * 0.5f;
  }
  if (mover->isGrounded()) {
    if (lookStick->taps == 2) Jump(*mover, airVelocity, jumpImpulse);
  } else {
    airVelocity.y += Physics::gravity.y * dt;
    // Overrides a reverse lean: the default impulse of 8 sets the target 2 units back while
    // airborne.
    lean.z = -jumpImpulse * 0.25f;
    move.x *= airControl;
    move.z *= airControl;
  }
  MoveCapsule(*mover, move, airVelocity);

  Vector3 p = lookPivot->localPosition();
  // leanVelocity holds SmoothDamp's speed for each axis and must persist between frames.
  p.x = Mathf::SmoothDamp(p.x, lean.x, leanVelocity.x, 0.3f, dt);
  p.z = Mathf::SmoothDamp(p.z, lean.z, leanVelocity.z, 0.5f, dt);
  lookPivot->setLocalPosition(p);

  // Read again because the Move may have changed it: landing allows turning in the same frame,
  // take-off stops it.
  if (mover->isGrounded()) {
    const Vector2 turn(lookStick->value.x * turnRate.x * dt, lookStick->value.y * turnRate.y * dt);
    // Full deflection at 50 degrees per second yaws the body 1 degree in a 0.02 second frame.
    // Pitch goes to the pivot alone, so the capsule's body doesn't tilt.
    body->Rotate(Vector3(0, turn.x, 0), Space::World);
    lookPivot->Rotate(Vector3(turn.y, 0, 0), Space::Self);
  }
}

void StrafeStickControl::StopControl() { Stop(*this, moveStick, lookStick); }

// ---- PivotRelativeControl ----

void PivotRelativeControl::Describe(TypeInfo<PivotRelativeControl>& t) {
  t.field("moveStick", &PivotRelativeControl::moveStick);
  t.field("lookStick", &PivotRelativeControl::lookStick);
  t.field("lookPivot", &PivotRelativeControl::lookPivot);
  t.field("headingSource", &PivotRelativeControl::headingSource);
  t.field("moveSpeed", &PivotRelativeControl::moveSpeed);
  t.field("jumpImpulse", &PivotRelativeControl::jumpImpulse);
  t.field("airControl", &PivotRelativeControl::airControl);
  t.field("turnRate", &PivotRelativeControl::turnRate);
  t.state("body", &PivotRelativeControl::body);
  t.state("mover", &PivotRelativeControl::mover);
  t.state("airVelocity", &PivotRelativeControl::airVelocity);
  t.state("jumpArmed", &PivotRelativeControl::jumpArmed);
  t.method("StopControl", &PivotRelativeControl::StopControl);
  t.method("TurnToMotion", &PivotRelativeControl::TurnToMotion);
}
ENGINE_REGISTER_TYPE(PivotRelativeControl)

void PivotRelativeControl::Start() { TakeBodyToSpawn(body, mover, *this); }

void PivotRelativeControl::Update() {
  const Vector2 v = moveStick->value;
  const float dt = Time::deltaTime();
  Vector3 move = Flat(headingSource->TransformDirection(Vector3(v.x, 0, v.y)));
  // Using the larger axis, a full diagonal (1, 1) gives 5 units per second by default, not 7.07.
  move *= moveSpeed * Mathf::Max(Mathf::Abs(v.x), Mathf::Abs(v.y));
  if (mover->isGrounded()) {
    // Arming needs the look stick free while grounded, so a second tap held through the flight
    // can't set off another jump on landing.
    if (!lookStick->IsHeld()) jumpArmed = true;
    if (jumpArmed && lookStick->taps == 2) {
      Jump(*mover, airVelocity, jumpImpulse);
      jumpArmed = false;
    }
  } else {
    airVelocity.y += Physics::gravity.y * dt;
    move.x *= airControl;
    move.z *= airControl;
  }
  MoveCapsule(*mover, move, airVelocity);
  // After the Move, so the facing follows what the capsule did, not what the stick asked for.
  TurnToMotion();
  const Vector2 turn(lookStick->value.x * turnRate.x * dt, lookStick->value.y * turnRate.y * dt);
  // Yaw about world up, then pitch about the pivot's own x axis, which keeps the horizon level.
  lookPivot->Rotate(Vector3(0, turn.x, 0), Space::World);
  lookPivot->Rotate(Vector3(turn.y, 0, 0), Space::Self);
}

void PivotRelativeControl::TurnToMotion() { TurnBodyToMotion(*body, *mover); }

void PivotRelativeControl::StopControl() { Stop(*this, moveStick, lookStick); }

// ---- SideStickControl ----

void SideStickControl::Describe(TypeInfo<SideStickControl>& t) {
  t.field("moveStick", &SideStickControl::moveStick);
  t.field("lookStick", &SideStickControl::lookStick);
  t.field("sideSpeed", &SideStickControl::sideSpeed);
  t.field("jumpImpulse", &SideStickControl::jumpImpulse);
  t.field("airControl", &SideStickControl::airControl);
  t.state("body", &SideStickControl::body);
  t.state("mover", &SideStickControl::mover);
  t.state("airVelocity", &SideStickControl::airVelocity);
  t.state("jumpArmed", &SideStickControl::jumpArmed);
  t.method("StopControl", &SideStickControl::StopControl);
}
ENGINE_REGISTER_TYPE(SideStickControl)

void SideStickControl::Start() { TakeBodyToSpawn(body, mover, *this); }

void SideStickControl::Update() {
  const float dt = Time::deltaTime();
  // Right moves through the capsule like left does, so walls stop it either way.
  Vector3 move = Vector3::right() * sideSpeed * moveStick->value.x;
  if (mover->isGrounded()) {
    if (!lookStick->IsHeld()) jumpArmed = true;
    // Clearing jumpArmed makes one hold give one jump; the stick must be let go on the ground
    // before the next.
    if (jumpArmed && lookStick->IsHeld()) {
      jumpArmed = false;
      Jump(*mover, airVelocity, jumpImpulse);
    }
  } else {
    airVelocity.y += Physics::gravity.y * dt;
    move.x *= airControl;
  }
  MoveCapsule(*mover, move, airVelocity);
}

void SideStickControl::StopControl() { Stop(*this, moveStick, lookStick); }

}  // namespace game
