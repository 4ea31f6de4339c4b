#pragma once
// Collider: a shape an object takes part in physics with. Without a Rigidbody up the parent chain
// it is static geometry; with one it moves with that body. Triggers only report overlaps.
#include <cstring>
#include <memory>

#include "engine/core/behaviour.h"
#include "engine/math/bounds.h"
#include "engine/math/vector3.h"

class btCollisionShape;

namespace engine {

class Rigidbody;
class PhysicsWorld;
class Transform;
namespace detail {
struct ColliderState;
// Compared bit for bit: every step compares every collider's, and a changed bit (even 0 to -0)
// rebuilds the shape.
struct ShapeKey {
  float v[8] = {};
  unsigned version = 0;
  bool operator==(const ShapeKey& o) const { return std::memcmp(this, &o, sizeof(ShapeKey)) == 0; }
};
}  // namespace detail

class Collider : public Behaviour {
  ENGINE_TYPE(Collider, Behaviour)
 public:
  static void Describe(TypeInfo<Collider>& t);
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool on);
  // The world-space box around the shape; empty while the collider is not live.
  Bounds bounds() const;
  // The nearest live Rigidbody on this object or a parent.
  Rigidbody* attachedRigidbody() const;

  // Engine-side: the shape in the collider's own frame, scaled by `scale`.
  virtual std::unique_ptr<btCollisionShape> BuildShape(detail::ColliderState& state,
                                                       const Vector3& scale) const = 0;
  // Whatever the shape and its place are built from; a change rebuilds it at the next step.
  virtual detail::ShapeKey shapeKey() const = 0;
  // Where the shape sits in the object's local frame (before scale).
  virtual Vector3 shapeCenter() const = 0;
  detail::ColliderState* state() const { return state_.get(); }

 protected:
  void OnComponentEnable() override;
  void OnComponentDisable() override;
  void OnComponentDestroy() override;

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  // What every step reads of every collider, kept beside the collider's own fields.
  Transform* syncedTransform_ = nullptr;  // cached while live
  detail::ShapeKey builtKey_;             // what the shape was last built from
  std::unique_ptr<detail::ColliderState> state_;
};

}  // namespace engine
