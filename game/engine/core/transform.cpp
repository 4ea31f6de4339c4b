/*
 * Stores each transform's pose relative to its parent and derives the world pose when it is asked
 * for. Setters, the world-space ones included, end up writing local values and calling MarkDirty,
 * which flags the whole subtree. The next read of a world matrix, or of a child's world position
 * or rotation, runs Refresh, which brings the parent up to date first. SetParent edits the links
 * on both sides and, when the world pose must stay, rewrites the local values to suit the new
 * parent.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {

// These are properties, not plain fields, so scene loads and scripted writes go through the
// setters; writing the members directly would leave cached world values stale.
void Transform::Describe(TypeInfo<Transform>& t) {
  t.summary("Position, rotation and scale of a game object, in a parent-child hierarchy.");
  t.property("position", &Transform::position, &Transform::setPosition).doc("in the world, units");
  t.property("localPosition", &Transform::localPosition, &Transform::setLocalPosition).doc("in its parent's space");
  t.property("eulerAngles", &Transform::eulerAngles, &Transform::setEulerAngles).doc("rotation in the world as x, y, z degrees");
  t.property("localEulerAngles", &Transform::localEulerAngles, &Transform::setLocalEulerAngles).doc("rotation in its parent's space, degrees");
  t.property("localScale", &Transform::localScale, &Transform::setLocalScale).doc("size along its own axes, 1 as made");
}
ENGINE_REGISTER_TYPE(Transform)

void Transform::MarkDirty() {
  hasChanged = true;
  // Adds one per transform visited: moving a parent that has two childless children raises the
  // count by 3.
  if (EngineContext* c = EngineContext::current()) ++c->transformChanges;
  if (dirty_) {
    // Children of a dirty transform are dirty already, but may have had hasChanged cleared.
    for (Transform* c : children_) c->MarkDirty();
    return;
  }
  dirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::Refresh() const {
  // Returning early relies on MarkDirty having flagged this transform for any change higher up,
  // not just for its own.
  if (!dirty_) return;
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    // The parent's getter refreshes the parent first, so the recursion climbs until it meets a
    // clean ancestor or the root. Parent times local applies the local transform first.
    world_ = parent_->localToWorldMatrix() * local;
    worldRotation_ = parent_->rotation() * localRotation_;
  } else {
    world_ = local;
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

void Transform::setLocalPosition(const Vector3& p) { localPosition_ = p; MarkDirty(); }
void Transform::setLocalRotation(const Quaternion& q) { localRotation_ = q; MarkDirty(); }
void Transform::setLocalScale(const Vector3& s) { localScale_ = s; MarkDirty(); }

const Matrix4x4& Transform::localToWorldMatrix() const {
  Refresh();
  return world_;
}

Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  Refresh();
  // The fourth column of the matrix holds the translation.
  return Vector3(world_(0, 3), world_(1, 3), world_(2, 3));
}

void Transform::setPosition(const Vector3& p) {
  // Under an unrotated parent at (10,0,0) with scale 2, a world target of (14,0,0) is stored as
  // (2,0,0).
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkDirty();
}

Quaternion Transform::rotation() const {
  if (!parent_) return localRotation_;
  Refresh();
  return worldRotation_;
}

void Transform::setRotation(const Quaternion& q) {
  // World rotation is parent * local, so the parent's inverse goes on the left to solve for local.
  localRotation_ = parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q;
  MarkDirty();
}

// Multiplies local scales axis by axis up to the root and ignores rotations between levels, so
// under a rotated, unevenly scaled parent it only approximates what the matrix does.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return worldToLocalMatrix().MultiplyPoint3x4(p);
}
// Uses rotation alone, so length is kept; InverseTransformVector also undoes scale.
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
  return Quaternion::Inverse(rotation()) * d;
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return worldToLocalMatrix().MultiplyVector(v);
}

void Transform::Translate(const Vector3& delta, Space space) {
  // In Self space the delta is turned by the rotation but not scaled, so its length is in world
  // units either way.
  if (space == Space::World) setPosition(position() + delta);
  else setPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& eulers, Space space) {
  Quaternion q = Quaternion::Euler(eulers);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) setLocalRotation(localRotation_ * q);
  else setRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space space) {
  if (space == Space::Self) setLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
  else setRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
  Quaternion q = Quaternion::AngleAxis(angle, axis);
  // Swings the offset from the pivot, then turns the object by the same amount. With the pivot at
  // (1,0,0), a position of (3,0,0) and 180 degrees about y, the offset (2,0,0) becomes (-2,0,0)
  // and the position (-1,0,0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& worldUp) {
  Vector3 dir = worldPoint - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation is left as it is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  setRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
  if (target) LookAt(target->position(), worldUp);
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  // Refusing a descendant as parent prevents a cycle, on which root, IsChildOf and Refresh would
  // never finish. Passing the current parent changes nothing, not even sibling order.
  if (p == parent_ || p == this || (p && p->IsChildOf(this))) return;
  // A dying object's subtree is deleted as one: nothing may join it or leave it on the way out.
  const GameObject* dying = gameObject()->destroyed_           ? gameObject()
                            : p && p->gameObject()->destroyed_ ? p->gameObject()
                                                               : nullptr;
  if (dying) {
    Log::Error("SetParent: '" + dying->name + "' is being destroyed; '" + gameObject()->name +
               "' keeps its parent");
    return;
  }
  // The world pose must be read before the links change, since afterwards these getters would
  // answer for the new parent.
  Vector3 pos = position();
  Quaternion rot = rotation();
  Vector3 scale = lossyScale();
  if (parent_) {
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  }
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (worldPositionStays) {
    localPosition_ = p ? p->InverseTransformPoint(pos) : pos;
    localRotation_ = p ? Quaternion::Inverse(p->rotation()) * rot : rot;
    Vector3 ps = p ? p->lossyScale() : Vector3::one();
    // A world scale of 6 under a parent scale of 2 becomes 3; under a parent scale of 0 it stays
    // 6, avoiding a division by zero.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = Vector3(safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z));
  }
  // Needed even when the local values are kept, because the new parent alone changes the world
  // pose.
  MarkDirty();
  GameObject* go = gameObject();
  // With no parent, nothing above can switch the object off, hence true.
  if (go && go->inScene_) go->UpdateActiveInHierarchy(p ? p->gameObject()->activeInHierarchy() : true);
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->parent_) t = t->parent_;
  return const_cast<Transform*>(t);
}

// Descends one name per pass: "Arm/Hand" finds Arm, then looks for Hand among its children. At
// each level the first child with the name wins and its later namesakes are not tried. An empty
// path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->gameObject()->name == part) { next = c; break; }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

void Transform::DetachChildren() {
  // Iterates over a copy because each SetParent erases the child from children_.
  auto kids = children_;
  for (Transform* c : kids) c->SetParent(nullptr, true);
}

// The walk starts at this transform, so it counts as a child of itself; null gives false.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

}  // namespace engine
