#pragma once
// The plain records a CapsuleMotor owns: movement, jumping, platforms and sliding. Each record
// lists its settings first, every one with its default and unit, and its run-time state after.
#include <limits>

#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/animation_curve.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/character_controller.h"

namespace game {

// What becomes of a platform's velocity when the character jumps or falls off it.
enum class PlatformTransferMode : int {
  None = 0,        // never kept
  OnStart = 1,     // kept when jumping or falling off
  Continuous = 2,  // kept, and added to the desired velocity every airborne step
  Locked = 3,      // the character keeps following the platform even while airborne
};

struct MotorMovement {
  float forwardSpeed = 10;   // top speed ahead, local +z (units/s)
  float sidewaysSpeed = 10;  // top speed sideways, local x (units/s)
  float backwardSpeed = 10;  // top speed backward, local z <= 0 (units/s)
  // Speed factor by the slope angle of the current motion (degrees, negative downhill).
  engine::AnimationCurve slopeSpeedCurve{{-90, 1}, {0, 1}, {90, 0}};
  float groundAcceleration = 30;  // largest velocity change on the ground (units/s²)
  float airAcceleration = 20;     // largest velocity change in the air (units/s²)
  float gravity = 10;             // downward acceleration (units/s²)
  float maxFallSpeed = 20;        // terminal downward speed (units/s)

  engine::CollisionFlags lastCollisionFlags = engine::CollisionFlags::None;  // of the step's main move
  engine::Vector3 velocity = engine::Vector3::zero();           // measured and corrected by the last step
  engine::Vector3 inheritedVelocity = engine::Vector3::zero();  // platform velocity taken along
  engine::Vector3 hitPoint = engine::Vector3::zero();           // last accepted ground contact
  // The infinite x makes the first contact always count as a new point.
  engine::Vector3 previousHitPoint{std::numeric_limits<float>::infinity(), 0, 0};
};

struct MotorJumping {
  bool jumpEnabled = true;
  float baseHeight = 1.0f;   // height a tap of the button reaches (units)
  float extraHeight = 4.1f;  // further height while the button is held (units)
  float flatTilt = 0;        // lean of the jump from up toward the ground normal on walkable ground (0..1)
  float steepTilt = 0.5f;    // the same on ground that is too steep (0..1)

  bool isJumping = false;    // from the jump's start until landing
  bool holdingJump = false;  // the button held since the jump started
  float jumpStartTime = 0;   // game time of the jump's start (s)
  float jumpPressTime = -100;  // game time of the latest unused press; negative for none (s)
  engine::Vector3 jumpDirection = engine::Vector3::up();
};

struct MotorPlatform {
  bool followPlatforms = true;  // ride on moving objects
  PlatformTransferMode transferMode = PlatformTransferMode::Continuous;

  engine::Ref<engine::Transform> touchedPlatform;  // ground collider of the current step
  engine::Ref<engine::Transform> currentPlatform;  // the platform being ridden
  engine::Vector3 localAnchor = engine::Vector3::zero();  // foot point in the platform's space
  engine::Vector3 worldAnchor = engine::Vector3::zero();  // foot point at the end of the last step
  // Character rotation relative to the platform and in the world; only read once a platform is current.
  engine::Quaternion localRotation{0, 0, 0, 0};
  engine::Quaternion worldRotation{0, 0, 0, 0};
  engine::Matrix4x4 previousMatrix = engine::Matrix4x4::zero();  // platform matrix at the last fixed step
  engine::Vector3 platformVelocity = engine::Vector3::zero();    // at the foot point (units/s)
  bool isNewPlatform = false;  // currentPlatform assigned since the last fixed step
};

struct MotorSliding {
  bool slideEnabled = true;          // only what IsSliding reports: steep ground slides regardless
  float slideSpeed = 15;             // speed down the slope (units/s)
  float slideSidewaysControl = 1;    // weight of the input across the slope
  float slideSpeedControl = 0.4f;    // weight of the input along the downhill direction
};

}  // namespace game
