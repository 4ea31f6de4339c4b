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
  // the result may hold any number of vertices.
  static std::shared_ptr<engine::Mesh> Combine(const std::vector<MeshCombineInstance>& instances, bool generateStrips);

 private:
  // Each copies the piece's array to dst from offset on and then advances offset by the piece's
  // vertex count, not by the array's length, so a missing stream leaves zeros and the streams
  // stay aligned.
  static void CopyVertices(int vertexCount, const std::vector<engine::Vector3>& src, std::vector<engine::Vector3>& dst,
                           int& offset, const engine::Matrix4x4& transform);
  static void CopyNormals(int vertexCount, const std::vector<engine::Vector3>& src, std::vector<engine::Vector3>& dst,
                          int& offset, const engine::Matrix4x4& transform);
  static void CopyTangents(int vertexCount, const std::vector<engine::Vector4>& src, std::vector<engine::Vector4>& dst,
                           int& offset, const engine::Matrix4x4& transform);
  static void CopyTexCoords(int vertexCount, const std::vector<engine::Vector2>& src, std::vector<engine::Vector2>& dst,
                            int& offset);
  static void CopyColors(int vertexCount, const std::vector<engine::Color>& src, std::vector<engine::Color>& dst,
                         int& offset);
};

}  // namespace game
