/*
 * Moves a character capsule one step at a time: it plans a velocity from input, slope, gravity and
 * jumping, moves the controller, then corrects the velocity by what the move achieved. StepMotor
 * runs this from either FixedUpdate or Update, while FixedUpdate measures the platform's velocity
 * in both cases. Ground contacts arrive through OnControllerColliderHit during the controller's
 * Move and decide whether the character stands, lands or falls. The velocity, ground normal and
 * platform anchors left by one step are the starting point of the next, so the order of the
 * statements in StepMotor matters.
 */
#include "motor/capsule_motor.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/collision.h"
#include "literals.h"

namespace game {

using namespace engine;

// The dotted names follow the nested records, which is why those entries take two member pointers.
// Settings are registered with field and run-time values with state.
void CapsuleMotor::Describe(TypeInfo<CapsuleMotor>& t) {
  t.summary("Moves a character whose shape is its CharacterController capsule.");
  using M = CapsuleMotor;
  t.field("controlEnabled", &M::controlEnabled).doc("false: input is cleared every step and air steering stops");
  t.field("stepInFixedUpdate", &M::stepInFixedUpdate).doc("true: move in FixedUpdate; false: in Update");
  t.field("movement.forwardSpeed", &M::movement, &MotorMovement::forwardSpeed).doc("top speed ahead, local +z (units/s)");
  t.field("movement.sidewaysSpeed", &M::movement, &MotorMovement::sidewaysSpeed).doc("top speed sideways, local x (units/s)");
  t.field("movement.backwardSpeed", &M::movement, &MotorMovement::backwardSpeed).doc("top speed backward, local z <= 0 (units/s)");
  t.field("movement.slopeSpeedCurve", &M::movement, &MotorMovement::slopeSpeedCurve).doc("speed factor by the slope's angle in degrees (negative downhill)");
  t.field("movement.groundAcceleration", &M::movement, &MotorMovement::groundAcceleration).doc("largest velocity change on the ground (units/s²)");
  t.field("movement.airAcceleration", &M::movement, &MotorMovement::airAcceleration).doc("largest velocity change in the air (units/s²)");
  t.field("movement.gravity", &M::movement, &MotorMovement::gravity).doc("downward acceleration (units/s²)");
  t.field("movement.maxFallSpeed", &M::movement, &MotorMovement::maxFallSpeed).doc("terminal downward speed (units/s)");
  t.field("jumping.jumpEnabled", &M::jumping, &MotorJumping::jumpEnabled).doc("the jump button jumps");
  t.field("jumping.baseHeight", &M::jumping, &MotorJumping::baseHeight).doc("height a tap of the button reaches (units)");
  t.field("jumping.extraHeight", &M::jumping, &MotorJumping::extraHeight).doc("further height while the button is held (units)");
  t.field("jumping.flatTilt", &M::jumping, &MotorJumping::flatTilt).doc("lean of the jump from up toward the ground normal on walkable ground (0..1)");
  t.field("jumping.steepTilt", &M::jumping, &MotorJumping::steepTilt).doc("the same on ground that is too steep (0..1)");
  t.field("platform.followPlatforms", &M::platform, &MotorPlatform::followPlatforms).doc("ride on moving objects");
  t.field("platform.transferMode", &M::platform, &MotorPlatform::transferMode).doc("what a jump or fall off a moving platform keeps of its motion: 0 nothing, 1 its velocity at the start, 2 its velocity added every airborne step, 3 the character keeps following it");
  t.field("sliding.slideEnabled", &M::sliding, &MotorSliding::slideEnabled).doc("only what IsSliding reports: steep ground slides regardless");
  t.field("sliding.slideSpeed", &M::sliding, &MotorSliding::slideSpeed).doc("speed down the slope (units/s)");
  t.field("sliding.slideSidewaysControl", &M::sliding, &MotorSliding::slideSidewaysControl).doc("weight of the input across the slope");
  t.field("sliding.slideSpeedControl", &M::sliding, &MotorSliding::slideSpeedControl).doc("weight of the input along the downhill direction");
  t.state("moveInput", &M::moveInput).doc("the wanted direction of movement, world space, length up to 1");
  t.state("jumpInput", &M::jumpInput).doc("the jump button held");
  t.state("isGrounded", &M::isGrounded).doc("standing on ground after the last step");
  t.state("groundNormal", &M::groundNormal).doc("of the ground under it after the last step");
  t.state("previousGroundNormal", &M::previousGroundNormal).doc("of the ground at the step before");
  t.state("movement.velocity", &M::movement, &MotorMovement::velocity).doc("measured and corrected by the last step");
  t.state("movement.inheritedVelocity", &M::movement, &MotorMovement::inheritedVelocity).doc("platform velocity taken along");
  t.state("movement.hitPoint", &M::movement, &MotorMovement::hitPoint).doc("last accepted ground contact");
  t.state("jumping.isJumping", &M::jumping, &MotorJumping::isJumping).doc("from the jump's start until landing");
  t.state("jumping.holdingJump", &M::jumping, &MotorJumping::holdingJump).doc("the button held since the jump started");
  t.state("jumping.jumpStartTime", &M::jumping, &MotorJumping::jumpStartTime).doc("game time of the jump's start (s)");
  t.state("jumping.jumpPressTime", &M::jumping, &MotorJumping::jumpPressTime).doc("game time of the latest unused press; negative for none (s)");
  t.state("platform.platformVelocity", &M::platform, &MotorPlatform::platformVelocity).doc("at the foot point (units/s)");
  t.state("platform.isNewPlatform", &M::platform, &MotorPlatform::isNewPlatform).doc("currentPlatform assigned since the last fixed step");
  t.state("cachedTransform", &M::cachedTransform).doc("its own transform, found at start");
  t.state("controller", &M::controller).doc("the CharacterController on the object, found at start");
  t.method("SetVelocity", &M::SetVelocity);
  t.method("SetControlEnabled", &M::SetControlEnabled);
  t.method("RemovePlatformVelocityLater", &M::RemovePlatformVelocityLater);
}
ENGINE_REGISTER_TYPE(CapsuleMotor)

void CapsuleMotor::Awake() {
  controller = GetComponent<CharacterController>();
  cachedTransform = transform();
}

bool CapsuleMotor::IsTouchingCeiling() const {
  // These flags come from the step's own Move; the separate Move that carries the character with a
  // platform does not store its flags.
  return Any(movement.lastCollisionFlags & CollisionFlags::Above);
}

bool CapsuleMotor::IsTooSteep() const {
  // Compares the normal's height with the cosine of the limit. At a limit of 45 degrees the
  // threshold is 0.707: a 50 degree slope has normal.y 0.643 and is too steep. A zero normal,
  // meaning no ground contact, also gives true, so callers check isGrounded as well.
  return groundNormal.y <= std::cos(controller->slopeLimit * Mathf::Deg2Rad);
}

bool CapsuleMotor::IsSliding() const { return isGrounded && sliding.slideEnabled && IsTooSteep(); }

void CapsuleMotor::SetVelocity(const Vector3& velocity) {
  // Clearing isGrounded makes the next step an airborne one. On the ground, an upward velocity
  // would be cut to zero and the push-down would hold the character to the floor.
  isGrounded = false;
  movement.velocity = velocity;
  movement.inheritedVelocity = Vector3::zero();
  SendMessage(literals::externalVelocityMessage);
}

float CapsuleMotor::MaxAcceleration(bool grounded) const {
  return grounded ? movement.groundAcceleration : movement.airAcceleration;
}

float CapsuleMotor::JumpSpeedForHeight(float height) const {
  // The launch speed that gravity uses up exactly at the given height: height 1.8 with gravity 10
  // gives sqrt(36) = 6 units/s. Height and gravity must not have opposite signs, or the root is
  // not a number.
  return std::sqrt(2 * height * movement.gravity);
}

// While gravity is cancelled the character keeps rising at its launch speed, so covering
// extraHeight takes extraHeight / speed. With a launch speed of 6 and an extraHeight of 3 the
// boost lasts 0.5 s.
float CapsuleMotor::JumpBoostDuration() const {
  // A jump with no base speed would otherwise hold the character up for as long as the button.
  float speed = JumpSpeedForHeight(jumping.baseHeight);
  return speed > 0 ? jumping.extraHeight / speed : 0;
}

// True on ground that stands still too, since whatever is stood on becomes currentPlatform; its
// displacement is then zero. With Locked the character is carried while airborne as well, which
// works because leaving the ground does not clear currentPlatform.
bool CapsuleMotor::IsOnMovingPlatform() const {
  return platform.followPlatforms &&
         (isGrounded || platform.transferMode == PlatformTransferMode::Locked) && platform.currentPlatform;
}

// Locked is left out because that mode carries the character by displacement; adding the
// platform's velocity too would count the motion twice.
bool CapsuleMotor::KeepsPlatformVelocity() const {
  return platform.followPlatforms && (platform.transferMode == PlatformTransferMode::OnStart ||
                                      platform.transferMode == PlatformTransferMode::Continuous);
}

void CapsuleMotor::FixedUpdate() {
  if (platform.followPlatforms) {
    if (Transform* p = platform.currentPlatform.get()) {
      float dt = Time::deltaTime();
      // A new platform has no matrix from an earlier fixed step to compare with, so the first pass
      // only records one and the next pass measures. The dt check avoids a division by zero.
      if (!platform.isNewPlatform && dt > 0) {
        const Matrix4x4& now = p->localToWorldMatrix();
        // Passing the same local point through the new and old matrices includes the platform's
        // rotation as well as its travel. A foot point that moved 0.1 units in 0.02 s gives 5
        // units/s.
        platform.platformVelocity = (now.MultiplyPoint3x4(platform.localAnchor) -
                                     platform.previousMatrix.MultiplyPoint3x4(platform.localAnchor)) / dt;
      }
      platform.previousMatrix = p->localToWorldMatrix();
      platform.isNewPlatform = false;
    } else {
      platform.platformVelocity = Vector3::zero();
    }
  }
  // Runs after the measurement above, so a jump or fall in this step inherits the platform's
  // current velocity.
  if (stepInFixedUpdate) StepMotor();
}

void CapsuleMotor::Update() {
  if (!stepInFixedUpdate) StepMotor();
}

void CapsuleMotor::StepMotor() {
  const float dt = Time::deltaTime();
  Transform* tr = cachedTransform.get();
  Vector3 v = movement.velocity;
  // Input comes before gravity: in the air ApplyInputVelocity zeroes v.y, and ApplyGravityAndJump
  // then rebuilds it from movement.velocity.
  v = ApplyInputVelocity(v);
  v = ApplyGravityAndJump(v);

  if (IsOnMovingPlatform()) {
    Transform* p = platform.currentPlatform.get();
    // How far the platform has carried the foot point since the end of the last step. This is
    // applied before lastPosition is taken, so the ride does not show up in the measured velocity.
    Vector3 moveDistance = p->TransformPoint(platform.localAnchor) - platform.worldAnchor;
    if (moveDistance != Vector3::zero()) controller->Move(moveDistance);
    // localRotation was stored relative to the platform, so this product reduces to the platform's
    // own rotation since the last step. Only its yaw is applied, which keeps the character upright
    // on a tilting platform.
    Quaternion rotationDiff = (p->rotation() * platform.localRotation) * Quaternion::Inverse(platform.worldRotation);
    float yaw = rotationDiff.eulerAngles().y;
    if (yaw != 0) tr->Rotate(Vector3(0, yaw, 0));
  }

  Vector3 lastPosition = tr->position();
  Vector3 offset = v * dt;
  // Presses a grounded capsule down by at least the step height, or by the horizontal travel if
  // that is longer, so it stays in contact going down steps and slopes of up to 45 degrees. Moving
  // 0.5 units with a stepOffset of 0.3 pushes down 0.5.
  float pushDown = std::max(controller->stepOffset, Vector3(offset.x, 0, offset.z).magnitude());
  if (isGrounded) offset -= pushDown * Vector3::up();

  // Both are cleared just before Move because the hit callback fills them in during it. If they
  // stay empty, the step found no ground.
  platform.touchedPlatform = nullptr;
  groundNormal = Vector3::zero();
  movement.lastCollisionFlags = controller->Move(offset);

  // Saved after the move, so that during the next Move the callback can compare its contacts with
  // those of this step.
  movement.previousHitPoint = movement.hitPoint;
  previousGroundNormal = groundNormal;

  if (platform.followPlatforms && platform.touchedPlatform && platform.currentPlatform != platform.touchedPlatform) {
    platform.currentPlatform = platform.touchedPlatform;
    // Starting from the present matrix and marking the platform as new keeps FixedUpdate from
    // measuring a velocity across two different platforms.
    platform.previousMatrix = platform.currentPlatform->localToWorldMatrix();
    platform.isNewPlatform = true;
  }

  Vector3 oldHorizontal(v.x, 0, v.z);
  // A step of no time measures nothing: the planned velocity stands.
  movement.velocity = dt > 0 ? (tr->position() - lastPosition) / dt : v;
  Vector3 newHorizontal(movement.velocity.x, 0, movement.velocity.z);
  if (oldHorizontal == Vector3::zero()) {
    movement.velocity = Vector3(0, movement.velocity.y, 0);
  } else {
    // Keeps only the share of the planned horizontal motion that was achieved, so sliding along a
    // wall or being pushed aside does not become speed in a new direction. Planned (4, 0, 0) and
    // measured (2, 0, 2) give 8 / 16 = 0.5, hence (2, 0, 0). The clamp rules out both reversal and
    // gain.
    float projected = Vector3::Dot(newHorizontal, oldHorizontal) / oldHorizontal.sqrMagnitude();
    movement.velocity = oldHorizontal * Mathf::Clamp01(projected) + movement.velocity.y * Vector3::up();
  }

  // The move ended lower than planned. If it went down, the push-down or a step caused it, and the
  // planned v.y is restored so that it does not build up as fall speed. If it did not go down,
  // something blocked the rise, and the jump boost ends.
  if (movement.velocity.y < v.y - 0.001f) {
    if (movement.velocity.y < 0) movement.velocity.y = v.y;
    else jumping.holdingJump = false;
  }

  // A jump has already cleared isGrounded by now, so this branch handles only ground lost without
  // a jump.
  if (isGrounded && !GroundProbe()) {
    isGrounded = false;
    if (KeepsPlatformVelocity()) {
      movement.inheritedVelocity = platform.platformVelocity;
      movement.velocity += platform.platformVelocity;
    }
    SendMessage(literals::fallMessage, {}, SendMessageOptions::DontRequireReceiver);
    // Takes back the push-down, which found no ground to press against; without this the character
    // would drop by that amount at every ledge.
    tr->setPosition(tr->position() + pushDown * Vector3::up());
  } else if (!isGrounded && GroundProbe()) {
    isGrounded = true;
    jumping.isJumping = false;
    StartCoroutine(RemovePlatformVelocityLater());
    SendMessage(literals::landMessage, {}, SendMessageOptions::DontRequireReceiver);
  }

  // Asked again because the step may have changed both isGrounded and currentPlatform. The anchor
  // is the centre of the capsule's lower sphere: center.y 1, height 2 and radius 0.5 put it 0.5
  // above the object's position. The next step compares against the pose stored here.
  if (IsOnMovingPlatform()) {
    Transform* p = platform.currentPlatform.get();
    platform.worldAnchor = tr->position() +
        Vector3::up() * (controller->center.y - controller->height * 0.5f + controller->radius);
    platform.localAnchor = p->InverseTransformPoint(platform.worldAnchor);
    platform.worldRotation = tr->rotation();
    platform.localRotation = Quaternion::Inverse(p->rotation()) * platform.worldRotation;
  }
}

Vector3 CapsuleMotor::ApplyInputVelocity(Vector3 v) {
  if (!controlEnabled) moveInput = Vector3::zero();

  Vector3 desired;
  if (isGrounded && IsTooSteep()) {
    Vector3 slideDir = Vector3(groundNormal.x, 0, groundNormal.z).normalized();
    Vector3 along = Vector3::Project(moveInput, slideDir);
    // The slide has a base weight of 1 downhill, and input adjusts it. With slideSpeedControl 0.4
    // and slideSpeed 10, full input uphill leaves (1 - 0.4) * 10 = 6 units/s downhill, and full
    // input downhill gives 14.
    desired = slideDir + along * sliding.slideSpeedControl + (moveInput - along) * sliding.slideSidewaysControl;
    desired *= sliding.slideSpeed;
  } else {
    desired = DesiredHorizontalVelocity();
  }

  if (platform.followPlatforms && platform.transferMode == PlatformTransferMode::Continuous) {
    desired += movement.inheritedVelocity;
    desired.y = 0;
  }

  // In the air v.y is zeroed so that the fall speed does not count as a change to correct and use
  // up the acceleration allowed below.
  if (isGrounded) desired = AlignToGround(desired, groundNormal);
  else v.y = 0;

  // Limits the change per step: an acceleration of 30 over 0.02 s allows 0.6 units/s, so reaching
  // 6 from rest takes ten steps.
  float maxChange = MaxAcceleration(isGrounded) * Time::deltaTime();
  Vector3 change = desired - v;
  if (change.sqrMagnitude() > maxChange * maxChange) change = change.normalized() * maxChange;
  // With control off, an airborne character keeps its horizontal velocity, while a grounded one
  // still brakes, its input having been zeroed above.
  if (isGrounded || controlEnabled) v += change;
  // Drops the upward part that following a rising slope gives; the controller's Move does the
  // climbing, and a planned rise could lift the character off the ground.
  if (isGrounded) v.y = std::min(v.y, 0.0f);
  return v;
}

Vector3 CapsuleMotor::DesiredHorizontalVelocity() const {
  Vector3 localDir = cachedTransform->InverseTransformDirection(moveInput);
  float speed = SpeedLimitInDirection(localDir);
  if (isGrounded) {
    // The slope is taken from the direction of the last step's velocity, not from the ground
    // normal, so the same hill gives a positive angle going up and a negative one going down.
    float slopeAngle = Mathf::Asin(movement.velocity.normalized().y) * Mathf::Rad2Deg;
    speed *= movement.slopeSpeedCurve.Evaluate(slopeAngle);
  }
  return cachedTransform->TransformDirection(localDir * speed);
}

// Returns the radius of an ellipse whose half-axes are the sideways speed and the forward or
// backward speed. With side 5 and ahead 10, direction (0.6, 0, 0.8) shrinks to (0.6, 0, 0.4),
// normalizes to about (0.83, 0, 0.55) and stretches to a length of 1.39, giving 6.9 units/s;
// straight ahead gives 10. The length of localDir has no effect here: the caller multiplies by it,
// so half input moves at half speed.
float CapsuleMotor::SpeedLimitInDirection(const Vector3& localDir) const {
  if (localDir == Vector3::zero()) return 0;
  const float side = movement.sidewaysSpeed;
  const float ahead = localDir.z > 0 ? movement.forwardSpeed : movement.backwardSpeed;
  if (side <= 0 || ahead <= 0) {
    // The ellipse has collapsed onto one axis: only motion along it has speed. (The ratio of the
    // two speeds, which the general case scales by, would divide by zero.)
    Vector3 d = Vector3(localDir.x, 0, localDir.z).normalized();
    if (side <= 0 && ahead <= 0) return 0;
    return side <= 0 ? (std::abs(d.x) < 1e-6f ? ahead : 0) : (std::abs(d.z) < 1e-6f ? side : 0);
  }
  float zScale = ahead / side;
  Vector3 t = Vector3(localDir.x, 0, localDir.z / zScale).normalized();
  return Vector3(t.x, 0, t.z * zScale).magnitude() * side;
}

// Tilts v into the ground plane without changing its horizontal heading, then restores its length,
// so speed along a slope equals speed on the flat.
Vector3 CapsuleMotor::AlignToGround(const Vector3& v, const Vector3& n) {
  Vector3 sideways = Vector3::Cross(Vector3::up(), v);
  return Vector3::Cross(sideways, n).normalized() * v.magnitude();
}

Vector3 CapsuleMotor::ApplyGravityAndJump(Vector3 v) {
  const float dt = Time::deltaTime();
  const float now = Time::time();
  if (!(jumpInput && controlEnabled)) {
    jumping.holdingJump = false;
    // A negative time means no press is waiting. Letting go of the button therefore also cancels a
    // press made in the air before landing.
    jumping.jumpPressTime = -100;
  }
  if (jumpInput && jumping.jumpPressTime < 0 && controlEnabled) jumping.jumpPressTime = now;

  if (isGrounded) {
    // Any upward speed is dropped and one step of gravity is applied afresh, so fall speed does
    // not build up while standing.
    v.y = std::min(0.0f, v.y) - movement.gravity * dt;
  } else {
    v.y = movement.velocity.y - movement.gravity * dt;
    // Adds back what gravity has just taken, along the jump direction. In a straight-up jump the
    // two cancel exactly; in a tilted one the boost also pushes sideways.
    if (jumping.isJumping && jumping.holdingJump && now < jumping.jumpStartTime + JumpBoostDuration())
      v += jumping.jumpDirection * movement.gravity * dt;
    v.y = std::max(v.y, -movement.maxFallSpeed);
  }

  if (isGrounded) {
    // A press stays usable for 0.2 s. Pressed in the air at 5.00 and still held on landing at
    // 5.15, it jumps; landing at 5.25 does not. With no press the -100 puts the difference far
    // above the limit.
    if (jumping.jumpEnabled && controlEnabled && now - jumping.jumpPressTime < 0.2f) {
      // Cleared before StepMotor moves the controller, so the push-down is skipped and the launch
      // is not pulled back to the ground.
      isGrounded = false;
      jumping.isJumping = true;
      jumping.jumpStartTime = now;
      jumping.jumpPressTime = -100;
      jumping.holdingJump = true;
      // A tilt of 0 jumps straight up and 1 jumps along the ground normal.
      jumping.jumpDirection = Vector3::Slerp(Vector3::up(), groundNormal,
                                             IsTooSteep() ? jumping.steepTilt : jumping.flatTilt);
      // Removes the gravity applied above, so the launch speed matches the one computed for
      // baseHeight.
      v.y = 0;
      v += jumping.jumpDirection * JumpSpeedForHeight(jumping.baseHeight);
      if (KeepsPlatformVelocity()) {
        movement.inheritedVelocity = platform.platformVelocity;
        v += platform.platformVelocity;
      }
      SendMessage(literals::jumpMessage, {}, SendMessageOptions::DontRequireReceiver);
    } else {
      jumping.holdingJump = false;
    }
  }
  return v;
}

void CapsuleMotor::OnControllerColliderHit(const ControllerColliderHit& hit) {
  // Of several contacts in one move, the one with the most upright normal wins. Requiring a
  // downward move keeps a rising character from landing on the ground it is leaving.
  if (hit.normal.y > 0 && hit.normal.y > groundNormal.y && hit.moveDirection.y < 0) {
    // A contact that has moved less than about 0.03 units keeps the previous normal, so the slope
    // does not flicker while the character stands on an edge. With no previous ground there is
    // nothing to keep, and the new normal is taken.
    if ((hit.point - movement.previousHitPoint).sqrMagnitude() > 0.001f || previousGroundNormal == Vector3::zero())
      groundNormal = hit.normal;
    else
      groundNormal = previousGroundNormal;
    platform.touchedPlatform = hit.collider ? hit.collider->transform() : nullptr;
    movement.hitPoint = hit.point;
    // Touching ground ends the carried platform motion, which Continuous mode would otherwise go
    // on adding to the wanted velocity.
    movement.inheritedVelocity = Vector3::zero();
  }
}

// After landing, the measured velocity still contains the platform's motion, which StepMotor now
// applies separately as displacement; subtracting it leaves the velocity relative to the platform.
// For a platform just stepped on, the waits give FixedUpdate time to record a matrix and then
// measure a velocity. For one already known, the subtraction happens at once.
Coroutine CapsuleMotor::RemovePlatformVelocityLater() {
  if (!KeepsPlatformVelocity()) co_return;
  if (platform.isNewPlatform) {
    Ref<Transform> platformThen = platform.currentPlatform;
    co_await WaitForFixedUpdate{};
    co_await WaitForFixedUpdate{};
    if (isGrounded && platformThen == platform.currentPlatform) co_await NextFrame{};
  }
  movement.velocity -= platform.platformVelocity;
}

}  // namespace game
