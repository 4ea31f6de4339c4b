#include "mesh_combining/mesh_combiner.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>

#include "mesh_combining/mesh_combining_literals.h"

namespace game {

using namespace engine;

// The results are sized a batch of pieces at a time, so the zeros a resize writes are still
// in the cache when the pieces overwrite them, straight from their sources: positions, normals
// and tangents four or eight at a time, the bounds gathered on the way, the other streams
// copied. Whatever a piece lacks stays zero. Pieces that follow one another with the same
// source share what depends on it alone.

namespace {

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
// minimum and a maximum are the same whatever the order they are taken in. One running minimum
// and maximum per coordinate and lane of the position kernels (the scalar paths use lane 0),
// all started from the first position.
struct BoundsLanes {
  static constexpr int kLanes = 8;
  alignas(32) float lo[3][kLanes] = {};  // aligned, so the kernels move them whole
  alignas(32) float hi[3][kLanes] = {};

  void Start(const Vector3& p) {
    for (int k = 0; k < 3; ++k) std::fill_n(lo[k], kLanes, p[k]), std::fill_n(hi[k], kLanes, p[k]);
  }
  void Take(const Vector3& p) {
    for (int k = 0; k < 3; ++k) lo[k][0] = Less(p[k], lo[k][0]), hi[k][0] = More(p[k], hi[k][0]);
  }
  Vector3 Min() const { return Fold(lo, Less); }
  Vector3 Max() const { return Fold(hi, More); }

  // Mesh::RecalculateBounds' std::min and std::max, as comparisons; the kernels compare alike.
  static float Less(float x, float l) { return x < l ? x : l; }
  static float More(float x, float h) { return h < x ? x : h; }

 private:
  static Vector3 Fold(const float (&l)[3][kLanes], float (*pick)(float, float)) {
    float c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = l[k][0];
      for (int j = 1; j < kLanes; ++j) c[k] = pick(l[k][j], c[k]);
    }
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

// ---- the kernels: four vertices in one group of lanes, or two groups of four in eight ----
// A group's x, y and z come apart by shuffles within the group, go through the same products
// and sums in the same order as the scalar transforms above, and are put back together, so
// every lane comes out bit for bit as the scalar code would have it. The eight-lane variants
// are built for AVX2 and picked at run time; no fused multiply-add is used anywhere.

using Lanes4 = float __attribute__((vector_size(16)));
using Lanes8 = float __attribute__((vector_size(32)));

#define COMBINER_INLINE [[gnu::always_inline]] inline

template <class V>
constexpr size_t kWidth = sizeof(V) / sizeof(float);

template <class V>
COMBINER_INLINE V Splat(float s) {
  V v = {};
  for (size_t i = 0; i < kWidth<V>; ++i) v[i] = s;
  return v;
}

template <class V>
COMBINER_INLINE V Load(const float* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
COMBINER_INLINE void Store(float* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

template <class V>
COMBINER_INLINE V LoadAligned(const float* p) {
  return Load<V>(static_cast<const float*>(__builtin_assume_aligned(p, 32)));
}
template <class V>
COMBINER_INLINE void StoreAligned(float* p, V v) {
  Store(static_cast<float*>(__builtin_assume_aligned(p, 32)), v);
}

// Four floats at p for the first group, four at p + stride for the second.
template <class V>
COMBINER_INLINE V LoadGroups(const float* p, size_t stride);
template <>
COMBINER_INLINE Lanes4 LoadGroups<Lanes4>(const float* p, size_t) {
  return Load<Lanes4>(p);
}
// The eight-lane forms serve only the AVX2 kernels, which some processors go without.
template <>
[[maybe_unused]] COMBINER_INLINE Lanes8 LoadGroups<Lanes8>(const float* p, size_t stride) {
  return __builtin_shufflevector(Load<Lanes4>(p), Load<Lanes4>(p + stride), 0, 1, 2, 3, 4, 5, 6, 7);
}
COMBINER_INLINE void StoreGroups(float* p, size_t, Lanes4 v) { Store(p, v); }
[[maybe_unused]] COMBINER_INLINE void StoreGroups(float* p, size_t stride, Lanes8 v) {
  Store(p, __builtin_shufflevector(v, v, 0, 1, 2, 3));
  Store(p + stride, __builtin_shufflevector(v, v, 4, 5, 6, 7));
}

// In every group: lanes I and J of a, then lanes K and L of b.
template <int I, int J, int K, int L>
COMBINER_INLINE Lanes4 Pick(Lanes4 a, Lanes4 b) {
  return __builtin_shufflevector(a, b, I, J, 4 + K, 4 + L);
}
template <int I, int J, int K, int L>
COMBINER_INLINE Lanes8 Pick(Lanes8 a, Lanes8 b) {
  return __builtin_shufflevector(a, b, I, J, 8 + K, 8 + L, 4 + I, 4 + J, 12 + K, 12 + L);
}

// Four packed Vector3 per group, x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3, to and from lanes.
template <class V>
COMBINER_INLINE void LoadVector3s(const float* p, V& x, V& y, V& z) {
  const V a = LoadGroups<V>(p, 12), b = LoadGroups<V>(p + 4, 12), c = LoadGroups<V>(p + 8, 12);
  const V x2y2x3y3 = Pick<2, 3, 1, 2>(b, c), y0z0y1z1 = Pick<1, 2, 0, 1>(a, b);
  x = Pick<0, 3, 0, 2>(a, x2y2x3y3);
  y = Pick<0, 2, 1, 3>(y0z0y1z1, x2y2x3y3);
  z = Pick<1, 3, 0, 3>(y0z0y1z1, c);
}
template <class V>
COMBINER_INLINE void StoreVector3s(float* p, V x, V y, V z) {
  const V x0x2y0y2 = Pick<0, 2, 0, 2>(x, y), y1y3z1z3 = Pick<1, 3, 1, 3>(y, z), z0z2x1x3 = Pick<0, 2, 1, 3>(z, x);
  StoreGroups(p, 12, Pick<0, 2, 0, 2>(x0x2y0y2, z0z2x1x3));
  StoreGroups(p + 4, 12, Pick<0, 2, 1, 3>(y1y3z1z3, x0x2y0y2));
  StoreGroups(p + 8, 12, Pick<1, 3, 1, 3>(z0z2x1x3, y1y3z1z3));
}

// Four packed Vector4 per group to lanes of x, y, z and w, and back: the same shuffles both ways.
template <class V>
COMBINER_INLINE void Transpose(V& a, V& b, V& c, V& d) {
  const V ab01 = Pick<0, 1, 0, 1>(a, b), cd01 = Pick<0, 1, 0, 1>(c, d);
  const V ab23 = Pick<2, 3, 2, 3>(a, b), cd23 = Pick<2, 3, 2, 3>(c, d);
  a = Pick<0, 2, 0, 2>(ab01, cd01);
  b = Pick<1, 3, 1, 3>(ab01, cd01);
  c = Pick<0, 2, 0, 2>(ab23, cd23);
  d = Pick<1, 3, 1, 3>(ab23, cd23);
}

// The running bounds of the lanes in use.
template <class V>
struct BoundsRegisters {
  V lo[3], hi[3];
  COMBINER_INLINE explicit BoundsRegisters(const BoundsLanes& b) {
    for (int k = 0; k < 3; ++k) lo[k] = LoadAligned<V>(b.lo[k]), hi[k] = LoadAligned<V>(b.hi[k]);
  }
  COMBINER_INLINE void Take(int k, V x) {
    lo[k] = x < lo[k] ? x : lo[k];
    hi[k] = hi[k] < x ? x : hi[k];
  }
  COMBINER_INLINE void Put(BoundsLanes& b) const {
    for (int k = 0; k < 3; ++k) StoreAligned(b.lo[k], lo[k]), StoreAligned(b.hi[k], hi[k]);
  }
};

template <class V>
COMBINER_INLINE void MovePoints(const Vector3* src, Vector3* dst, size_t n, const AffinePoint& f, BoundsLanes& bounds) {
  const float* m = f.m;
  const V m0 = Splat<V>(m[0]), m1 = Splat<V>(m[1]), m2 = Splat<V>(m[2]), m4 = Splat<V>(m[4]), m5 = Splat<V>(m[5]),
          m6 = Splat<V>(m[6]), m8 = Splat<V>(m[8]), m9 = Splat<V>(m[9]), m10 = Splat<V>(m[10]),
          m12 = Splat<V>(m[12]), m13 = Splat<V>(m[13]), m14 = Splat<V>(m[14]);
  BoundsRegisters<V> box(bounds);
  const float* from = reinterpret_cast<const float*>(src);
  float* to = reinterpret_cast<float*>(dst);
  size_t i = 0;
  for (; i + kWidth<V> <= n; i += kWidth<V>, from += 3 * kWidth<V>, to += 3 * kWidth<V>) {
    V x, y, z;
    LoadVector3s(from, x, y, z);
    const V rx = m0 * x + m4 * y + m8 * z + m12;
    const V ry = m1 * x + m5 * y + m9 * z + m13;
    const V rz = m2 * x + m6 * y + m10 * z + m14;
    box.Take(0, rx), box.Take(1, ry), box.Take(2, rz);
    StoreVector3s(to, rx, ry, rz);
  }
  box.Put(bounds);
  for (; i < n; ++i) bounds.Take(dst[i] = f(src[i]));
}

template <class V>
COMBINER_INLINE void TurnDirections(const Vector3* src, Vector3* dst, size_t n, const Turn& f) {
  const float* a = f.a;
  const V a0 = Splat<V>(a[0]), a1 = Splat<V>(a[1]), a2 = Splat<V>(a[2]), a3 = Splat<V>(a[3]), a4 = Splat<V>(a[4]),
          a5 = Splat<V>(a[5]), a6 = Splat<V>(a[6]), a7 = Splat<V>(a[7]), a8 = Splat<V>(a[8]);
  const float* from = reinterpret_cast<const float*>(src);
  float* to = reinterpret_cast<float*>(dst);
  size_t i = 0;
  for (; i + kWidth<V> <= n; i += kWidth<V>, from += 3 * kWidth<V>, to += 3 * kWidth<V>) {
    V x, y, z;
    LoadVector3s(from, x, y, z);
    StoreVector3s(to, a0 * x + a3 * y + a6 * z, a1 * x + a4 * y + a7 * z, a2 * x + a5 * y + a8 * z);
  }
  for (; i < n; ++i) dst[i] = f(src[i]);
}

template <class V>
COMBINER_INLINE void TurnTangents(const Vector4* src, Vector4* dst, size_t n, const TangentTurn& f) {
  const float* a = f.turn.a;
  const V a0 = Splat<V>(a[0]), a1 = Splat<V>(a[1]), a2 = Splat<V>(a[2]), a3 = Splat<V>(a[3]), a4 = Splat<V>(a[4]),
          a5 = Splat<V>(a[5]), a6 = Splat<V>(a[6]), a7 = Splat<V>(a[7]), a8 = Splat<V>(a[8]),
          handedness = Splat<V>(f.handedness);
  const float* from = reinterpret_cast<const float*>(src);
  float* to = reinterpret_cast<float*>(dst);
  size_t i = 0;
  for (; i + kWidth<V> <= n; i += kWidth<V>, from += 4 * kWidth<V>, to += 4 * kWidth<V>) {
    V x = LoadGroups<V>(from, 16), y = LoadGroups<V>(from + 4, 16), z = LoadGroups<V>(from + 8, 16),
      w = LoadGroups<V>(from + 12, 16);
    Transpose(x, y, z, w);
    V rx = a0 * x + a3 * y + a6 * z, ry = a1 * x + a4 * y + a7 * z, rz = a2 * x + a5 * y + a8 * z, rw = w * handedness;
    Transpose(rx, ry, rz, rw);
    StoreGroups(to, 16, rx), StoreGroups(to + 4, 16, ry), StoreGroups(to + 8, 16, rz), StoreGroups(to + 12, 16, rw);
  }
  for (; i < n; ++i) dst[i] = f(src[i]);
}

// A piece's indices plus offset; returns the largest before the offset, as unsigned so a
// negative one counts as too large.
COMBINER_INLINE unsigned OffsetIndices(const int* src, int* dst, size_t n, int offset) {
  unsigned largest = 0;
  for (size_t i = 0; i < n; ++i) {
    const unsigned u = static_cast<unsigned>(src[i]);
    largest = u > largest ? u : largest;
    dst[i] = static_cast<int>(u + static_cast<unsigned>(offset));
  }
  return largest;
}

struct Kernels {
  void (*movePoints)(const Vector3*, Vector3*, size_t, const AffinePoint&, BoundsLanes&);
  void (*turnDirections)(const Vector3*, Vector3*, size_t, const Turn&);
  void (*turnTangents)(const Vector4*, Vector4*, size_t, const TangentTurn&);
  unsigned (*offsetIndices)(const int*, int*, size_t, int);
};

void MovePoints4(const Vector3* s, Vector3* d, size_t n, const AffinePoint& f, BoundsLanes& b) {
  MovePoints<Lanes4>(s, d, n, f, b);
}
void TurnDirections4(const Vector3* s, Vector3* d, size_t n, const Turn& f) { TurnDirections<Lanes4>(s, d, n, f); }
void TurnTangents4(const Vector4* s, Vector4* d, size_t n, const TangentTurn& f) { TurnTangents<Lanes4>(s, d, n, f); }
unsigned OffsetIndices4(const int* s, int* d, size_t n, int offset) { return OffsetIndices(s, d, n, offset); }

// Eight lanes on x86 processors with AVX2, four on the rest.
#if defined(__x86_64__) || defined(__i386__)
#define COMBINER_WIDE __attribute__((target("avx2")))
COMBINER_WIDE void MovePoints8(const Vector3* s, Vector3* d, size_t n, const AffinePoint& f, BoundsLanes& b) {
  MovePoints<Lanes8>(s, d, n, f, b);
}
COMBINER_WIDE void TurnDirections8(const Vector3* s, Vector3* d, size_t n, const Turn& f) {
  TurnDirections<Lanes8>(s, d, n, f);
}
COMBINER_WIDE void TurnTangents8(const Vector4* s, Vector4* d, size_t n, const TangentTurn& f) {
  TurnTangents<Lanes8>(s, d, n, f);
}
COMBINER_WIDE unsigned OffsetIndices8(const int* s, int* d, size_t n, int offset) {
  return OffsetIndices(s, d, n, offset);
}

#endif

const Kernels& KernelsHere() {
#if defined(__x86_64__) || defined(__i386__)
  static const Kernels kernels = __builtin_cpu_supports("avx2")
                                     ? Kernels{MovePoints8, TurnDirections8, TurnTangents8, OffsetIndices8}
                                     : Kernels{MovePoints4, TurnDirections4, TurnTangents4, OffsetIndices4};
#else
  static const Kernels kernels{MovePoints4, TurnDirections4, TurnTangents4, OffsetIndices4};
#endif
  return kernels;
}

// ---- the copy steps, one per kind of stream, each into room already zeroed for the piece ----

bool IsAffine(const Matrix4x4& m) { return m.e[3] == 0 && m.e[7] == 0 && m.e[11] == 0 && m.e[15] == 1; }

void CopyPoints(const std::vector<Vector3>& src, Vector3* dst, const Matrix4x4& m, const Kernels& run,
                BoundsLanes& bounds) {
  // An affine matrix (the usual case) needs no division by w.
  if (IsAffine(m)) return run.movePoints(src.data(), dst, src.size(), AffinePoint(m), bounds);
  const ProjectivePoint f{m};
  for (size_t i = 0; i < src.size(); ++i) bounds.Take(dst[i] = f(src[i]));
}

// Normals go through the inverse transpose, so a non-uniform scale keeps them at right angles
// to the surface, and are made unit length, unless the piece is rigid and they are unit already.
void CopyNormals(const std::vector<Vector3>& src, Vector3* dst, size_t n, const Directions& d, const Matrix4x4& m,
                 const Kernels& run, UnitSource<Vector3>& unit) {
  if (n == 0) return;
  if (d.rigid && unit(src)) return run.turnDirections(src.data(), dst, n, d.turn);
  const UnitTurn f{m.inverse().transpose()};
  for (size_t i = 0; i < n; ++i) dst[i] = f(src[i]);
}

// Tangents lie in the surface, so they go through the matrix itself; w is the bitangent's
// side, which a mirroring matrix swaps.
void CopyTangents(const std::vector<Vector4>& src, Vector4* dst, size_t n, const Directions& d, const Matrix4x4& m,
                  const Kernels& run, UnitSource<Vector4>& unit) {
  if (n == 0) return;
  if (d.rigid && unit(src)) return run.turnTangents(src.data(), dst, n, TangentTurn{d.turn, d.handedness});
  const UnitTangentTurn f{m, d.handedness};
  for (size_t i = 0; i < n; ++i) dst[i] = f(src[i]);
}

// Texture coordinates (both sets) and colours.
template <class T>
void CopyPlain(const std::vector<T>& src, T* dst, size_t n) {
  if (n > 0) std::memcpy(dst, src.data(), n * sizeof(T));
}

// Writes s + offset, refusing an index that names no vertex of its piece.
void CopyIndices(const std::vector<int>& s, int* dst, int offset, int vertexCount, const Kernels& run) {
  const unsigned largest = run.offsetIndices(s.data(), dst, s.size(), offset);
  if (!s.empty() && largest >= static_cast<unsigned>(vertexCount))
    throw std::invalid_argument("a piece's index " + std::to_string(static_cast<int>(largest)) + " names none of its " +
                                std::to_string(vertexCount) + " vertices");
}

// Room for n more elements, zeroed, or none when the stream is not wanted.
template <class T>
T* Grow(std::vector<T>& v, bool wanted, size_t n) {
  if (!wanted) return nullptr;
  v.resize(v.size() + n);
  return v.data() + (v.size() - n);
}

// A piece as the copy needs it: its mesh, its matrix and the indices it brings.
struct Piece {
  const Mesh* mesh;
  const Matrix4x4* transform;
  int subMesh;
  const std::vector<int>* indices = nullptr;
};

}  // namespace

std::shared_ptr<Mesh> MeshCombiner::Combine(const std::vector<MeshCombineInstance>& instances, bool generateStrips) {
  // Counting, in one pass over the pieces: the vertices, the room the strip needs, and which
  // streams any piece has (a stream none has stays empty on the result instead of turning into
  // zeros for every vertex: black colours, zero normals).
  std::vector<Piece> pieces;
  pieces.reserve(instances.size());
  size_t vertexTotal = 0, indexTotal = 0;
  bool strips = generateStrips;
  bool normals = false, tangents = false, uv = false, uv2 = false, colors = false;
  for (const MeshCombineInstance& c : instances) {
    if (!c.mesh) continue;
    const Mesh& m = *c.mesh;
    Piece& piece = pieces.emplace_back(Piece{&m, &c.transform, c.subMeshIndex});
    vertexTotal += static_cast<size_t>(m.vertexCount());
    normals |= !m.normals.empty();
    tangents |= !m.tangents.empty();
    uv |= !m.uv.empty();
    uv2 |= !m.uv2.empty();
    colors |= !m.colors.empty();
    if (!strips) continue;
    piece.indices = &StripOf(m, c.subMeshIndex);
    if (piece.indices->empty()) {
      strips = false;
      continue;
    }
    if (indexTotal != 0) indexTotal += (indexTotal & 1) ? 3 : 2;  // room for the stitch
    indexTotal += piece.indices->size();
  }
  if (vertexTotal > static_cast<size_t>(std::numeric_limits<int>::max()))
    throw std::length_error("more vertices than 32-bit indices reach: " + std::to_string(vertexTotal));

  // With lists, each piece's indices: its own list, or its strip turned into one. A piece with
  // the mesh and sub-mesh of the one before takes the same.
  static const std::vector<int> none;
  std::deque<std::vector<int>> turned;
  if (!strips) {
    indexTotal = 0;
    const Piece* last = nullptr;
    for (Piece& p : pieces) {
      if (last && last->mesh == p.mesh && last->subMesh == p.subMesh) {
        p.indices = last->indices;
      } else if (p.subMesh < 0 || p.subMesh >= p.mesh->subMeshCount()) {
        p.indices = &none;
      } else if (p.mesh->GetTopology(p.subMesh) == MeshTopology::Triangles) {
        p.indices = &p.mesh->GetIndices(p.subMesh);
      } else {
        p.indices = &turned.emplace_back(p.mesh->GetTriangles(p.subMesh));
      }
      indexTotal += p.indices->size();
      last = &p;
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
  outIndices.reserve(indexTotal);

  // The bounds start from the first position, as the scalar transform makes it.
  BoundsLanes bounds;
  for (const Piece& p : pieces) {
    if (p.mesh->vertices.empty()) continue;
    const Vector3& first = p.mesh->vertices[0];
    bounds.Start(IsAffine(*p.transform) ? AffinePoint(*p.transform)(first) : ProjectivePoint{*p.transform}(first));
    break;
  }

  // Pieces go in batches: every result grows by the room of a whole batch at once, then each
  // piece of it is copied over all its streams. A piece has all its vertices in one batch.
  constexpr size_t kBatchVertices = 1024, kBatchIndices = 4096;
  const Kernels& run = KernelsHere();
  UnitSource<Vector3> unitNormals;
  UnitSource<Vector4> unitTangents;
  int vertexOffset = 0;
  for (size_t begin = 0, end = 0; begin < pieces.size(); begin = end) {
    size_t batchVertices = 0, batchIndices = 0;
    do {
      const Piece& p = pieces[end++];
      batchVertices += p.mesh->vertices.size();
      batchIndices += p.indices->size();
      const size_t before = outIndices.size() + batchIndices - p.indices->size();
      if (strips && before != 0) batchIndices += (before & 1) ? 3 : 2;  // the stitch
    } while (end < pieces.size() && batchVertices + pieces[end].mesh->vertices.size() <= kBatchVertices &&
             batchIndices + pieces[end].indices->size() + 3 <= kBatchIndices);

    Vector3* vertexRoom = Grow(outVertices, true, batchVertices);
    Vector3* normalRoom = Grow(outNormals, normals, batchVertices);
    Vector4* tangentRoom = Grow(outTangents, tangents, batchVertices);
    Vector2* uvRoom = Grow(outUv, uv, batchVertices);
    Vector2* uv2Room = Grow(outUv2, uv2, batchVertices);
    Color* colorRoom = Grow(outColors, colors, batchVertices);
    int* indexRoom = Grow(outIndices, true, batchIndices);
    size_t at = 0;  // the piece's first vertex within the batch
    for (size_t k = begin; k < end; ++k) {
      const Piece& p = pieces[k];
      const Mesh& m = *p.mesh;
      const int count = m.vertexCount();
      const size_t n = static_cast<size_t>(count);
      CopyPoints(m.vertices, vertexRoom + at, *p.transform, run, bounds);
      if (normals || tangents) {
        const Directions d = DirectionsOf(*p.transform);
        if (normals) CopyNormals(m.normals, normalRoom + at, std::min(n, m.normals.size()), d, *p.transform, run, unitNormals);
        if (tangents)
          CopyTangents(m.tangents, tangentRoom + at, std::min(n, m.tangents.size()), d, *p.transform, run, unitTangents);
      }
      if (uv) CopyPlain(m.uv, uvRoom + at, std::min(n, m.uv.size()));
      if (uv2) CopyPlain(m.uv2, uv2Room + at, std::min(n, m.uv2.size()));
      if (colors) CopyPlain(m.colors, colorRoom + at, std::min(n, m.colors.size()));
      at += n;

      if (strips && indexRoom != outIndices.data()) {
        // Degenerate triangles join the pieces; each piece starts at an even place, so its
        // triangles keep their winding.
        const int last = indexRoom[-1], first = (*p.indices)[0] + vertexOffset;
        const bool odd = ((indexRoom - outIndices.data()) & 1) != 0;
        *indexRoom++ = last;
        *indexRoom++ = first;
        if (odd) *indexRoom++ = first;
      }
      CopyIndices(*p.indices, indexRoom, vertexOffset, count, run);
      indexRoom += p.indices->size();
      vertexOffset += count;
    }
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
