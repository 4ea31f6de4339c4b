/*
 * Declares a pose that is stored locally and readable in either space. Local getters return
 * members directly, while world getters go through the parent chain and a cache that const reads
 * may fill. Writes in both spaces end in the same three local members, so a child keeps its place
 * relative to its parent when the parent moves. Code that watches for movement can use the
 * per-object flag or the engine-wide count.
 */
#pragma once
// Transform: position, rotation and scale of a game object, in a parent-child hierarchy.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine_context.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
  ENGINE_TYPE(Transform, Component)
 public:
  static void Describe(TypeInfo<Transform>& t);

  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(const Vector3& p);
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(const Quaternion& q);
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quaternion::Euler(e)); }

  Vector3 position() const;
  void setPosition(const Vector3& p);
  Quaternion rotation() const;
  void setRotation(const Quaternion& q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(const Vector3& e) { setRotation(Quaternion::Euler(e)); }
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  void setForward(const Vector3& f) { setRotation(Quaternion::LookRotation(f)); }
  // Replaces the whole rotation with the one that carries world up onto u, so any earlier heading
  // is lost; setRight does the same for the right axis.
  void setUp(const Vector3& u) { setRotation(Quaternion::FromToRotation(Vector3::up(), u)); }
  void setRight(const Vector3& r) { setRotation(Quaternion::FromToRotation(Vector3::right(), r)); }

  // Refers to the cache, whose contents change when the transform is read again after a move; copy
  // it to keep an old pose.
  const Matrix4x4& localToWorldMatrix() const;
  // Inverts on each call and is not cached, so keep the result when converting many points.
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  // Points take translation, rotation and scale; directions take rotation only; vectors take
  // rotation and scale but no translation.
  Vector3 TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulers, Space space = Space::Self);
  void Rotate(float x, float y, float z, Space space = Space::Self) { Rotate(Vector3(x, y, z), space); }
  void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float angle);
  void LookAt(const Vector3& worldPoint, const Vector3& worldUp = Vector3::up());
  void LookAt(const Transform* target, const Vector3& worldUp = Vector3::up());

  Transform* parent() const { return parent_; }
  // Setting the parent keeps the world pose unless told otherwise.
  void setParent(Transform* p) { SetParent(p, true); }
  // With worldPositionStays false the local values are kept, so the object jumps to the same
  // offset under the new parent. The child is added last among its siblings.
  void SetParent(Transform* p, bool worldPositionStays);
  Transform* root() const;
  int childCount() const { return static_cast<int>(children_.size()); }
  // The index must be from 0 to childCount() - 1; it is not checked.
  Transform* GetChild(int index) const { return children_[index]; }
  // This is the live list: reparenting a child while looping over it invalidates the iteration, so
  // loop over a copy as DetachChildren does.
  const std::vector<Transform*>& children() const { return children_; }
  // A child by path of names below this transform ("Arm/Hand"), or null.
  Transform* Find(std::string_view path) const;
  void DetachChildren();
  bool IsChildOf(const Transform* other) const;
  int GetSiblingIndex() const;

  // Set on every change of the world pose (own or a parent's); readers clear it.
  bool hasChanged = false;
  // Counts world-pose changes of every transform of the current engine, so a subsystem can tell
  // that none happened.
  static uint64_t changeCount() { return EngineContext::current() ? EngineContext::current()->transformChanges : 0; }

 private:
  friend class GameObject;
  friend class Engine;
  void MarkDirty();
  void Refresh() const;

  // The local pose is the source of truth; any write to it must be followed by MarkDirty.
  Vector3 localPosition_ = Vector3::zero();
  Quaternion localRotation_ = Quaternion::identity();
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  // Mirrors parent_: a transform is listed here exactly when its parent_ points back. The order
  // gives the sibling index.
  std::vector<Transform*> children_;

  // Starts true so that the first world read builds the cache, which holds nothing meaningful
  // before then.
  mutable bool dirty_ = true;
  mutable Matrix4x4 world_;
  // Kept apart from the matrix, where rotation is mixed with scale.
  mutable Quaternion worldRotation_;
};

}  // namespace engine
