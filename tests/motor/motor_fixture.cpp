/*
 * Registers both test scripts with the engine's type system, and moves a platform along its
 * velocity and turns it by its yaw speed on each fixed step.
 */
#include "motor/motor_fixture.h"

#include "engine/core/time.h"

namespace motor_test {

void MessageCounter::Describe(engine::TypeInfo<MessageCounter>& t) {
  t.method("OnJump", &MessageCounter::OnJump);
  t.method("OnLand", &MessageCounter::OnLand);
  t.method("OnFall", &MessageCounter::OnFall);
  t.method("OnExternalVelocity", &MessageCounter::OnExternalVelocity);
  t.method("OnJumpApex", &MessageCounter::OnJumpApex);
  t.method("OnJumpLanded", &MessageCounter::OnJumpLanded);
  t.method("OnActivate", &MessageCounter::OnActivate);
}
ENGINE_REGISTER_PROGRAM_TYPE(MessageCounter)

void PlatformDriver::Describe(engine::TypeInfo<PlatformDriver>&) {}
ENGINE_REGISTER_PROGRAM_TYPE(PlatformDriver)

void PlatformDriver::FixedUpdate() {
  float dt = engine::Time::deltaTime();
  transform()->setPosition(transform()->position() + velocity * dt);
  // A turn about the world's up axis keeps a tilted platform's tilt.
  transform()->Rotate(Vector3(0, yawSpeed * dt, 0), engine::Space::World);
}

}  // namespace motor_test
