// The shapes of the plain colliders.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/bullet_bridge.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/terrain_collider.h"

namespace engine {

namespace {
// Smallest size handed to Bullet, so that a zero size or scale still gives a shape with some
// thickness.
constexpr float kMinSize = 1e-4f;
// Beyond this (100 km) Bullet's float arithmetic on a shape's bounds breaks down; sizes stop there.
constexpr float kMaxSize = 1e5f;
// NaN is tested first because clamp's comparisons are all false for it and would let it through.
// Infinity needs no test: it clamps to kMaxSize.
float Bounded(float v) { return std::isnan(v) ? kMinSize : std::clamp(v, kMinSize, kMaxSize); }
Vector3 Bounded(const Vector3& v) { return {Bounded(v.x), Bounded(v.y), Bounded(v.z)}; }
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float MaxOf(const Vector3& v) { return std::max(v.x, std::max(v.y, v.z)); }
}  // namespace

void BoxCollider::Describe(TypeInfo<BoxCollider>& t) {
  t.summary("A box-shaped collider.");
  t.field("center", &BoxCollider::center).doc("the box's middle, in the object's local frame");
  t.field("size", &BoxCollider::size).doc("edge lengths, in the object's local frame");
}
ENGINE_REGISTER_TYPE(BoxCollider)

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(detail::ColliderState&, const Vector3& scale) const {
  // Bullet takes half edge lengths. Abs lets a mirrored object work: size 3 at scale -2 gives 6 *
  // 0.5 = 3. The limits apply to the half length, not to the whole edge.
  Vector3 half = Bounded(Abs(Vector3::Scale(size, scale)) * 0.5f);
  return std::make_unique<btBoxShape>(ToBt(half));  // the world sets its margin as it places it
}
// The center is part of the key although BuildShape does not read it, so moving the box changes
// the key too. Scale is not in it; BuildShape gets that as an argument.
detail::ShapeKey BoxCollider::shapeKey() const { return {{size.x, size.y, size.z, center.x, center.y, center.z}}; }

void SphereCollider::Describe(TypeInfo<SphereCollider>& t) {
  t.summary("A sphere-shaped collider.");
  t.field("center", &SphereCollider::center).doc("offset of the sphere's middle from the object's origin, local units");
  t.field("radius", &SphereCollider::radius).doc("local units, scaled by the object's largest scale");
}
ENGINE_REGISTER_TYPE(SphereCollider)

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(detail::ColliderState&, const Vector3& scale) const {
  // A sphere cannot be stretched per axis, so the largest scale wins: radius 0.5 at scale (1, -3,
  // 2) becomes 1.5.
  return std::make_unique<btSphereShape>(Bounded(std::fabs(radius) * MaxOf(Abs(scale))));
}
detail::ShapeKey SphereCollider::shapeKey() const { return {{radius, center.x, center.y, center.z}}; }

void CapsuleCollider::Describe(TypeInfo<CapsuleCollider>& t) {
  t.summary("A capsule-shaped collider: a cylinder with half-sphere ends along one axis of its object.");
  t.field("center", &CapsuleCollider::center).doc("offset of the capsule's middle from the object's origin, local units");
  t.field("radius", &CapsuleCollider::radius).doc("of the cylinder and its caps, local units");
  t.field("height", &CapsuleCollider::height).doc("end to end, caps included");
  t.field("direction", &CapsuleCollider::direction).doc("the long axis: 0 x, 1 y, 2 z");
}
ENGINE_REGISTER_TYPE(CapsuleCollider)

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(detail::ColliderState&, const Vector3& scale) const {
  // Out-of-range directions fall to the nearest axis: -1 acts as x and 5 as z.
  int axis = std::clamp(direction, 0, 2);
  Vector3 s = Abs(scale);
  // The radius follows the larger of the two scales across the long axis; the scale along that
  // axis affects only the height.
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != axis) across = std::max(across, s[i]);
  float r = Bounded(std::fabs(radius) * across);
  // Bullet's capsule height leaves out the caps. At scale 1, height 2 with radius 0.5 gives h = 1.
  // A height below the diameter clamps to 0, which leaves a sphere.
  float h = std::clamp(std::fabs(height) * s[axis] - 2 * r, 0.0f, kMaxSize);
  // Clamp passes NaN on, so it is caught here before the shape is made.
  if (std::isnan(h)) h = 0;
  if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
  if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
  return std::make_unique<btCapsuleShape>(r, h);
}
detail::ShapeKey CapsuleCollider::shapeKey() const {
  return {{radius, height, static_cast<float>(direction), center.x, center.y, center.z}};
}

void MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles) {
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  // Drops a trailing incomplete triangle: 7 indices give 7 / 3 * 3 = 6.
  triangles_.resize(triangles_.size() / 3 * 3);
  // The version is all that shapeKey reports, so each call yields a new key, even with the same
  // geometry.
  ++version_;
}
ENGINE_REGISTER_TYPE(MeshCollider)

void MeshCollider::Describe(TypeInfo<MeshCollider>& t) {
  t.summary("Static triangle geometry for level pieces, given from code (SetMesh); on a Rigidbody it still collides, but only as a hollow surface.");
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(detail::ColliderState& st, const Vector3& scale) const {
  // Bullet reads these arrays in place instead of copying them, so they live in the collider's
  // state and must outlast the shape. Building again overwrites them, so a shape built earlier
  // from the same state must no longer be in use.
  st.meshVertices.clear();
  st.meshIndices.clear();
  for (const Vector3& v : vertices_) {
    // Scale is baked into the vertices here; the shape itself is given no scaling.
    Vector3 w = Vector3::Scale(v, scale);
    st.meshVertices.insert(st.meshVertices.end(), {w.x, w.y, w.z});
  }
  // A bad index becomes 0 instead of being skipped, which keeps the indices in threes. With 4
  // vertices, triangle (1, 2, 9) becomes (1, 2, 0) and the triangles after it stay aligned.
  for (int i : triangles_)
    if (i >= 0 && i < static_cast<int>(vertices_.size())) st.meshIndices.push_back(i);
    else st.meshIndices.push_back(0);
  // Vertices are checked as well, since without them the replaced indices would point at nothing.
  if (st.meshIndices.empty() || vertices_.empty()) {
    // Nothing to collide with: an empty mesh still needs a shape to stand for it.
    return std::make_unique<btEmptyShape>();
  }
  st.meshArrays = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(st.meshIndices.size() / 3), st.meshIndices.data(), 3 * sizeof(int),
      static_cast<int>(vertices_.size()), st.meshVertices.data(), 3 * sizeof(btScalar));
  // The shape keeps a plain pointer to meshArrays, which is why the state owns it.
  return std::make_unique<btBvhTriangleMeshShape>(st.meshArrays.get(), true);
}
detail::ShapeKey MeshCollider::shapeKey() const {
  detail::ShapeKey k;
  k.version = version_;
  return k;
}

void TerrainCollider::SetHeights(int resolutionX, int resolutionZ, std::vector<float> heights, Vector3 size) {
  // At least two samples each way, because BuildShape divides by resolution - 1.
  resolutionX_ = std::max(2, resolutionX);
  resolutionZ_ = std::max(2, resolutionZ);
  // Fits the data to the grid: missing samples become 0 and surplus ones are cut from the end. A 3
  // by 2 grid given 5 heights gets a sixth of 0. The cast makes the product in size_t, beyond the
  // range of int.
  heights.resize(static_cast<size_t>(resolutionX_) * resolutionZ_, 0.0f);
  heights_ = std::move(heights);
  size_ = size;
  minHeight_ = maxHeight_ = 0;
  if (!heights_.empty()) {
    auto [mn, mx] = std::minmax_element(heights_.begin(), heights_.end());
    // Kept in local units, not fractions: a lowest height of 0.25 with size.y 40 gives 10.
    minHeight_ = *mn * size.y;
    maxHeight_ = *mx * size.y;
  }
  ++version_;
}
ENGINE_REGISTER_TYPE(TerrainCollider)

void TerrainCollider::Describe(TypeInfo<TerrainCollider>& t) {
  t.summary("A height field whose corner is the object's position; a Terrain on the same object gives it its heights and size.");
}

// Bullet centres a height field on its box: the shape sits at the middle of the terrain.
Vector3 TerrainCollider::shapeCenter() const {
  // Uses the same height range that BuildShape hands to Bullet, so the two must stay in step. Size
  // 100 by 60 with heights from 10 to 30 gives (50, 20, 30).
  return {size_.x * 0.5f, (minHeight_ + maxHeight_) * 0.5f, size_.z * 0.5f};
}

std::unique_ptr<btCollisionShape> TerrainCollider::BuildShape(detail::ColliderState& st, const Vector3& scale) const {
  if (heights_.empty()) return std::make_unique<btEmptyShape>();
  st.heights.resize(heights_.size());
  // Bullet keeps a pointer to the heights, so the scaled copy lives in the state. size_.y is
  // applied here, which leaves only scale.y for the local scaling below.
  for (size_t i = 0; i < heights_.size(); ++i) st.heights[i] = heights_[i] * size_.y;
  auto shape = std::make_unique<btHeightfieldTerrainShape>(resolutionX_, resolutionZ_, st.heights.data(),
                                                           minHeight_, maxHeight_, 1, false);
  // Bullet spaces samples one unit apart, so x and z are stretched to the real spacing: 5 samples
  // over 100 units have 4 gaps of 25.
  shape->setLocalScaling(btVector3(size_.x / (resolutionX_ - 1) * scale.x, scale.y,
                                   size_.z / (resolutionZ_ - 1) * scale.z));
  return shape;
}
detail::ShapeKey TerrainCollider::shapeKey() const {
  detail::ShapeKey k;
  k.version = version_;
  return k;
}

}  // namespace engine
