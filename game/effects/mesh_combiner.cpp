#include "effects/mesh_combiner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>

#include "effects/water_literals.h"

namespace game {

using namespace engine;

// Every stream is written once, straight into the result: each piece is appended to a vector
// reserved for the whole result, through an iterator that transforms as it is read, so nothing
// is zeroed first or copied twice. What has to be gathered or checked (the bounds, the largest
// index) is done chunk by chunk right after the chunk is written or read, while it is still in
// the cache. The loops are kept plain enough for the compiler to vectorise them (this file is
// built with the vectoriser's full cost model).

namespace {

constexpr size_t kChunk = 1024;  // elements appended between checks, few enough for the cache

// A source element through a functor, read that way by vector::insert.
template <class T, class F>
class Mapped {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = decltype(std::declval<const F&>()(std::declval<const T&>()));
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = value_type;

  Mapped() = default;
  Mapped(const T* p, const F* f) : p_(p), f_(f) {}
  value_type operator*() const { return (*f_)(*p_); }
  Mapped& operator++() {
    ++p_;
    return *this;
  }
  Mapped operator++(int) {
    Mapped t = *this;
    ++p_;
    return t;
  }
  bool operator==(const Mapped& o) const { return p_ == o.p_; }

 private:
  const T* p_ = nullptr;
  const F* f_ = nullptr;
};

// Appends f of each of src[0..n) to dst; check then sees each chunk as written and as read.
template <class D, class T, class F, class Check>
void AppendMapped(std::vector<D>& dst, const T* src, size_t n, const F& f, Check&& check) {
  for (size_t i = 0; i < n; i += kChunk) {
    const size_t k = std::min(kChunk, n - i);
    const size_t at = dst.size();
    dst.insert(dst.end(), Mapped<T, F>(src + i, &f), Mapped<T, F>(src + i + k, &f));
    check(dst.data() + at, src + i, k);
  }
}
template <class D, class T, class F>
void AppendMapped(std::vector<D>& dst, const T* src, size_t n, const F& f) {
  dst.insert(dst.end(), Mapped<T, F>(src, &f), Mapped<T, F>(src + n, &f));
}

// Appends exactly count elements: append(n) brings the first n from the source, zeros follow
// where the source is shorter; a longer source is cut off.
template <class T, class Append>
void AppendPadded(std::vector<T>& dst, size_t srcSize, int count, Append append) {
  const size_t n = static_cast<size_t>(std::max(count, 0));
  const size_t have = std::min(srcSize, n);
  if (have > 0) append(have);
  if (have < n) dst.resize(dst.size() + (n - have));
}

// ---- the transforms, each with the engine's own arithmetic in the same order ----

struct AffinePoint {  // Matrix4x4::MultiplyPoint3x4
  float m[15] = {};
  explicit AffinePoint(const Matrix4x4& t) { std::copy(t.e, t.e + 15, m); }
  Vector3 operator()(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
  }
};

struct ProjectivePoint {  // Matrix4x4::MultiplyPoint
  Matrix4x4 m;
  Vector3 operator()(const Vector3& p) const { return m.MultiplyPoint(p); }
};

struct Turn {  // Matrix4x4::MultiplyVector, of a 3x3 matrix kept column-major
  float a[9] = {};
  Vector3 operator()(const Vector3& v) const {
    return {a[0] * v.x + a[3] * v.y + a[6] * v.z, a[1] * v.x + a[4] * v.y + a[7] * v.z,
            a[2] * v.x + a[5] * v.y + a[8] * v.z};
  }
};

// Through the 3x3 part of m, made unit length: one square root and one division per vector
// (the engine's normalized() divides each component). Zero stays zero, as there.
Vector3 UnitDirection(const Matrix4x4& m, float x, float y, float z) {
  const float rx = m.e[0] * x + m.e[4] * y + m.e[8] * z;
  const float ry = m.e[1] * x + m.e[5] * y + m.e[9] * z;
  const float rz = m.e[2] * x + m.e[6] * y + m.e[10] * z;
  const float len2 = rx * rx + ry * ry + rz * rz;
  if (len2 <= 1e-10f) return Vector3(0, 0, 0);
  const float inv = 1.0f / std::sqrt(len2);
  return Vector3(rx * inv, ry * inv, rz * inv);
}

struct UnitTurn {
  Matrix4x4 m;
  Vector3 operator()(const Vector3& v) const { return UnitDirection(m, v.x, v.y, v.z); }
};

struct TangentTurn {
  Turn turn;
  float handedness = 1;
  Vector4 operator()(const Vector4& t) const {
    const Vector3 r = turn(Vector3(t.x, t.y, t.z));
    return {r.x, r.y, r.z, t.w * handedness};
  }
};

struct UnitTangentTurn {
  Matrix4x4 m;
  float handedness = 1;
  Vector4 operator()(const Vector4& t) const {
    const Vector3 r = UnitDirection(m, t.x, t.y, t.z);
    return {r.x, r.y, r.z, t.w * handedness};
  }
};

// The smallest box around the positions: the same box Mesh::RecalculateBounds finds, as a
// minimum and a maximum are the same whatever the order they are taken in. Four vertices at a
// time, as three groups of four lanes the compiler keeps in vector registers; a lane of group
// g holds coordinate (4 g + lane) mod 3.
struct BoundsGather {
  float lo[12] = {}, hi[12] = {};
  bool started = false;

  void Add(const Vector3* v, size_t n) {
    if (n == 0) return;
    if (!started) {
      for (int j = 0; j < 12; ++j) lo[j] = hi[j] = v[0][j % 3];
      started = true;
    }
    float l0[4], l1[4], l2[4], h0[4], h1[4], h2[4];
    for (int j = 0; j < 4; ++j) {
      l0[j] = lo[j], l1[j] = lo[4 + j], l2[j] = lo[8 + j];
      h0[j] = hi[j], h1[j] = hi[4 + j], h2[j] = hi[8 + j];
    }
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      float f[12];
      std::memcpy(f, v + i, sizeof f);  // four packed vertices
      for (int j = 0; j < 4; ++j) Take(f[j], l0[j], h0[j]);
      for (int j = 0; j < 4; ++j) Take(f[4 + j], l1[j], h1[j]);
      for (int j = 0; j < 4; ++j) Take(f[8 + j], l2[j], h2[j]);
    }
    for (int j = 0; j < 4; ++j) {
      lo[j] = l0[j], lo[4 + j] = l1[j], lo[8 + j] = l2[j];
      hi[j] = h0[j], hi[4 + j] = h1[j], hi[8 + j] = h2[j];
    }
    for (; i < n; ++i)
      for (int k = 0; k < 3; ++k) Take(v[i][k], lo[k], hi[k]);
  }
  // Mesh::RecalculateBounds' std::min and std::max, as comparisons.
  static void Take(float x, float& l, float& h) {
    l = x < l ? x : l;
    h = h < x ? x : h;
  }
  Vector3 Min() const { return Fold(lo, [](float a, float b) { return b < a ? b : a; }); }
  Vector3 Max() const { return Fold(hi, [](float a, float b) { return a < b ? b : a; }); }

 private:
  template <class Pick>
  static Vector3 Fold(const float (&l)[12], Pick pick) {
    float c[3] = {l[0], l[1], l[2]};
    for (int j = 3; j < 12; ++j) c[j % 3] = pick(c[j % 3], l[j]);
    return {c[0], c[1], c[2]};
  }
};

// Within this of one, a squared length counts as unit.
constexpr float kUnitSlack = 1e-5f;

// Whether every vector is unit length, without a branch per vector.
template <class V>
bool AllUnit(const V* v, size_t n) {
  int bad = 0;
  for (size_t i = 0; i < n; ++i) {
    const float l = v[i].x * v[i].x + v[i].y * v[i].y + v[i].z * v[i].z;
    bad |= static_cast<int>(l < 1 - kUnitSlack) | static_cast<int>(l > 1 + kUnitSlack);
  }
  return bad == 0;
}

// Whether a source stream holds unit vectors only, remembered for the last stream asked about:
// pieces that share a mesh usually follow one another.
template <class V>
class UnitSource {
 public:
  bool operator()(const std::vector<V>& s) {
    if (s.data() != data_ || s.size() != size_) {
      data_ = s.data();
      size_ = s.size();
      unit_ = AllUnit(s.data(), s.size());
    }
    return unit_;
  }

 private:
  const V* data_ = nullptr;
  size_t size_ = 0;
  bool unit_ = false;
};

// The largest index of a chunk as unsigned, so a negative one counts as too large.
unsigned Largest(const int* s, size_t n) {
  unsigned m = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned u = static_cast<unsigned>(s[i]);
    m = u > m ? u : m;
  }
  return m;
}

struct Offset {
  int by = 0;
  int operator()(int i) const { return i + by; }
};

// Appends s + offset, refusing an index that names no vertex of its piece.
void AppendIndices(std::vector<int>& dst, const std::vector<int>& s, int offset, int vertexCount) {
  unsigned largest = 0;
  const Offset by{offset};
  AppendMapped(dst, s.data(), s.size(), by,
               [&largest](const int*, const int* read, size_t k) { largest = std::max(largest, Largest(read, k)); });
  if (!s.empty() && largest >= static_cast<unsigned>(vertexCount))
    throw std::invalid_argument("a piece's index " + std::to_string(static_cast<int>(largest)) + " names none of its " +
                                std::to_string(vertexCount) + " vertices");
}

// The strip of a piece's sub-mesh; a triangle-list sub-mesh (or one that is not there) has none.
const std::vector<int>& StripOf(const Mesh& mesh, int submesh) {
  static const std::vector<int> none;
  if (submesh < 0 || submesh >= mesh.subMeshCount() || mesh.GetTopology(submesh) != MeshTopology::TriangleStrip)
    return none;
  return mesh.GetIndices(submesh);
}

// How one piece's normals and tangents are turned.
struct Directions {
  // A rotation times a uniform scale, mirrored or not: its 3x3 part divided by the scale turns
  // a unit vector into the unit vector that the inverse transpose and a normalisation give (to
  // within kUnitSlack), so unit source vectors need no normalising.
  bool rigid = false;
  Turn turn;             // when rigid, for normals and tangents alike
  float handedness = 1;  // -1 when the matrix mirrors: the bitangent has to flip with it
};

// Within this, relative to the squared scale, the columns of a matrix count as orthogonal and
// of one length; unit vectors then come out within 3 x this (plus their own slack) of unit.
constexpr float kRigidSlack = 2e-6f;

Directions DirectionsOf(const Matrix4x4& m) {
  Directions d;
  const float* e = m.e;
  const float det = e[0] * (e[5] * e[10] - e[9] * e[6]) - e[4] * (e[1] * e[10] - e[9] * e[2]) +
                    e[8] * (e[1] * e[6] - e[5] * e[2]);
  d.handedness = det < 0 ? -1.0f : 1.0f;
  auto dot = [e](int i, int j) {
    return e[4 * i] * e[4 * j] + e[4 * i + 1] * e[4 * j + 1] + e[4 * i + 2] * e[4 * j + 2];
  };
  const float xx = dot(0, 0), yy = dot(1, 1), zz = dot(2, 2);
  const float s2 = (xx + yy + zz) / 3;
  const float slack = kRigidSlack * s2;
  const bool affine = e[3] == 0 && e[7] == 0 && e[11] == 0 && e[15] == 1;
  d.rigid = affine && std::isfinite(s2) && s2 > 1e-12f && std::fabs(xx - s2) <= slack && std::fabs(yy - s2) <= slack &&
            std::fabs(zz - s2) <= slack && std::fabs(dot(0, 1)) <= slack && std::fabs(dot(0, 2)) <= slack &&
            std::fabs(dot(1, 2)) <= slack;
  if (!d.rigid) return d;
  // A rotation (to within the slack) is used as it is: its normals then match MultiplyVector's.
  const float k = std::fabs(s2 - 1) <= kRigidSlack ? 1.0f : 1.0f / std::sqrt(s2);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) d.turn.a[3 * c + r] = e[4 * c + r] * k;
  return d;
}

// The five copy steps, one per kind of stream. Each appends exactly vertexCount elements to
// dst: the source's own (a longer source is cut off) and zeros past its end, so a missing
// stream leaves zeros and the streams stay aligned.

void CopyVertices(int vertexCount, const std::vector<Vector3>& src, std::vector<Vector3>& dst, const Matrix4x4& m,
                  BoundsGather& bounds) {
  auto gather = [&bounds](const Vector3* out, const Vector3*, size_t k) { bounds.Add(out, k); };
  AppendPadded(dst, src.size(), vertexCount, [&](size_t n) {
    // An affine matrix (the usual case) needs no division by w.
    if (m.e[3] == 0 && m.e[7] == 0 && m.e[11] == 0 && m.e[15] == 1)
      AppendMapped(dst, src.data(), n, AffinePoint(m), gather);
    else
      AppendMapped(dst, src.data(), n, ProjectivePoint{m}, gather);
  });
}

// Normals go through the inverse transpose, so a non-uniform scale keeps them at right angles
// to the surface, and are made unit length, unless the piece is rigid and they are unit already.
void CopyNormals(int vertexCount, const std::vector<Vector3>& src, std::vector<Vector3>& dst, const Directions& d,
                 const Matrix4x4& m, UnitSource<Vector3>& unit) {
  AppendPadded(dst, src.size(), vertexCount, [&](size_t n) {
    if (d.rigid && unit(src)) AppendMapped(dst, src.data(), n, d.turn);
    else AppendMapped(dst, src.data(), n, UnitTurn{m.inverse().transpose()});
  });
}

// Tangents lie in the surface, so they go through the matrix itself; w is the bitangent's
// side, which a mirroring matrix swaps.
void CopyTangents(int vertexCount, const std::vector<Vector4>& src, std::vector<Vector4>& dst, const Directions& d,
                  const Matrix4x4& m, UnitSource<Vector4>& unit) {
  AppendPadded(dst, src.size(), vertexCount, [&](size_t n) {
    if (d.rigid && unit(src)) AppendMapped(dst, src.data(), n, TangentTurn{d.turn, d.handedness});
    else AppendMapped(dst, src.data(), n, UnitTangentTurn{m, d.handedness});
  });
}

// Texture coordinates (both sets) and colours: a plain copy.
template <class T>
void CopyPlain(int vertexCount, const std::vector<T>& src, std::vector<T>& dst) {
  AppendPadded(dst, src.size(), vertexCount,
               [&](size_t n) { dst.insert(dst.end(), src.begin(), src.begin() + static_cast<std::ptrdiff_t>(n)); });
}

}  // namespace

std::shared_ptr<Mesh> MeshCombiner::Combine(const std::vector<MeshCombineInstance>& instances, bool generateStrips) {
  // Counting, in one pass over the pieces: the vertices, the room the strip needs, and which
  // streams any piece has (a stream none has stays empty on the result instead of turning into
  // zeros for every vertex: black colours, zero normals).
  size_t vertexTotal = 0, stripTotal = 0;
  bool strips = generateStrips;
  bool normals = false, tangents = false, uv = false, uv2 = false, colors = false;
  for (const MeshCombineInstance& c : instances) {
    if (!c.mesh) continue;
    const Mesh& m = *c.mesh;
    vertexTotal += static_cast<size_t>(m.vertexCount());
    normals |= !m.normals.empty();
    tangents |= !m.tangents.empty();
    uv |= !m.uv.empty();
    uv2 |= !m.uv2.empty();
    colors |= !m.colors.empty();
    if (!strips) continue;
    const std::vector<int>& s = StripOf(m, c.subMeshIndex);
    if (s.empty()) {
      strips = false;
      continue;
    }
    if (stripTotal != 0) stripTotal += (stripTotal & 1) ? 3 : 2;  // room for the stitch
    stripTotal += s.size();
  }
  if (vertexTotal > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw std::length_error("more vertices than 32-bit indices reach: " + std::to_string(vertexTotal));

  // With lists, each piece's indices: its own list, or its strip turned into one.
  static const std::vector<int> none;
  std::vector<const std::vector<int>*> lists;
  std::vector<std::vector<int>> turned;
  size_t triangleTotal = 0;
  if (!strips) {
    auto valid = [](const MeshCombineInstance& c) {
      return c.mesh && c.subMeshIndex >= 0 && c.subMeshIndex < c.mesh->subMeshCount();
    };
    size_t stripPieces = 0;
    for (const MeshCombineInstance& c : instances)
      if (valid(c) && c.mesh->GetTopology(c.subMeshIndex) == MeshTopology::TriangleStrip) ++stripPieces;
    turned.reserve(stripPieces);  // the lists point into it
    lists.reserve(instances.size());
    for (const MeshCombineInstance& c : instances) {
      const std::vector<int>* list = &none;
      if (valid(c)) {
        if (c.mesh->GetTopology(c.subMeshIndex) == MeshTopology::Triangles) list = &c.mesh->GetIndices(c.subMeshIndex);
        else list = &turned.emplace_back(c.mesh->GetTriangles(c.subMeshIndex));
      }
      lists.push_back(list);
      triangleTotal += list->size();
    }
  }

  std::vector<Vector3> outVertices, outNormals;
  std::vector<Vector4> outTangents;
  std::vector<Vector2> outUv, outUv2;
  std::vector<Color> outColors;
  std::vector<int> outIndices;
  outVertices.reserve(vertexTotal);
  if (normals) outNormals.reserve(vertexTotal);
  if (tangents) outTangents.reserve(vertexTotal);
  if (uv) outUv.reserve(vertexTotal);
  if (uv2) outUv2.reserve(vertexTotal);
  if (colors) outColors.reserve(vertexTotal);
  outIndices.reserve(strips ? stripTotal : triangleTotal);

  BoundsGather bounds;
  for (const MeshCombineInstance& c : instances)
    if (c.mesh) CopyVertices(c.mesh->vertexCount(), c.mesh->vertices, outVertices, c.transform, bounds);
  if (normals || tangents) {
    UnitSource<Vector3> unitNormals;
    UnitSource<Vector4> unitTangents;
    for (const MeshCombineInstance& c : instances) {
      if (!c.mesh) continue;
      const Directions d = DirectionsOf(c.transform);
      if (normals) CopyNormals(c.mesh->vertexCount(), c.mesh->normals, outNormals, d, c.transform, unitNormals);
      if (tangents) CopyTangents(c.mesh->vertexCount(), c.mesh->tangents, outTangents, d, c.transform, unitTangents);
    }
  }
  if (uv)
    for (const MeshCombineInstance& c : instances)
      if (c.mesh) CopyPlain(c.mesh->vertexCount(), c.mesh->uv, outUv);
  if (uv2)
    for (const MeshCombineInstance& c : instances)
      if (c.mesh) CopyPlain(c.mesh->vertexCount(), c.mesh->uv2, outUv2);
  if (colors)
    for (const MeshCombineInstance& c : instances)
      if (c.mesh) CopyPlain(c.mesh->vertexCount(), c.mesh->colors, outColors);

  int vertexOffset = 0;
  for (size_t k = 0; k < instances.size(); ++k) {
    const MeshCombineInstance& c = instances[k];
    if (!c.mesh) continue;
    const int count = c.mesh->vertexCount();
    if (strips) {
      const std::vector<int>& s = StripOf(*c.mesh, c.subMeshIndex);
      if (!outIndices.empty()) {
        // Degenerate triangles join the pieces; each piece starts at an even place, so its
        // triangles keep their winding.
        const int last = outIndices.back(), first = s[0] + vertexOffset;
        const bool odd = (outIndices.size() & 1) != 0;
        outIndices.push_back(last);
        outIndices.push_back(first);
        if (odd) outIndices.push_back(first);
      }
      AppendIndices(outIndices, s, vertexOffset, count);
    } else {
      AppendIndices(outIndices, *lists[k], vertexOffset, count);
    }
    vertexOffset += count;
  }

  auto mesh = std::make_shared<Mesh>();
  mesh->name = literals::combinedMeshName;
  mesh->vertices = std::move(outVertices);
  mesh->normals = std::move(outNormals);
  mesh->colors = std::move(outColors);
  mesh->uv = std::move(outUv);
  mesh->uv2 = std::move(outUv2);
  mesh->tangents = std::move(outTangents);
  // Every index was checked against its piece on the way in, and the bounds were gathered
  // with the positions.
  mesh->SetIndices(std::move(outIndices), strips ? MeshTopology::TriangleStrip : MeshTopology::Triangles, 0,
                   static_cast<int>(vertexTotal) - 1, bounds.Min(), bounds.Max());
  mesh->MarkChanged();
  return mesh;
}

}  // namespace game
