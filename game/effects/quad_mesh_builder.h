#pragma once
// QuadMeshBuilder: cached meshes of point sprites with 4 corners each, for the bokeh pass of
// the lens depth of field. Every vertex of a sprite sits at its grid position; the vertex stage
// spreads the corners (first uv) and samples the image at the grid position (second uv).
#include <memory>
#include <vector>

#include "engine/render/mesh.h"

namespace game {

class QuadMeshBuilder {
 public:
  static constexpr int kSpritesPerMesh = 10833;
  // Meshes that hold width x height sprites together, made again only when the cache is empty,
  // holds a destroyed mesh or was made for another grid (columns and rows).
  static const std::vector<std::shared_ptr<engine::Mesh>>& GetMeshes(int width, int height);
  static bool HasMeshes();
  static void Cleanup();
};

}  // namespace game
