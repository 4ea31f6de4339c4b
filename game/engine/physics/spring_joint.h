#pragma once
// SpringJoint: pulls this object's Rigidbody toward a point with a damped spring. The spring
// acts only while the two anchors are more than maxDistance apart.
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {

class Rigidbody;

class SpringJoint final : public Component {
  ENGINE_TYPE(SpringJoint, Component)
 public:
  static void Describe(TypeInfo<SpringJoint>& t);

  // Held to this body, or (when null) to the world point connectedAnchor.
  Ref<Rigidbody> connectedBody;
  Vector3 anchor = Vector3::zero();           // in this object's local frame
  Vector3 connectedAnchor = Vector3::zero();  // in the connected body's frame, or world
  float spring = 2.0f;
  float damper = 0.2f;
  float minDistance = 0.0f;
  float maxDistance = 0.0f;

  // Engine-side: adds this step's spring force.
  void ApplyForces();

 protected:
  void OnComponentEnable() override;
  void OnComponentDisable() override;
};

}  // namespace engine
