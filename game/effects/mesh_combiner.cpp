#include "effects/mesh_combiner.h"

#include <cmath>

#include "effects/water_literals.h"

namespace game {

using namespace engine;

namespace {

// The strip of a piece's sub-mesh; a triangle-list sub-mesh (or one that is not there) has none.
const std::vector<int>& StripOf(const Mesh& mesh, int submesh) {
  static const std::vector<int> none;
  if (submesh < 0 || submesh >= mesh.subMeshCount() || mesh.GetTopology(submesh) != MeshTopology::TriangleStrip)
    return none;
  return mesh.GetTriangleStrip(submesh);
}

std::vector<int> TrianglesOf(const Mesh& mesh, int submesh) {
  if (submesh < 0 || submesh >= mesh.subMeshCount()) return {};
  return mesh.GetTriangles(submesh);
}

// Whether any piece brings a stream: a stream no piece has stays empty on the result instead
// of turning into zeros (black vertex colours, zero normals) for every vertex.
template <class Get>
bool AnyHas(const std::vector<MeshCombineInstance>& instances, Get get) {
  for (const MeshCombineInstance& c : instances)
    if (c.mesh && !get(*c.mesh).empty()) return true;
  return false;
}

// A direction through the 3x3 part of m, made unit length: one square root and one division
// per vector (the engine's normalized() divides each component). Zero stays zero, as there.
inline Vector3 UnitDirection(const Matrix4x4& m, float x, float y, float z) {
  const float rx = m.e[0] * x + m.e[4] * y + m.e[8] * z;
  const float ry = m.e[1] * x + m.e[5] * y + m.e[9] * z;
  const float rz = m.e[2] * x + m.e[6] * y + m.e[10] * z;
  const float len2 = rx * rx + ry * ry + rz * rz;
  if (len2 <= 1e-10f) return Vector3(0, 0, 0);
  const float inv = 1.0f / std::sqrt(len2);
  return Vector3(rx * inv, ry * inv, rz * inv);
}

}  // namespace

void MeshCombiner::CopyVertices(int vertexCount, const std::vector<Vector3>& src, std::vector<Vector3>& dst, int& offset,
                                const Matrix4x4& m) {
  Vector3* out = dst.data() + offset;
  const size_t n = src.size();
  // An affine matrix (the usual case) needs no division by w.
  if (m.e[3] == 0 && m.e[7] == 0 && m.e[11] == 0 && m.e[15] == 1) {
    for (size_t i = 0; i < n; ++i) out[i] = m.MultiplyPoint3x4(src[i]);
  } else {
    for (size_t i = 0; i < n; ++i) out[i] = m.MultiplyPoint(src[i]);
  }
  offset += vertexCount;
}

void MeshCombiner::CopyNormals(int vertexCount, const std::vector<Vector3>& src, std::vector<Vector3>& dst, int& offset,
                               const Matrix4x4& m) {
  Vector3* out = dst.data() + offset;
  const Vector3* in = src.data();
  for (size_t i = 0, n = src.size(); i < n; ++i) out[i] = UnitDirection(m, in[i].x, in[i].y, in[i].z);
  offset += vertexCount;
}

void MeshCombiner::CopyTangents(int vertexCount, const std::vector<Vector4>& src, std::vector<Vector4>& dst, int& offset,
                                const Matrix4x4& m) {
  Vector4* out = dst.data() + offset;
  const Vector4* in = src.data();
  for (size_t i = 0, n = src.size(); i < n; ++i) {
    const Vector3 t = UnitDirection(m, in[i].x, in[i].y, in[i].z);
    out[i] = Vector4(t.x, t.y, t.z, in[i].w);
  }
  offset += vertexCount;
}

void MeshCombiner::CopyTexCoords(int vertexCount, const std::vector<Vector2>& src, std::vector<Vector2>& dst, int& offset) {
  std::copy(src.begin(), src.end(), dst.begin() + offset);
  offset += vertexCount;
}

void MeshCombiner::CopyColors(int vertexCount, const std::vector<Color>& src, std::vector<Color>& dst, int& offset) {
  std::copy(src.begin(), src.end(), dst.begin() + offset);
  offset += vertexCount;
}

std::shared_ptr<Mesh> MeshCombiner::Combine(const std::vector<MeshCombineInstance>& instances, bool generateStrips) {
  int vertexTotal = 0, triangleTotal = 0, stripTotal = 0;
  bool strips = generateStrips;
  for (const MeshCombineInstance& c : instances) {
    if (!c.mesh) continue;
    vertexTotal += c.mesh->vertexCount();
    if (!strips) continue;
    const std::vector<int>& s = StripOf(*c.mesh, c.subMeshIndex);
    if (s.empty()) {
      strips = false;
      continue;
    }
    if (stripTotal != 0) stripTotal += (stripTotal & 1) ? 3 : 2;  // room for the stitch
    stripTotal += static_cast<int>(s.size());
  }
  // Each piece's list, fetched once (the mesh hands out copies).
  std::vector<std::vector<int>> lists;
  if (!strips) {
    lists.reserve(instances.size());
    for (const MeshCombineInstance& c : instances) {
      lists.push_back(c.mesh ? TrianglesOf(*c.mesh, c.subMeshIndex) : std::vector<int>{});
      triangleTotal += static_cast<int>(lists.back().size());
    }
  }

  const size_t nv = static_cast<size_t>(vertexTotal);
  std::vector<Vector3> vertices(nv);
  std::vector<Vector3> normals(AnyHas(instances, [](const Mesh& m) -> auto& { return m.normals; }) ? nv : 0);
  std::vector<Vector4> tangents(AnyHas(instances, [](const Mesh& m) -> auto& { return m.tangents; }) ? nv : 0);
  std::vector<Vector2> uv(AnyHas(instances, [](const Mesh& m) -> auto& { return m.uv; }) ? nv : 0);
  std::vector<Vector2> uv2(AnyHas(instances, [](const Mesh& m) -> auto& { return m.uv2; }) ? nv : 0);
  std::vector<Color> colors(AnyHas(instances, [](const Mesh& m) -> auto& { return m.colors; }) ? nv : 0);
  std::vector<int> triangles(strips ? 0 : static_cast<size_t>(triangleTotal));
  std::vector<int> strip(strips ? static_cast<size_t>(stripTotal) : 0);

  int offset = 0;
  for (const MeshCombineInstance& c : instances)
    if (c.mesh) CopyVertices(c.mesh->vertexCount(), c.mesh->vertices, vertices, offset, c.transform);
  // Normals and tangents go through the inverse transpose, so a non-uniform scale keeps them
  // at right angles to the surface.
  if (!normals.empty() || !tangents.empty()) {
    std::vector<Matrix4x4> inverseTransposes;
    inverseTransposes.reserve(instances.size());
    for (const MeshCombineInstance& c : instances) inverseTransposes.push_back(c.transform.inverse().transpose());
    if (!normals.empty()) {
      offset = 0;
      for (size_t i = 0; i < instances.size(); ++i)
        if (const Mesh* m = instances[i].mesh.get()) CopyNormals(m->vertexCount(), m->normals, normals, offset, inverseTransposes[i]);
    }
    if (!tangents.empty()) {
      offset = 0;
      for (size_t i = 0; i < instances.size(); ++i)
        if (const Mesh* m = instances[i].mesh.get())
          CopyTangents(m->vertexCount(), m->tangents, tangents, offset, inverseTransposes[i]);
    }
  }
  if (!uv.empty()) {
    offset = 0;
    for (const MeshCombineInstance& c : instances)
      if (c.mesh) CopyTexCoords(c.mesh->vertexCount(), c.mesh->uv, uv, offset);
  }
  if (!uv2.empty()) {
    offset = 0;
    for (const MeshCombineInstance& c : instances)
      if (c.mesh) CopyTexCoords(c.mesh->vertexCount(), c.mesh->uv2, uv2, offset);
  }
  if (!colors.empty()) {
    offset = 0;
    for (const MeshCombineInstance& c : instances)
      if (c.mesh) CopyColors(c.mesh->vertexCount(), c.mesh->colors, colors, offset);
  }

  int vertexOffset = 0, triangleOffset = 0, stripOffset = 0;
  for (size_t k = 0; k < instances.size(); ++k) {
    const MeshCombineInstance& c = instances[k];
    if (!c.mesh) continue;
    if (strips) {
      const std::vector<int>& s = StripOf(*c.mesh, c.subMeshIndex);
      size_t u = static_cast<size_t>(stripOffset);
      if (u != 0) {
        // Degenerate triangles join the pieces; each piece starts at an even place, so its
        // triangles keep their winding.
        const int first = s[0] + vertexOffset;
        if (u & 1) {
          strip[u] = strip[u - 1];
          strip[u + 1] = first;
          strip[u + 2] = first;
          u += 3;
        } else {
          strip[u] = strip[u - 1];
          strip[u + 1] = first;
          u += 2;
        }
      }
      for (size_t i = 0; i < s.size(); ++i) strip[u + i] = s[i] + vertexOffset;
      stripOffset = static_cast<int>(u + s.size());
    } else {
      const std::vector<int>& t = lists[k];
      int* out = triangles.data() + triangleOffset;
      for (size_t i = 0; i < t.size(); ++i) out[i] = t[i] + vertexOffset;
      triangleOffset += static_cast<int>(t.size());
    }
    vertexOffset += c.mesh->vertexCount();
  }

  auto mesh = std::make_shared<Mesh>();
  mesh->name = literals::combinedMeshName;
  mesh->vertices = std::move(vertices);
  mesh->normals = std::move(normals);
  mesh->colors = std::move(colors);
  mesh->uv = std::move(uv);
  mesh->uv2 = std::move(uv2);
  mesh->tangents = std::move(tangents);
  if (strips) mesh->SetTriangleStrip(std::move(strip), 0);
  else mesh->SetTriangles(std::move(triangles), 0);
  mesh->MarkChanged();
  return mesh;
}

}  // namespace game
