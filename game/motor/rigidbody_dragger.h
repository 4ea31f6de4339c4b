#pragma once
// RigidbodyDragger: a press of the primary mouse button on a loose rigid body hooks it to a
// spring that follows the mouse at the distance it was picked up, until the button is released.
#include "engine/core/coroutine.h"
#include "engine/core/script_component.h"
#include "engine/physics/spring_joint.h"

namespace engine {
class Camera;
}

namespace game {

class RigidbodyDragger : public engine::ScriptComponent {
  ENGINE_TYPE(RigidbodyDragger, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<RigidbodyDragger>& t);

  static constexpr float kPickDistance = 100;  // longest reach of a pick (units)

  // ---- settings ----
  float spring = 50;                // spring strength (force per unit of stretch)
  float damper = 5;                 // spring damping
  float dragWhileHeld = 10;         // body's drag while held
  float angularDragWhileHeld = 5;   // body's angular drag while held
  float maxStretch = 0.2f;          // slack before the spring pulls (units)
  bool attachAtCenterOfMass = false;  // hook at the centre of mass instead of the picked point

  // ---- state ----
  engine::Ref<engine::SpringJoint> joint;  // made on first use

  void Update() override;
  engine::Coroutine DragRoutine(float distance);

 private:
  engine::Camera* PickCamera() const;
};

}  // namespace game
