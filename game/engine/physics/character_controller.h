#pragma once
// CharacterController: an upright capsule moved only by Move, sliding along what it meets,
// climbing steps up to stepOffset and slopes up to slopeLimit. It is never moved by the step.
#include <memory>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
  return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool Any(CollisionFlags f) { return static_cast<int>(f) != 0; }

class CharacterController final : public Collider {
  ENGINE_TYPE(CharacterController, Collider)
 public:
  static void Describe(TypeInfo<CharacterController>& t);
  CharacterController();
  ~CharacterController() override;

  Vector3 center = Vector3::zero();
  float height = 2.0f;
  float radius = 0.5f;
  float slopeLimit = 45.0f;  // degrees
  float stepOffset = 0.3f;
  float skinWidth = 0.08f;   // a quarter of it (at most 0.02) is kept clear of every surface
  float minMoveDistance = 0.0f;  // shorter moves are skipped; 0 so no per-frame move is lost

  // Moves by `motion` (world units), sliding along what it meets. Trigger messages for what the
  // swept capsule entered or left are delivered before this returns.
  CollisionFlags Move(const Vector3& motion);
  // Move with a velocity in units per second, gravity applied; returns isGrounded.
  bool SimpleMove(const Vector3& speed);

  bool isGrounded() const { return Any(flags_ & CollisionFlags::Below); }
  CollisionFlags collisionFlags() const { return flags_; }
  // The last Move's actual displacement over the frame time.
  Vector3 velocity() const { return velocity_; }

  std::unique_ptr<btCollisionShape> BuildShape(detail::ColliderState& state, const Vector3& scale) const override;
  detail::ShapeKey shapeKey() const override;
  Vector3 shapeCenter() const override { return center; }

  // Engine-side: triggers the capsule overlaps now.
  std::vector<Collider*>& insideTriggers() { return inside_; }

 private:
  CollisionFlags flags_ = CollisionFlags::None;
  Vector3 velocity_;
  float fallSpeed_ = 0;  // for SimpleMove
  std::vector<Collider*> inside_;
};

}  // namespace engine
