#pragma once
// Terrain: a drawn height field of hills around a flat valley, made from a seed. Its corner is the
// object's position; it spans size.x along x and size.z along z, with heights up to size.y. A
// TerrainCollider on the same object gets the same heights.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/engine_context.h"
#include "engine/math/vector3.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

namespace detail {
class TerrainShape;
}

class Terrain : public Behaviour {
  ENGINE_TYPE(Terrain, Behaviour)
 public:
  static void Describe(TypeInfo<Terrain>& t);

  // Finer grids are refused when the terrain is built: an error, not an exhausted memory.
  static constexpr int kMaxResolution = 4097;
  static constexpr int64_t kMaxSamples = int64_t{1} << 22;

  Vector3 size{400, 60, 2000};
  int resolutionX = 33;  // samples across
  int resolutionZ = 65;  // samples along
  int seed = 1;
  float valleyCenter = 200;     // local x of the valley's middle
  float valleyHalfWidth = 60;   // flat floor each side of the middle
  float slopeWidth = 80;        // from the floor to the full hill height
  float hillScale = 120;        // size of the hills' bumps
  std::shared_ptr<Material> material;

  // Fractions of size.y, row by row along z: heights()[z * resolutionX + x].
  const std::vector<float>& heights() const;
  // Made on first use, and shared by terrains made from the same fields.
  const std::shared_ptr<Mesh>& mesh() const;
  // World height of the surface at a world point inside the field (bilinear), else the corner's.
  float SampleHeight(const Vector3& worldPoint) const;

  // Makes the heights, the mesh and the collider's field again after the fields changed.
  void Rebuild() { Build(); }

  static const std::vector<Terrain*>& all() { return EngineContext::Peek<ComponentList<Terrain>>().items; }

 protected:
  void OnComponentAwake() override;
  void OnComponentEnable() override;
  void OnComponentDisable() override;

 private:
  void Build();
  std::shared_ptr<detail::TerrainShape> shape_;
  size_t slot_ = 0;
};

}  // namespace engine
