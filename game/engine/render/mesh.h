#pragma once
// Mesh: vertex streams and sub-meshes of indices, each a triangle list or a triangle strip.
// Front faces wind CLOCKWISE seen from outside (left-handed, y up); the renderer culls the
// others. After editing the public streams directly, call MarkChanged() so the renderer uploads
// them again.
#include <cstdint>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"
#include "engine/io/asset.h"
#include "engine/render/gpu_id.h"

namespace engine {

enum class MeshTopology { Triangles, TriangleStrip };

class Mesh : public Asset {
 public:
  static constexpr const char* kAssetKind = "mesh";
  const char* kind() const override { return kAssetKind; }
  ~Mesh() override;  // frees the GPU copy

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;  // bitangent = Cross(normal, tangent.xyz) * tangent.w
  std::vector<Vector2> uv;
  std::vector<Vector2> uv2;
  std::vector<Color> colors;

  int vertexCount() const { return static_cast<int>(vertices.size()); }
  int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  // Drops sub-meshes past the count; new ones are empty triangle lists.
  void setSubMeshCount(int count);

  // Setting indices grows the sub-mesh count as needed and recalculates the bounds. Indices must
  // name existing vertices, a list needs whole triangles (std::invalid_argument otherwise).
  void SetTriangles(std::vector<int> indices, int submesh = 0);
  void SetTriangleStrip(std::vector<int> indices, int submesh = 0);
  // For a builder that made sure, while writing them, that every index lies in 0..maxIndex and
  // every vertex within lo..hi (the smallest such box): the same as the two above without a
  // further pass over the indices or the vertices. An empty mesh gets the empty bounds.
  void SetIndices(std::vector<int> indices, MeshTopology topology, int submesh, int maxIndex, const Vector3& lo,
                  const Vector3& hi);
  MeshTopology GetTopology(int submesh) const;
  // The indices as stored, a list or a strip by the topology, without a copy.
  const std::vector<int>& GetIndices(int submesh) const { return At(submesh).indices; }
  // A strip comes back as a list in the strip's winding, without its degenerate triangles.
  std::vector<int> GetTriangles(int submesh = 0) const;
  // Only for a strip sub-mesh (std::invalid_argument for a list).
  const std::vector<int>& GetTriangleStrip(int submesh = 0) const;
  // Every sub-mesh as one list.
  std::vector<int> triangles() const;
  // One triangle list in place of every sub-mesh.
  void setTriangles(std::vector<int> indices);

  // Area-weighted face normals summed per vertex.
  void RecalculateNormals();
  // From the uv and the normals; a vertex without usable uv gets any tangent across its normal.
  void RecalculateTangents();
  void RecalculateBounds();
  const Bounds& bounds() const { return bounds_; }

  void Clear();  // streams and sub-meshes; the count drops to one empty sub-mesh
  void MarkChanged() { ++version_; }
  uint32_t version() const { return version_; }
  // Its copy on the GPU, kept by the device.
  GpuId& gpuId() const { return gpuId_; }

 private:
  struct SubMesh {
    MeshTopology topology = MeshTopology::Triangles;
    std::vector<int> indices;
  };
  const SubMesh& At(int submesh) const;
  void Set(std::vector<int> indices, int submesh, MeshTopology topology);
  void Store(std::vector<int> indices, int submesh, MeshTopology topology, int maxIndex);
  void SetBounds(const Vector3& lo, const Vector3& hi);

  std::vector<SubMesh> subMeshes_ = std::vector<SubMesh>(1);
  Bounds bounds_;
  uint32_t version_ = 0;
  mutable GpuId gpuId_;
};

}  // namespace engine
