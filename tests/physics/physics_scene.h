#pragma once
// Small scenes for the physics tests, built in code.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/math/quaternion.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace physics_test {

using engine::Vector3;

inline engine::GameObject* Box(const std::string& name, Vector3 center, Vector3 size, Vector3 euler = {}) {
  auto* go = engine::GameObject::Create(name);
  go->transform()->setPosition(center);
  go->transform()->setEulerAngles(euler);
  go->AddComponent<engine::BoxCollider>()->size = size;
  return go;
}

// Records the physics messages an object's scripts receive.
class Recorder : public engine::ScriptComponent {
  ENGINE_TYPE(Recorder, engine::ScriptComponent)
 public:
  std::vector<std::string> enters, exits, collisions;
  std::vector<engine::ControllerColliderHit> hits;
  std::vector<engine::Collision> collisionInfo;
  void OnTriggerEnter(engine::Collider* other) override { enters.push_back(other->gameObject()->name); }
  void OnTriggerExit(engine::Collider* other) override { exits.push_back(other->gameObject()->name); }
  void OnCollisionEnter(const engine::Collision& c) override {
    collisions.push_back(c.gameObject->name);
    collisionInfo.push_back(c);
  }
  void OnControllerColliderHit(const engine::ControllerColliderHit& h) override { hits.push_back(h); }
};

// A controller standing on the ground at `feet`.
inline engine::CharacterController* Runner(Vector3 feet) {
  auto* go = engine::GameObject::Create("Runner");
  go->transform()->setPosition(feet + Vector3(0, 1.05f, 0));
  return go->AddComponent<engine::CharacterController>();
}

// How a runner game moves its controller: horizontal speed plus gravity gathered in the air, a
// small push down while grounded.
struct RunnerMotor {
  engine::CharacterController* cc;
  Vector3 speed;
  float fall = 0;
  engine::CollisionFlags Step(float dt) {
    fall = cc->isGrounded() ? -1.0f : fall + engine::Physics::gravity().y * dt;
    return cc->Move((speed + Vector3(0, fall, 0)) * dt);
  }
};

struct Solid {
  Vector3 center, size, euler;
};

// Distance from a point to a turned box, computed here without the physics library.
inline float DistanceToBox(const Solid& s, const Vector3& p) {
  Vector3 local = engine::Quaternion::Inverse(engine::Quaternion::Euler(s.euler)) * (p - s.center);
  Vector3 half = s.size * 0.5f;
  Vector3 clamped(std::clamp(local.x, -half.x, half.x), std::clamp(local.y, -half.y, half.y),
                  std::clamp(local.z, -half.z, half.z));
  return (local - clamped).magnitude();
}

// The least distance from the capsule's axis to a box, sampled every centimetre.
inline float AxisDistance(const Solid& s, const Vector3& center, float halfSegment) {
  float best = 1e9f;
  for (int i = 0; i <= 100; ++i) {
    Vector3 p = center + Vector3(0, -halfSegment + 2 * halfSegment * i / 100.0f, 0);
    best = std::min(best, DistanceToBox(s, p));
  }
  return best;
}

inline Vector3 Feet(engine::CharacterController* cc) {
  return cc->transform()->position() + cc->center - Vector3(0, cc->height * 0.5f, 0);
}

}  // namespace physics_test
