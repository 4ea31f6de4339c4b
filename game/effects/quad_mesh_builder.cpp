/*
 * Forwards the builder's static calls to a single mesh cache, constructed on first use and shared
 * by all callers, so Cleanup affects every one of them.
 */
#include "effects/quad_mesh_builder.h"

#include "effects/sprite_meshes.h"

namespace game {

namespace {
detail::SpriteMeshCache& cache() {
  static detail::SpriteMeshCache c(4, QuadMeshBuilder::kSpritesPerMesh);
  return c;
}
}  // namespace

const std::vector<std::shared_ptr<engine::Mesh>>& QuadMeshBuilder::GetMeshes(int width, int height) {
  return cache().GetMeshes(width, height);
}
bool QuadMeshBuilder::HasMeshes() { return cache().HasMeshes(); }
void QuadMeshBuilder::Cleanup() { cache().Cleanup(); }

}  // namespace game
