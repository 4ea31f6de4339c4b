/*
 * Declares a collider that supplies its own Bullet shape and key; it starts as a unit size at
 * zero, and shapeCenter returns center unscaled.
 */
#pragma once
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
  ENGINE_TYPE(BoxCollider, Collider)
 public:
  static void Describe(TypeInfo<BoxCollider>& t);

  Vector3 center = Vector3::zero();
  Vector3 size = Vector3::one();

  std::unique_ptr<btCollisionShape> BuildShape(detail::ColliderState& state, const Vector3& scale) const override;
  detail::ShapeKey shapeKey() const override;
  Vector3 shapeCenter() const override { return center; }
};

}  // namespace engine
