#pragma once
// ThirdPersonAnimatedController: a walking character for a third-person view. It reads the
// movement axes itself and steers relative to the main camera, with smoothed speed, three gaits
// (walk, trot after walking a while, run while shift is held), gravity and buffered jumps; it
// faces its motion and cross-fades idle, walk, run and jump clips at speeds that follow its
// actual velocity. It announces a jump's start, apex and landing to its own object.
#include <memory>

#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/core/script_component.h"
#include "engine/physics/character_controller.h"

namespace game {

enum class ThirdPersonState : int { Idle = 0, Walking = 1, Trotting = 2, Running = 3, Jumping = 4 };

class ThirdPersonAnimatedController : public engine::ScriptComponent {
  ENGINE_TYPE(ThirdPersonAnimatedController, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ThirdPersonAnimatedController>& t);

  // ---- settings ----
  std::shared_ptr<engine::AnimationClip> idleClip;      // standing
  std::shared_ptr<engine::AnimationClip> walkClip;      // walking and trotting
  std::shared_ptr<engine::AnimationClip> runClip;       // running
  std::shared_ptr<engine::AnimationClip> jumpPoseClip;  // airborne: forward while rising, back after the apex
  float walkMaxAnimSpeed = 0.75f;  // top playback speed of the walk clip while walking
  float trotMaxAnimSpeed = 1.0f;   // top playback speed of the walk clip while trotting
  float runMaxAnimSpeed = 1.0f;    // top playback speed of the run clip
  float jumpAnimSpeed = 1.15f;     // jump clip speed while rising
  float landAnimSpeed = 1.0f;      // jump clip speed, played backward, after the apex
  float walkSpeed = 2.0f;          // units/s
  float trotSpeed = 4.0f;          // units/s
  float runningSpeed = 6.0f;       // units/s
  float airControlAcceleration = 3.0f;  // steering in the air (units/s²)
  float jumpHeight = 0.5f;         // units
  float gravity = 20;              // units/s²
  float maxFallSpeed = 50;         // terminal downward speed (units/s)
  float speedSmoothing = 10;       // approach rate of the speed to its goal (per second)
  float turnSpeed = 500;           // turn rate when moving fast (degrees/s)
  float trotDelay = 3.0f;          // seconds of walking before trotting
  bool canJump = true;
  float jumpRepeatDelay = 0.05f;   // shortest time between two jump starts (s)
  float jumpBufferTime = 0.15f;    // how long a press is honoured (s)
  float groundedGraceTime = 0.25f; // WasGroundedRecently stays true this long (s)
  bool acceptsInput = true;        // false: axes reset every frame, gravity and jumps stop

  // ---- state ----
  engine::Ref<engine::Animation> animationComponent;  // null: no animation at all
  ThirdPersonState state = ThirdPersonState::Idle;
  float cameraLockTimer = 0;  // seconds since the input started or stopped
  engine::Vector3 moveDirection = engine::Vector3::zero();  // facing in the horizontal plane
  float verticalSpeed = 0;
  float moveSpeed = 0;
  engine::CollisionFlags collisionFlags = engine::CollisionFlags::None;
  bool isJumping = false;
  bool reachedApex = false;
  bool movingBack = false;
  bool isMoving = false;
  float walkStartTime = 0;
  float jumpButtonTime = -10;
  float jumpTime = -1;
  float jumpStartHeight = 0;
  engine::Vector3 airVelocity = engine::Vector3::zero();
  float lastGroundedTime = 0;

  void Awake() override;
  void Update() override;
  // Editor-time default: the character is the player.
  void Reset();

  float GetSpeed() const { return moveSpeed; }
  bool IsJumping() const { return isJumping; }
  bool IsGrounded() const;
  engine::Vector3 GetDirection() const { return moveDirection; }
  bool IsMovingBackward() const { return movingBack; }
  float GetCameraLockTimer() const { return cameraLockTimer; }
  bool HasInput() const;
  bool HasReachedApex() const { return reachedApex; }
  bool WasGroundedRecently() const;
  float JumpSpeedFor(float height) const;

  // The receiver of the jump-start message.
  void StartJump();

 private:
  void UpdateMoveDirection();
  void ApplyGravity();
  void ApplyJump();
  void Animate(engine::CharacterController* controller);
  void CrossFadeTo(const std::shared_ptr<engine::AnimationClip>& clip, float speed = 1, bool setSpeed = false);
};

}  // namespace game
