#pragma once
// TerrainCollider: a height field whose corner is the object's position, spanning size.x along x
// and size.z along z. Heights are fractions of size.y, row by row: heights[z * resolutionX + x].
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class TerrainCollider : public Collider {
  ENGINE_TYPE(TerrainCollider, Collider)
 public:
  static void Describe(TypeInfo<TerrainCollider>& t);
  void SetHeights(int resolutionX, int resolutionZ, std::vector<float> heights, Vector3 size);
  int resolutionX() const { return resolutionX_; }
  int resolutionZ() const { return resolutionZ_; }
  Vector3 size() const { return size_; }

  std::unique_ptr<btCollisionShape> BuildShape(detail::ColliderState& state, const Vector3& scale) const override;
  detail::ShapeKey shapeKey() const override;
  Vector3 shapeCenter() const override;

 private:
  int resolutionX_ = 0;
  int resolutionZ_ = 0;
  std::vector<float> heights_;
  Vector3 size_;
  float minHeight_ = 0, maxHeight_ = 0;
  unsigned version_ = 0;
};

}  // namespace engine
