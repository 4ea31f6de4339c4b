#pragma once
// MeshCollider: static triangle geometry. Meant for level pieces; on a Rigidbody it still
// collides, but only as a hollow surface.
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class MeshCollider : public Collider {
  ENGINE_TYPE(MeshCollider, Collider)
 public:
  static void Describe(TypeInfo<MeshCollider>& t);
  // Three indices per triangle into `vertices` (object space).
  void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
  const std::vector<Vector3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }

  std::unique_ptr<btCollisionShape> BuildShape(detail::ColliderState& state, const Vector3& scale) const override;
  detail::ShapeKey shapeKey() const override;
  Vector3 shapeCenter() const override { return Vector3::zero(); }

 private:
  std::vector<Vector3> vertices_;
  std::vector<int> triangles_;
  unsigned version_ = 0;
};

}  // namespace engine
