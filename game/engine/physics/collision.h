#pragma once
// What OnCollisionEnter and OnControllerColliderHit tell a script.
#include <vector>

#include "engine/math/vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class GameObject;
class Transform;
class CharacterController;

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // out of the other collider, toward the receiver
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  float separation = 0;
};

// Sent to each side of a new contact; every field describes the other side.
struct Collision {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
  Vector3 relativeVelocity;  // the other side's velocity minus the receiver's
  std::vector<ContactPoint> contacts;
};

struct ControllerColliderHit {
  CharacterController* controller = nullptr;
  Collider* collider = nullptr;
  Vector3 point;
  Vector3 normal;
  Vector3 moveDirection;  // of the Move that made the hit
  float moveLength = 0;   // how far the capsule had travelled in that Move when it met the collider
  GameObject* gameObject = nullptr;
  Transform* transform = nullptr;
};

}  // namespace engine
