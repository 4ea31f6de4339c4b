/*
 * Turns joystick deflection into capsule motion for three control schemes. Start takes the
 * object's own transform and controller and goes to the spawn point. Update builds a horizontal
 * velocity in units per second, then reads the ground contact to decide between starting a jump
 * and letting gravity act on the carried airVelocity. Both velocities go to MoveCapsule, which
 * applies the frame time, so callers must not scale them by it first. Facing and ground checks
 * placed after that call see the result of this frame's move.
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

// Whatever was assigned to body and mover before is replaced here. If no object has the spawn
// name, the character stays where the scene put it.
void TakeBodyToSpawn(Ref<Transform>& body, Ref<CharacterController>& mover, Component& self) {
  body = self.transform();
  mover = self.GetComponent<CharacterController>();
  if (GameObject* spawn = GameObject::Find(literals::spawnPointName)) body->setPosition(spawn->transform()->position());
}

// Dropping y before normalizing keeps a pitched source from slowing the walk. The result no longer
// tells how far the stick was pushed, so callers multiply the deflection back in.
Vector3 Flat(const Vector3& direction) {
  Vector3 d = direction;
  d.y = 0;
  d.Normalize();
  return d;
}

// Both sticks are used unchecked and must be assigned. Disabling the component ends its Update, so
// the hidden sticks are no longer read.
void Stop(ScriptComponent& self, const Ref<TouchJoystick>& move, const Ref<TouchJoystick>& look) {
  move->Hide();
  look->Hide();
  self.setEnabled(false);
}

}  // namespace

void MoveCapsule(CharacterController& mover, const Vector3& move, Vector3& airVelocity) {
  mover.Move((move + airVelocity + Physics::gravity()) * Time::deltaTime());
  // The contact is tested after the move, so a jump set just before this call survives only if the
  // move lifted the capsule off the ground.
  if (mover.isGrounded()) airVelocity = Vector3::zero();
}

void Jump(const CharacterController& mover, Vector3& airVelocity, float impulse) {
  airVelocity = mover.velocity();
  // MoveCapsule adds gravity as a velocity too, so the first rise is impulse plus gravity.y: 16
  // with a gravity of -10 climbs at 6. An impulse no larger than gravity's magnitude gives no
  // lift.
  airVelocity.y = impulse;
}

void TurnBodyToMotion(Transform& body, const CharacterController& mover) {
  Vector3 h = mover.velocity();
  h.y = 0;
  // Below the threshold the old facing stays, so a standing character does not snap to a direction
  // made of tiny leftover motion.
  if (h.magnitude() > 0.1f) body.setForward(h.normalized());
}

// ---- StrafeStickControl ----

void StrafeStickControl::Describe(TypeInfo<StrafeStickControl>& t) {
  t.summary("Moves relative to the character's own facing, with speeds for ahead, reverse and sideways");
  t.field("moveStick", &StrafeStickControl::moveStick).doc("the stick whose deflection moves the body");
  t.field("lookStick", &StrafeStickControl::lookStick).doc("turns the view; two taps jump");
  t.field("lookPivot", &StrafeStickControl::lookPivot).doc("turned by the look stick: yaw here, pitch on its first child");
  t.field("aheadSpeed", &StrafeStickControl::aheadSpeed).doc("units per second, pushing up");
  t.field("reverseSpeed", &StrafeStickControl::reverseSpeed).doc("units per second, pushing down");
  t.field("strafeSpeed", &StrafeStickControl::strafeSpeed).doc("units per second, pushing sideways");
  t.field("jumpImpulse", &StrafeStickControl::jumpImpulse).doc("units per second, upward");
  t.field("airControl", &StrafeStickControl::airControl).doc("factor on horizontal input in the air");
  t.field("turnRate", &StrafeStickControl::turnRate).doc("degrees per second per unit deflection: yaw, pitch");
  t.state("body", &StrafeStickControl::body).doc("the transform moved, taken from the object at start");
  t.state("mover", &StrafeStickControl::mover).doc("the character controller that moves it, taken at start");
  t.state("leanVelocity", &StrafeStickControl::leanVelocity).doc("the easing speed of the body's lean");
  t.state("airVelocity", &StrafeStickControl::airVelocity).doc("horizontal speed kept from the take-off, units per second");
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
  // The larger axis picks the speed, while the direction keeps both axes. A stick at (0.3, 0.8)
  // moves along that diagonal at 4 * 0.8 = 3.2 with the default aheadSpeed. Equal axes, and a
  // stick at rest, take the sideways branch.
  if (ay > ax) {
    if (v.y > 0) {
      move *= aheadSpeed * ay;
    } else {
      move *= reverseSpeed * ay;
      lean.z = v.y * 0.75f;
    }
  } else {
    move *= strafeSpeed * ax;
    lean.x = -v.x * 0.5f;
  }
  if (mover->isGrounded()) {
    if (lookStick->taps == 2) Jump(*mover, airVelocity, jumpImpulse);
  } else {
    // Gravity builds up here frame by frame, apart from the constant share MoveCapsule adds.
    airVelocity.y += Physics::gravity().y * dt;
    // Replaces any lean from reversing: with an impulse of 8 the pivot heads for z = -2 while
    // airborne. The sideways lean is kept.
    lean.z = -jumpImpulse * 0.25f;
    move.x *= airControl;
    move.z *= airControl;
  }
  MoveCapsule(*mover, move, airVelocity);

  Vector3 p = lookPivot->localPosition();
  // The lean targets are absolute local positions, so the pivot settles at x = 0 and z = 0 when
  // there is no lean, and its height is untouched. leanVelocity must persist between frames
  // because SmoothDamp reads and updates it.
  p.x = Mathf::SmoothDamp(p.x, lean.x, leanVelocity.x, 0.3f, dt);
  p.z = Mathf::SmoothDamp(p.z, lean.z, leanVelocity.z, 0.5f, dt);
  lookPivot->setLocalPosition(p);

  // Asked again because the move may have changed the contact: a take-off in this frame already
  // blocks turning. Yaw goes to the body, which also changes what ahead means for the next move;
  // pitch goes to the pivot alone.
  if (mover->isGrounded()) {
    const Vector2 turn(lookStick->value.x * turnRate.x * dt, lookStick->value.y * turnRate.y * dt);
    body->Rotate(Vector3(0, turn.x, 0), Space::World);
    lookPivot->Rotate(Vector3(turn.y, 0, 0), Space::Self);
  }
}

void StrafeStickControl::StopControl() { Stop(*this, moveStick, lookStick); }

// ---- PivotRelativeControl ----

void PivotRelativeControl::Describe(TypeInfo<PivotRelativeControl>& t) {
  t.summary("Moves relative to a heading transform with one speed and turns to face the motion");
  t.field("moveStick", &PivotRelativeControl::moveStick).doc("the stick whose deflection moves the body");
  t.field("lookStick", &PivotRelativeControl::lookStick).doc("turns the pivot; two taps jump");
  t.field("lookPivot", &PivotRelativeControl::lookPivot).doc("turned by the look stick: yaw here, pitch on its first child");
  t.field("headingSource", &PivotRelativeControl::headingSource).doc("its facing turns stick input into a direction");
  t.field("moveSpeed", &PivotRelativeControl::moveSpeed).doc("units per second at full deflection");
  t.field("jumpImpulse", &PivotRelativeControl::jumpImpulse).doc("units per second, upward");
  t.field("airControl", &PivotRelativeControl::airControl).doc("factor on horizontal input in the air");
  t.field("turnRate", &PivotRelativeControl::turnRate).doc("degrees per second per unit deflection: yaw, pitch");
  t.state("body", &PivotRelativeControl::body).doc("the transform moved, taken from the object at start");
  t.state("mover", &PivotRelativeControl::mover).doc("the character controller that moves it, taken at start");
  t.state("airVelocity", &PivotRelativeControl::airVelocity).doc("horizontal speed kept from the take-off, units per second");
  t.state("jumpArmed", &PivotRelativeControl::jumpArmed).doc("a jump may start: set again once the stick is let go");
  t.method("StopControl", &PivotRelativeControl::StopControl);
  t.method("TurnToMotion", &PivotRelativeControl::TurnToMotion);
}
ENGINE_REGISTER_TYPE(PivotRelativeControl)

void PivotRelativeControl::Start() { TakeBodyToSpawn(body, mover, *this); }

void PivotRelativeControl::Update() {
  const Vector2 v = moveStick->value;
  const float dt = Time::deltaTime();
  Vector3 move = Flat(headingSource->TransformDirection(Vector3(v.x, 0, v.y)));
  // The larger axis sets the speed, so a diagonal push is no faster than a straight one: (0.6,
  // 0.8) gives 5 * 0.8 = 4 at the default speed.
  move *= moveSpeed * Mathf::Max(Mathf::Abs(v.x), Mathf::Abs(v.y));
  if (mover->isGrounded()) {
    // The tap count can stay at 2 for several frames. Without this flag, a landing with the count
    // still at 2 and the stick still held would jump again. Arming comes before the test, so a
    // released double tap can jump in the same frame.
    if (!lookStick->IsHeld()) jumpArmed = true;
    if (jumpArmed && lookStick->taps == 2) {
      Jump(*mover, airVelocity, jumpImpulse);
      jumpArmed = false;
    }
  } else {
    airVelocity.y += Physics::gravity().y * dt;
    move.x *= airControl;
    move.z *= airControl;
  }
  MoveCapsule(*mover, move, airVelocity);
  // Must follow MoveCapsule, since the facing is taken from the controller's velocity.
  TurnToMotion();
  const Vector2 turn(lookStick->value.x * turnRate.x * dt, lookStick->value.y * turnRate.y * dt);
  // Yaw turns about the world's vertical and pitch about the pivot's own x axis. Yawing about the
  // pivot's tilted axis instead would gradually roll the view.
  lookPivot->Rotate(Vector3(0, turn.x, 0), Space::World);
  lookPivot->Rotate(Vector3(turn.y, 0, 0), Space::Self);
}

void PivotRelativeControl::TurnToMotion() { TurnBodyToMotion(*body, *mover); }

void PivotRelativeControl::StopControl() { Stop(*this, moveStick, lookStick); }

// ---- SideStickControl ----

void SideStickControl::Describe(TypeInfo<SideStickControl>& t) {
  t.summary("Moves along the world x axis only; holding the look stick on the ground jumps.");
  t.field("moveStick", &SideStickControl::moveStick).doc("only x is used");
  t.field("lookStick", &SideStickControl::lookStick).doc("holding it jumps");
  t.field("sideSpeed", &SideStickControl::sideSpeed).doc("units per second at full deflection");
  t.field("jumpImpulse", &SideStickControl::jumpImpulse).doc("units per second, upward");
  t.field("airControl", &SideStickControl::airControl).doc("factor on the x motion in the air");
  t.state("body", &SideStickControl::body).doc("the character's model, turned to face its way");
  t.state("mover", &SideStickControl::mover).doc("the CharacterController it moves");
  t.state("airVelocity", &SideStickControl::airVelocity).doc("velocity kept through a jump, units per second");
  t.state("jumpArmed", &SideStickControl::jumpArmed).doc("a jump waits for the character to land");
  t.method("StopControl", &SideStickControl::StopControl);
}
ENGINE_REGISTER_TYPE(SideStickControl)

void SideStickControl::Start() { TakeBodyToSpawn(body, mover, *this); }

void SideStickControl::Update() {
  const float dt = Time::deltaTime();
  // Right moves through the capsule like left does, so walls stop it either way.
  Vector3 move = Vector3::right() * sideSpeed * moveStick->value.x;
  if (mover->isGrounded()) {
    // Only a frame on the ground with the stick free arms the next jump. Holding on through a
    // landing does not bounce the character, and letting go in mid-air is not enough if the stick
    // is held again before touchdown.
    if (!lookStick->IsHeld()) jumpArmed = true;
    if (jumpArmed && lookStick->IsHeld()) {
      jumpArmed = false;
      Jump(*mover, airVelocity, jumpImpulse);
    }
  } else {
    airVelocity.y += Physics::gravity().y * dt;
    // The stick only ever sets x, so no other axis needs scaling: full deflection at the default
    // speed gives 4 on the ground and 1 in the air.
    move.x *= airControl;
  }
  MoveCapsule(*mover, move, airVelocity);
}

void SideStickControl::StopControl() { Stop(*this, moveStick, lookStick); }

}  // namespace game
