/*
 * Holds a sphere's center and radius and turns them into a Bullet shape for the Collider base.
 */
#pragma once
#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
  ENGINE_TYPE(SphereCollider, Collider)
 public:
  static void Describe(TypeInfo<SphereCollider>& t);

  Vector3 center = Vector3::zero();
  // Before scaling; the largest axis of the scale applies.
  float radius = 0.5f;

  std::unique_ptr<btCollisionShape> BuildShape(detail::ColliderState& state, const Vector3& scale) const override;
  detail::ShapeKey shapeKey() const override;
  Vector3 shapeCenter() const override { return center; }
};

}  // namespace engine
