#pragma once
// Rigidbody: puts an object (and the colliders below it) under the physics step. Dynamic bodies
// are moved by the step and written back to the transform; kinematic ones follow the transform.
#include <memory>

#include "engine/core/component.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

namespace detail {
struct BodyState;
}

enum class ForceMode {
  Force,           // mass-dependent, spread over the step: dv = F * dt / m
  Acceleration,    // mass-independent, spread over the step: dv = a * dt
  Impulse,         // mass-dependent, at once: dv = J / m
  VelocityChange,  // at once: dv
};

class Rigidbody final : public Component {
  ENGINE_TYPE(Rigidbody, Component)
 public:
  static void Describe(TypeInfo<Rigidbody>& t);
  Rigidbody();
  ~Rigidbody() override;

  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool freezeRotation = false;
  // With automaticCenterOfMass the body balances at the middle of its solid colliders (weighted by
  // their size; the object's origin when it has none), wherever the object's origin lies;
  // otherwise at centerOfMass, in the object's local frame.
  bool automaticCenterOfMass = true;
  Vector3 centerOfMass = Vector3::zero();

  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool on);

  Vector3 velocity() const;
  void setVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // radians per second
  void setAngularVelocity(const Vector3& w);
  Vector3 position() const;
  Quaternion rotation() const;
  // The centre of mass in use, in the object's local frame.
  Vector3 centerOfMassInUse() const { return automaticCenterOfMass ? automaticCenter_ : centerOfMass; }

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
  // Applied at the next step: kinematic bodies travel there (pushing what they meet), dynamic
  // ones are placed there.
  void MovePosition(const Vector3& p);
  void MoveRotation(const Quaternion& q);
  void WakeUp();
  bool IsSleeping() const;

  detail::BodyState* state() const { return state_.get(); }

 protected:
  void OnComponentEnable() override;
  void OnComponentDisable() override;
  void OnComponentDestroy() override;

 private:
  friend class PhysicsWorld;
  bool isKinematic_ = false;
  Vector3 velocity_, angularVelocity_;  // kept while the body is not in a world
  Vector3 automaticCenter_;              // of the parts, set when they are gathered
  std::unique_ptr<detail::BodyState> state_;
};

}  // namespace engine
