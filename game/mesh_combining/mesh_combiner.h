#pragma once
// Merges mesh pieces into one new mesh in the combiner's local space: each piece brings its
// vertices through its own matrix and the indices of one of its sub-meshes, either appended to
// one triangle list or stitched into one triangle strip with degenerate triangles.
#include <memory>
#include <vector>

#include "engine/math/matrix4x4.h"
#include "engine/render/mesh.h"

namespace game {

// One piece to merge; copied when stored, so a list may reuse one record for many slots.
struct MeshCombineInstance {
  std::shared_ptr<engine::Mesh> mesh;  // absent pieces are skipped
  int subMeshIndex = 0;                // the sub-mesh whose indices this piece brings
  engine::Matrix4x4 transform = engine::Matrix4x4::identity();  // piece space to combiner space
};

class MeshCombiner {
 public:
  // A mesh named combinedMeshName. Strips are kept only while every piece has one: a single
  // piece without a strip turns the whole result into a triangle list. Indices are 32-bit, so
  // the result may hold any number of vertices. A piece whose indices name vertices it does not
  // have is refused (std::invalid_argument).
  static std::shared_ptr<engine::Mesh> Combine(const std::vector<MeshCombineInstance>& instances, bool generateStrips);
};

}  // namespace game
