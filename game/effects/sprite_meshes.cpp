/*
 * Builds a grid of sprites as one or more meshes and keeps them until another grid shape is asked
 * for. GetMeshes compares the shape with the stored one, and on a difference clears the cache and
 * has Build fill one mesh per run of at most limit_ sprites. The returned reference is to the
 * cache's own list, so a later rebuild or Cleanup changes what the caller sees.
 */
#include "effects/sprite_meshes.h"

#include <algorithm>

using namespace engine;

namespace game::detail {

const std::vector<std::shared_ptr<Mesh>>& SpriteMeshCache::GetMeshes(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  const int count = width * height;
  // The shape is compared because 4 x 2 and 2 x 4 hold eight sprites each but differ in their grid
  // positions.
  if (HasMeshes() && madeForColumns_ == width && madeForRows_ == height) return meshes_;
  Cleanup();
  // limit_ must be positive for the loop to advance. With 25000 sprites and a limit of 10000, the
  // runs start at 0, 10000 and 20000, the last holding 5000. An empty grid builds nothing, which
  // also keeps Build from dividing by zero.
  for (int first = 0; first < count; first += limit_) meshes_.push_back(Build(first, std::min(limit_, count - first), width, height));
  madeForColumns_ = width;
  madeForRows_ = height;
  return meshes_;
}

bool SpriteMeshCache::HasMeshes() const {
  // all_of is true for an empty list, so that case needs its own answer.
  if (meshes_.empty()) return false;
  return std::all_of(meshes_.begin(), meshes_.end(), [](const auto& m) { return m != nullptr; });
}

void SpriteMeshCache::Cleanup() {
  meshes_.clear();  // the last owner gone, each mesh frees its GPU copy
  madeForColumns_ = madeForRows_ = -1;
}

std::shared_ptr<Mesh> SpriteMeshCache::Build(int first, int count, int width, int height) const {
  auto mesh = std::make_shared<Mesh>();
  mesh->hideFlags = HideFlags::DontSave;
  static const Vector2 quadCorners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  static const Vector2 triCorners[3] = {{0, 0}, {1, 0}, {0, 1}};
  const Vector2* cornerUv = corners_ == 4 ? quadCorners : triCorners;
  const size_t n = static_cast<size_t>(count) * static_cast<size_t>(corners_);
  mesh->vertices.reserve(n);
  mesh->uv.reserve(n);
  mesh->uv2.reserve(n);
  std::vector<int> indices;
  indices.reserve(static_cast<size_t>(count) * (corners_ == 4 ? 6 : 3));
  for (int s = 0; s < count; ++s) {
    // i counts over the whole grid, not this mesh, so later meshes carry on where the last one
    // ended. In a 4 x 2 grid sprite 5 has gx 0.25 and gy 0.5, which puts its vertices at (-0.5, 0,
    // 1).
    const int i = first + s;
    const float gx = static_cast<float>(i % width) / static_cast<float>(width);
    const float gy = static_cast<float>(i / width) / static_cast<float>(height);
    const int base = mesh->vertexCount();
    for (int c = 0; c < corners_; ++c) {
      mesh->vertices.emplace_back(gx * 2 - 1, gy * 2 - 1, 1);
      mesh->uv.push_back(cornerUv[c]);
      mesh->uv2.emplace_back(gx, gy);
    }
    // base makes the indices local to this mesh. Both triangles wind the same way, so culling
    // treats them alike.
    if (corners_ == 4) indices.insert(indices.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
    else indices.insert(indices.end(), {base, base + 2, base + 1});
  }
  mesh->SetTriangles(std::move(indices));
  return mesh;
}

}  // namespace game::detail
