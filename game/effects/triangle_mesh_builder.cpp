/*
 * Passes its calls on to a single sprite mesh cache set to three corners a sprite, so all callers
 * share the same meshes.
 */
#include "effects/triangle_mesh_builder.h"

#include "effects/sprite_meshes.h"

namespace game {

namespace {
// Built on first use.
detail::SpriteMeshCache& cache() {
  static detail::SpriteMeshCache c(3, TriangleMeshBuilder::kSpritesPerMesh);
  return c;
}
}  // namespace

const std::vector<std::shared_ptr<engine::Mesh>>& TriangleMeshBuilder::GetMeshes(int width, int height) {
  return cache().GetMeshes(width, height);
}
bool TriangleMeshBuilder::HasMeshes() { return cache().HasMeshes(); }
void TriangleMeshBuilder::Cleanup() { cache().Cleanup(); }

}  // namespace game
