/*
 * Each frame turns the input into one CharacterController move, then sets animation and facing
 * from the result. Update runs steering, gravity, jump and move in that order, and the order
 * matters: gravity clears the vertical speed on the ground, so a jump has to set it afterwards.
 * The collision flags of the move are the ground test, so the steps before it work with the
 * previous frame's contact. A jump begins through a message that StartJump receives, and it ends
 * when a later move touches ground.
 */
#include "motor/third_person_animated_controller.h"

#include <cmath>

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "literals.h"

namespace game {

using namespace engine;


void ThirdPersonAnimatedController::Describe(TypeInfo<ThirdPersonAnimatedController>& t) {
  t.summary("A walking character for a third-person view.");
  using C = ThirdPersonAnimatedController;
  t.field("idleClip", &C::idleClip).doc("standing");
  t.field("walkClip", &C::walkClip).doc("walking and trotting");
  t.field("runClip", &C::runClip).doc("running");
  t.field("jumpPoseClip", &C::jumpPoseClip).doc("airborne: forward while rising, back after the apex");
  t.field("walkMaxAnimSpeed", &C::walkMaxAnimSpeed).doc("top playback speed of the walk clip while walking");
  t.field("trotMaxAnimSpeed", &C::trotMaxAnimSpeed).doc("top playback speed of the walk clip while trotting");
  t.field("runMaxAnimSpeed", &C::runMaxAnimSpeed).doc("top playback speed of the run clip");
  t.field("jumpAnimSpeed", &C::jumpAnimSpeed).doc("jump clip speed while rising");
  t.field("landAnimSpeed", &C::landAnimSpeed).doc("jump clip speed, played backward, after the apex");
  t.field("walkSpeed", &C::walkSpeed).doc("units/s");
  t.field("trotSpeed", &C::trotSpeed).doc("units/s");
  t.field("runningSpeed", &C::runningSpeed).doc("units/s");
  t.field("airControlAcceleration", &C::airControlAcceleration).doc("steering in the air (units/s²)");
  t.field("jumpHeight", &C::jumpHeight).doc("height a jump reaches, units");
  t.field("gravity", &C::gravity).doc("units/s²");
  t.field("maxFallSpeed", &C::maxFallSpeed).doc("terminal downward speed (units/s)");
  t.field("speedSmoothing", &C::speedSmoothing).doc("approach rate of the speed to its goal (per second)");
  t.field("turnSpeed", &C::turnSpeed).doc("turn rate when moving fast (degrees/s)");
  t.field("trotDelay", &C::trotDelay).doc("seconds of walking before trotting");
  t.field("canJump", &C::canJump).doc("the jump button jumps");
  t.field("jumpRepeatDelay", &C::jumpRepeatDelay).doc("shortest time between two jump starts (s)");
  t.field("jumpBufferTime", &C::jumpBufferTime).doc("how long a press is honoured (s)");
  t.field("groundedGraceTime", &C::groundedGraceTime).doc("WasGroundedRecently stays true this long (s)");
  t.field("acceptsInput", &C::acceptsInput).doc("false: axes reset every frame, gravity and jumps stop");
  t.state("animationComponent", &C::animationComponent).doc("null: no animation at all");
  t.state("state", &C::state).doc("0 idle, 1 walking, 2 trotting, 3 running, 4 jumping");
  t.state("cameraLockTimer", &C::cameraLockTimer).doc("seconds since the input started or stopped");
  t.state("moveDirection", &C::moveDirection).doc("facing in the horizontal plane");
  t.state("verticalSpeed", &C::verticalSpeed).doc("units per second, up positive");
  t.state("moveSpeed", &C::moveSpeed).doc("along moveDirection, units per second");
  t.state("isJumping", &C::isJumping).doc("from the jump's start until landing");
  t.state("reachedApex", &C::reachedApex).doc("the jump has passed its top");
  t.state("movingBack", &C::movingBack).doc("walking toward the camera");
  t.state("isMoving", &C::isMoving).doc("the input asks for movement");
  t.state("walkStartTime", &C::walkStartTime).doc("game time the walk began");
  t.state("jumpButtonTime", &C::jumpButtonTime).doc("game time of the last jump press");
  t.state("jumpTime", &C::jumpTime).doc("game time of the last jump start");
  t.state("jumpStartHeight", &C::jumpStartHeight).doc("height where the jump began");
  t.state("airVelocity", &C::airVelocity).doc("velocity kept through a jump, units per second");
  t.state("lastGroundedTime", &C::lastGroundedTime).doc("game time it last stood on ground");
  // Registered under the message name that ApplyJump sends. Without this entry a jump would get
  // its upward speed, but isJumping, the jump state and the used-up press would not be set.
  t.method(literals::jumpStartMessage, &C::StartJump);
  t.method("Reset", &C::Reset);
}
ENGINE_REGISTER_TYPE(ThirdPersonAnimatedController)

void ThirdPersonAnimatedController::Reset() { gameObject()->tag = literals::playerTag; }

void ThirdPersonAnimatedController::Awake() {
  // Gives moveDirection a real direction before any input arrives, since Update passes it to
  // LookRotation on the ground even while the character stands still.
  moveDirection = transform()->TransformDirection(Vector3::forward());
  animationComponent = GetComponent<Animation>();
  if (!animationComponent) Debug::Log(literals::noAnimationWarning, gameObject());
  struct Need {
    const std::shared_ptr<AnimationClip>& clip;
    const char* warning;
  };
  // One missing clip switches all animation off. Animate reads the clips' names without testing
  // them and relies on this check.
  for (Need n : {Need{idleClip, literals::noIdleClipWarning}, Need{walkClip, literals::noWalkClipWarning},
                 Need{runClip, literals::noRunClipWarning}, Need{jumpPoseClip, literals::noJumpClipWarning}}) {
    // Compares the addresses of the fields, not the clips, so a clip that is also used in another
    // slot is still checked there.
    if (&n.clip == &jumpPoseClip && !canJump) continue;
    if (!n.clip) {
      animationComponent = nullptr;
      Debug::Log(n.warning, gameObject());
    }
  }
  // The clips named here are the Animation's to play: one it does not list yet is given to it.
  if (Animation* a = animationComponent.get()) {
    // The null test still matters here: with canJump off, a missing jump clip gets past the check
    // above.
    for (const auto* clip : {&idleClip, &walkClip, &runClip, &jumpPoseClip})
      if (*clip && !a->GetState((*clip)->name)) a->AddClip(*clip, (*clip)->name);
  }
}

// Tells the contact of the latest Move: last frame's until Update has moved the character, this
// frame's afterwards.
bool ThirdPersonAnimatedController::IsGrounded() const { return Any(collisionFlags & CollisionFlags::Below); }

bool ThirdPersonAnimatedController::HasInput() const {
  // The two axes add up, so 0.3 on both passes while 0.4 on one alone does not. This is a stricter
  // test than the 0.1 per axis that sets isMoving.
  return Mathf::Abs(Input::GetAxisRaw(literals::verticalAxisName)) +
             Mathf::Abs(Input::GetAxisRaw(literals::horizontalAxisName)) > 0.5f;
}

bool ThirdPersonAnimatedController::WasGroundedRecently() const {
  return Time::time() < lastGroundedTime + groundedGraceTime;
}

// From v² = 2gh: a height of 0.5 at gravity 20 needs √20, about 4.47 units/s.
float ThirdPersonAnimatedController::JumpSpeedFor(float height) const { return std::sqrt(2 * height * gravity); }

void ThirdPersonAnimatedController::Update() {
  if (!acceptsInput) Input::ResetInputAxes();
  if (Input::GetButtonDown(literals::jumpButtonName)) jumpButtonTime = Time::time();

  UpdateMoveDirection();
  ApplyGravity();
  ApplyJump();

  // A grounded move with no downward part never meets the ground, so the walker would lose it
  // every other frame: standing, it presses down by one frame of gravity.
  const float pressDown = IsGrounded() && verticalSpeed <= 0 ? gravity * Time::deltaTime() : 0;
  Vector3 movement = moveDirection * moveSpeed + Vector3(0, verticalSpeed - pressDown, 0) + airVelocity;
  // From here on movement is a distance for this frame, no longer a speed.
  movement *= Time::deltaTime();
  Ref<CharacterController> controller = GetComponent<CharacterController>();
  collisionFlags = controller->Move(movement);

  // Runs after the move, so the clips follow the velocity the controller reports for it; a walker
  // stopped by a wall shows the idle clip.
  if (animationComponent) Animate(controller.get());

  Transform* self = transform();
  if (IsGrounded()) {
    self->setRotation(Quaternion::LookRotation(moveDirection));
  } else {
    Vector3 flat(movement.x, 0, movement.z);
    // The limit is on the distance moved in one frame: √0.001 is about 0.032 units, or some 1.6
    // units/s at 0.02 s a frame. Below it the old facing stays, so a nearly vertical fall doesn't
    // turn the character at random.
    if (flat.sqrMagnitude() > 0.001f) self->setRotation(Quaternion::LookRotation(flat));
  }

  if (IsGrounded()) {
    lastGroundedTime = Time::time();
    airVelocity = Vector3::zero();
    // Walking off an edge leaves isJumping false, so the landing message follows jumps, not plain
    // falls.
    if (isJumping) {
      isJumping = false;
      SendMessage(literals::landedMessage, {}, SendMessageOptions::DontRequireReceiver);
    }
  }
}

void ThirdPersonAnimatedController::CrossFadeTo(const std::shared_ptr<AnimationClip>& clip, float speed,
                                                bool setSpeed) {
  Animation* a = animationComponent.get();
  if (setSpeed) {
    if (AnimationState* s = a->GetState(clip->name)) s->speed = speed;
  }
  a->CrossFade(clip->name);
}

void ThirdPersonAnimatedController::Animate(CharacterController* controller) {
  Animation* a = animationComponent.get();
  // StartJump sets this state after the gait was chosen for the frame, and steering leaves the
  // state alone in the air. It therefore lasts until the first steering step back on the ground.
  if (state == ThirdPersonState::Jumping) {
    if (AnimationState* s = a->GetState(jumpPoseClip->name)) {
      // A negative speed plays the clip backward, and ClampForever holds the end pose if the rise
      // or fall outlasts the clip.
      s->speed = reachedApex ? -landAnimSpeed : jumpAnimSpeed;
      s->wrapMode = WrapMode::ClampForever;
    }
    a->CrossFade(jumpPoseClip->name);
    return;
  }
  Vector3 v = controller->velocity();
  // Standing is judged by velocity, not by state: below √0.1, about 0.32 units/s, the idle clip
  // plays whatever the gait.
  if (v.sqrMagnitude() < 0.1f) {
    a->CrossFade(idleClip->name);
    return;
  }
  const float speed = v.magnitude();
  switch (state) {
    case ThirdPersonState::Running: CrossFadeTo(runClip, Mathf::Clamp(speed, 0.0f, runMaxAnimSpeed), true); break;
    // Trotting shares the walk clip and differs in its cap: at 4 units/s it plays at 1.0, while
    // walking at 2 units/s plays at 0.75. Below the cap the playback speed equals the movement
    // speed.
    case ThirdPersonState::Trotting: CrossFadeTo(walkClip, Mathf::Clamp(speed, 0.0f, trotMaxAnimSpeed), true); break;
    case ThirdPersonState::Walking: CrossFadeTo(walkClip, Mathf::Clamp(speed, 0.0f, walkMaxAnimSpeed), true); break;
    case ThirdPersonState::Idle:
    case ThirdPersonState::Jumping: break;
  }
}

void ThirdPersonAnimatedController::UpdateMoveDirection() {
  const float dt = Time::deltaTime();
  const float now = Time::time();
  const bool grounded = IsGrounded();
  // With no main camera the walker steers by the world's axes, as under a fixed view from behind.
  Vector3 forward = Vector3::forward();
  if (Camera* cam = Camera::main()) {
    forward = cam->transform()->TransformDirection(Vector3::forward());
    // Flattened and brought back to length 1, so a camera that looks down doesn't slow the walker
    // or steer it into the ground.
    forward.y = 0;
    forward = forward.normalized();
  }
  // The forward vector turned a quarter to the right: (0, 0, 1) gives (1, 0, 0).
  Vector3 right(forward.z, 0, -forward.x);

  float v = Input::GetAxisRaw(literals::verticalAxisName);
  float h = Input::GetAxisRaw(literals::horizontalAxisName);
  movingBack = v < -0.2f;
  bool wasMoving = isMoving;
  isMoving = Mathf::Abs(h) > 0.1f || Mathf::Abs(v) > 0.1f;
  Vector3 targetDirection = h * right + v * forward;

  if (grounded) {
    cameraLockTimer += dt;
    if (isMoving != wasMoving) cameraLockTimer = 0;
    if (targetDirection != Vector3::zero()) {
      // Below 90% of walking speed (1.8 by default) the character faces the input at once. Faster,
      // it turns by at most turnSpeed, 10 degrees in a 0.02 s frame. The large length limit leaves
      // the angle as the one restraint, and normalizing then restores length 1.
      if (moveSpeed < walkSpeed * 0.9f) {
        moveDirection = targetDirection.normalized();
      } else {
        moveDirection = Vector3::RotateTowards(moveDirection, targetDirection, turnSpeed * Mathf::Deg2Rad * dt, 1000);
        moveDirection = moveDirection.normalized();
      }
    }
    float smooth = speedSmoothing * dt;
    // Capped because a full diagonal (1, 1) has length 1.41 and would be faster than straight
    // ahead; a half-pushed stick still gives half speed.
    float targetSpeed = Mathf::Min(targetDirection.magnitude(), 1.0f);
    state = ThirdPersonState::Idle;
    if (Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift)) {
      targetSpeed *= runningSpeed;
      state = ThirdPersonState::Running;
    } else if (now - trotDelay > walkStartTime) {
      targetSpeed *= trotSpeed;
      state = ThirdPersonState::Trotting;
    } else {
      targetSpeed *= walkSpeed;
      state = ThirdPersonState::Walking;
    }
    // Covers a share of the gap each frame: with 0.02 s frames the share is 0.2, so a start toward
    // 2 units/s goes 0, 0.4, 0.72.
    moveSpeed = Mathf::Lerp(moveSpeed, targetSpeed, smooth);
    // The trot delay counts from the last grounded frame slower than 30% of walking speed (0.6),
    // so standing or nearly stopping starts the wait again. Running doesn't, so releasing shift
    // after a long run leads straight to a trot.
    if (moveSpeed < walkSpeed * 0.3f) walkStartTime = now;
  } else {
    // Held at zero through a jump, so the follow camera's lock delay starts counting at the
    // landing.
    if (isJumping) cameraLockTimer = 0;
    if (isMoving) {
      // moveSpeed and moveDirection are left as they were at take-off; steering builds up in
      // airVelocity, which Update adds to them and clears on the ground.
      airVelocity += targetDirection.normalized() * dt * airControlAcceleration;
      // Steering in a long fall would otherwise gather speed without end.
      airVelocity = Vector3::ClampMagnitude(airVelocity, runningSpeed);
    }
  }
}

void ThirdPersonAnimatedController::ApplyJump() {
  const float now = Time::time();
  if (jumpTime + jumpRepeatDelay > now) return;
  // A press at 5.00 s still jumps if the character is on the ground by 5.10 s, but not at 5.20 s.
  if (IsGrounded() && canJump && now < jumpButtonTime + jumpBufferTime) {
    verticalSpeed = JumpSpeedFor(jumpHeight);
    SendMessage(literals::jumpStartMessage, {}, SendMessageOptions::DontRequireReceiver);
  }
}

void ThirdPersonAnimatedController::StartJump() {
  isJumping = true;
  reachedApex = false;
  jumpTime = Time::time();
  jumpStartHeight = transform()->position().y;
  // Uses up the press, so a quick landing within the buffer time doesn't set off a second jump.
  jumpButtonTime = -10;
  state = ThirdPersonState::Jumping;
}

void ThirdPersonAnimatedController::ApplyGravity() {
  if (!acceptsInput) return;
  // Tests the speed left by the previous frame, before gravity changes it. The default jump, 4.47
  // units/s against 20 units/s², gets here after about 0.22 s.
  if (isJumping && !reachedApex && verticalSpeed <= 0) {
    reachedApex = true;
    SendMessage(literals::apexMessage, {}, SendMessageOptions::DontRequireReceiver);
  }
  if (IsGrounded()) verticalSpeed = 0;
  else verticalSpeed = Mathf::Max(verticalSpeed - gravity * Time::deltaTime(), -maxFallSpeed);
}

}  // namespace game
