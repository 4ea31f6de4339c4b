#pragma once
// The cache shared by the two sprite mesh builders: meshes holding a grid of sprites whose
// vertices all sit at the sprite's grid position, to be spread out by a vertex stage.
#include <memory>
#include <vector>

#include "engine/render/mesh.h"

namespace game::detail {

class SpriteMeshCache {
 public:
  // cornersPerSprite 4 (two triangles) or 3 (one); `limit` sprites at most per mesh.
  SpriteMeshCache(int cornersPerSprite, int limit) : corners_(cornersPerSprite), limit_(limit) {}
  const std::vector<std::shared_ptr<engine::Mesh>>& GetMeshes(int width, int height);
  bool HasMeshes() const;
  void Cleanup();
  int limit() const { return limit_; }

 private:
  std::shared_ptr<engine::Mesh> Build(int first, int count, int width, int height) const;
  int corners_, limit_;
  int madeForColumns_ = -1, madeForRows_ = -1;  // the grid the meshes hold: its shape, not only its count
  std::vector<std::shared_ptr<engine::Mesh>> meshes_;
};

}  // namespace game::detail
