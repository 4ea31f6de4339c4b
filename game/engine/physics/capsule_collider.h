#pragma once
#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
  ENGINE_TYPE(CapsuleCollider, Collider)
 public:
  static void Describe(TypeInfo<CapsuleCollider>& t);

  Vector3 center = Vector3::zero();
  float radius = 0.5f;
  float height = 2.0f;  // end to end, caps included
  int direction = 1;    // the long axis: 0 x, 1 y, 2 z

  std::unique_ptr<btCollisionShape> BuildShape(detail::ColliderState& state, const Vector3& scale) const override;
  detail::ShapeKey shapeKey() const override;
  Vector3 shapeCenter() const override { return center; }
};

}  // namespace engine
