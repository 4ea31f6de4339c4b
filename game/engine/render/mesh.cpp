/*
 * Keeps a mesh's index lists consistent with its vertices and derives normals, tangents and bounds
 * from them. Index setters go through Store, which checks against the current vertex count, so the
 * vertices must be filled in before the indices. The recalculations read sub-meshes through
 * triangles(), which turns strips into lists, so they handle one winding and one layout. Changes
 * made through the methods raise version_, in several paths by way of SetBounds.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/render/gl_device.h"

namespace engine {

namespace {
Vector3 Sub(const Vector3& a, const Vector3& b) { return Vector3{a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector3 Add(const Vector3& a, const Vector3& b) { return Vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vector3 Scale(const Vector3& a, float s) { return Vector3{a.x * s, a.y * s, a.z * s}; }
float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Cross(const Vector3& a, const Vector3& b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const Vector3& a) { return std::sqrt(Dot(a, a)); }
// Returns false and leaves the vector as it was when it is too short to have a direction; callers
// then pick their own fallback.
bool Normalize(Vector3& a) {
  float len = Length(a);
  if (len < 1e-12f) return false;
  a = Scale(a, 1.0f / len);
  return true;
}
}  // namespace

Mesh::~Mesh() {
  if (GlDevice* d = GlDevice::current()) d->Forget(this);
}

void Mesh::setSubMeshCount(int count) {
  if (count < 1) throw std::invalid_argument("a mesh has at least one sub-mesh, not " + std::to_string(count));
  subMeshes_.resize(static_cast<size_t>(count));
  ++version_;
}

const Mesh::SubMesh& Mesh::At(int submesh) const {
  if (submesh < 0 || submesh >= subMeshCount())
    throw std::invalid_argument("sub-mesh " + std::to_string(submesh) + " of " + std::to_string(subMeshCount()));
  return subMeshes_[static_cast<size_t>(submesh)];
}

void Mesh::Set(std::vector<int> indices, int submesh, MeshTopology topology) {
  // The largest index as unsigned: a negative one counts as too large.
  unsigned largest = 0;
  for (int i : indices) largest = std::max(largest, static_cast<unsigned>(i));
  // For {0, -1, 2} largest is 4294967295, which turns back into -1 here and fails Store's maxIndex
  // < 0 test. An empty list also gives -1, but Store skips the range test for it.
  const int maxIndex = indices.empty() ? -1 : static_cast<int>(largest);
  Store(std::move(indices), submesh, topology, maxIndex);
  RecalculateBounds();  // bumps the version
}

// The checks come before the first change, so a rejected call leaves the mesh as it was. Store
// does not raise the version itself; its callers do that by setting the bounds afterwards.
void Mesh::Store(std::vector<int> indices, int submesh, MeshTopology topology, int maxIndex) {
  if (submesh < 0) throw std::invalid_argument("sub-mesh " + std::to_string(submesh));
  if (topology == MeshTopology::Triangles && indices.size() % 3 != 0)
    throw std::invalid_argument("a triangle list needs whole triangles, got " + std::to_string(indices.size()) +
                                " indices");
  if (!indices.empty() && (maxIndex < 0 || maxIndex >= vertexCount())) {
    // This walk only finds the offending index for the message. The throw after it covers a caller
    // of SetIndices whose maxIndex is out of range although the indices themselves are not.
    for (int i : indices)
      if (i < 0 || i >= vertexCount())
        throw std::invalid_argument("index " + std::to_string(i) + " names no vertex of " +
                                    std::to_string(vertexCount()));
    throw std::invalid_argument("index " + std::to_string(maxIndex) + " names no vertex of " +
                                std::to_string(vertexCount()));
  }
  if (submesh >= subMeshCount()) subMeshes_.resize(static_cast<size_t>(submesh) + 1);
  subMeshes_[static_cast<size_t>(submesh)] = SubMesh{topology, std::move(indices)};
}

void Mesh::SetIndices(std::vector<int> indices, MeshTopology topology, int submesh, int maxIndex, const Vector3& lo,
                      const Vector3& hi) {
  Store(std::move(indices), submesh, topology, maxIndex);
  SetBounds(lo, hi);
}

void Mesh::SetTriangles(std::vector<int> indices, int submesh) {
  Set(std::move(indices), submesh, MeshTopology::Triangles);
}
void Mesh::SetTriangleStrip(std::vector<int> indices, int submesh) {
  Set(std::move(indices), submesh, MeshTopology::TriangleStrip);
}

MeshTopology Mesh::GetTopology(int submesh) const { return At(submesh).topology; }

std::vector<int> Mesh::GetTriangles(int submesh) const {
  const SubMesh& s = At(submesh);
  if (s.topology == MeshTopology::Triangles) return s.indices;
  std::vector<int> list;
  const std::vector<int>& strip = s.indices;
  // {0, 1, 2, 3} gives (0, 1, 2) and then (1, 2, 3), stored as (2, 1, 3). Writing the test as i +
  // 2 keeps strips shorter than three from wrapping the unsigned size.
  for (size_t i = 0; i + 2 < strip.size(); ++i) {
    int a = strip[i], b = strip[i + 1], c = strip[i + 2];
    // A skipped triangle still advances i, so the odd and even turns after a join stay right.
    if (a == b || b == c || a == c) continue;  // joins between strips
    // Every other triangle of a strip runs the other way round; swap to keep one winding.
    if (i % 2 == 1) std::swap(a, b);
    list.insert(list.end(), {a, b, c});
  }
  return list;
}

const std::vector<int>& Mesh::GetTriangleStrip(int submesh) const {
  const SubMesh& s = At(submesh);
  if (s.topology != MeshTopology::TriangleStrip)
    throw std::invalid_argument("sub-mesh " + std::to_string(submesh) + " is a triangle list, not a strip");
  return s.indices;
}

std::vector<int> Mesh::triangles() const {
  std::vector<int> all;
  for (int i = 0; i < subMeshCount(); ++i) {
    std::vector<int> t = GetTriangles(i);
    all.insert(all.end(), t.begin(), t.end());
  }
  return all;
}

void Mesh::setTriangles(std::vector<int> indices) {
  Set(std::move(indices), 0, MeshTopology::Triangles);  // checks before anything changes
  // Set has put the list in slot 0, so cutting to one drops just the others.
  subMeshes_.resize(1);
}

// Expects vertices to still cover the stored indices, which were checked only against the count at
// the time they were set.
void Mesh::RecalculateNormals() {
  std::vector<Vector3> sum(vertices.size(), Vector3{0, 0, 0});
  std::vector<int> tris = triangles();
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    int a = tris[i], b = tris[i + 1], c = tris[i + 2];
    // Clockwise from the front in a left-handed frame: this cross points out of the front.
    Vector3 n = Cross(Sub(vertices[b], vertices[a]), Sub(vertices[c], vertices[a]));
    // The cross product is twice the triangle's area long, so adding it unnormalized gives larger
    // faces more weight.
    for (int v : {a, b, c}) sum[v] = Add(sum[v], n);
  }
  // Vertices that no triangle uses, or whose faces cancel out, have no direction and get straight
  // up.
  for (Vector3& n : sum)
    if (!Normalize(n)) n = Vector3{0, 1, 0};
  normals = std::move(sum);
  ++version_;
}

void Mesh::RecalculateTangents() {
  size_t n = vertices.size();
  if (uv.size() != n) throw std::invalid_argument("tangents need one uv per vertex");
  // Normals of the right count are used as they are, so after moving vertices call
  // RecalculateNormals first.
  if (normals.size() != n) RecalculateNormals();
  std::vector<Vector3> tan(n, Vector3{0, 0, 0}), bit(n, Vector3{0, 0, 0});
  std::vector<int> tris = triangles();
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    int a = tris[i], b = tris[i + 1], c = tris[i + 2];
    Vector3 e1 = Sub(vertices[b], vertices[a]), e2 = Sub(vertices[c], vertices[a]);
    float du1 = uv[b].x - uv[a].x, dv1 = uv[b].y - uv[a].y;
    float du2 = uv[c].x - uv[a].x, dv2 = uv[c].y - uv[a].y;
    // Twice the signed area of the triangle in uv space. Near zero the uv gives no direction, and
    // dividing by it would blow up the sums.
    float det = du1 * dv2 - du2 * dv1;
    if (std::fabs(det) < 1e-12f) continue;
    float r = 1.0f / det;
    // Solves e1 = du1 * t + dv1 * bt and e2 = du2 * t + dv2 * bt. With uv steps (0, 1) and (1, 1),
    // det is -1 and t comes out as e2 - e1, the edge along which only u grows.
    Vector3 t = Scale(Sub(Scale(e1, dv2), Scale(e2, dv1)), r);
    Vector3 bt = Scale(Sub(Scale(e2, du1), Scale(e1, du2)), r);
    for (int v : {a, b, c}) {
      tan[v] = Add(tan[v], t);
      bit[v] = Add(bit[v], bt);
    }
  }
  tangents.resize(n);
  for (size_t v = 0; v < n; ++v) {
    const Vector3& nrm = normals[v];
    // Gram-Schmidt against the normal.
    Vector3 t = Sub(tan[v], Scale(nrm, Dot(nrm, tan[v])));
    if (!Normalize(t)) {
      // Crossing with y fails for a normal close to y, so such normals are crossed with x instead.
      t = Cross(std::fabs(nrm.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0}, nrm);
      if (!Normalize(t)) t = Vector3{1, 0, 0};
    }
    // Mirrored uv makes the summed bitangent run against Cross(nrm, t), which gives -1; a zero sum
    // counts as +1.
    float w = Dot(Cross(nrm, t), bit[v]) < 0 ? -1.0f : 1.0f;
    tangents[v] = Vector4{t.x, t.y, t.z, w};
  }
  ++version_;
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) return SetBounds({}, {});
  Vector3 lo = vertices[0], hi = vertices[0];
  for (const Vector3& v : vertices) {
    lo = Vector3{std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
    hi = Vector3{std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
  }
  SetBounds(lo, hi);
}

void Mesh::SetBounds(const Vector3& lo, const Vector3& hi) {
  // Corners (-1, 0, 0) and (3, 2, 0) become centre (1, 1, 0) and size (4, 2, 0).
  bounds_ = vertices.empty() ? Bounds(Vector3{0, 0, 0}, Vector3{0, 0, 0})
                             : Bounds(Scale(Add(lo, hi), 0.5f), Sub(hi, lo));
  ++version_;
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  tangents.clear();
  uv.clear();
  uv2.clear();
  colors.clear();
  // Assigned rather than cleared, to keep at least one sub-mesh so that index 0 stays valid.
  subMeshes_.assign(1, SubMesh{});
  bounds_ = Bounds(Vector3{0, 0, 0}, Vector3{0, 0, 0});
  ++version_;
}

}  // namespace engine
