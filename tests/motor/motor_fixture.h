#pragma once
// Small worlds for the character motor tests: boxes to stand on, a capsule character, frames
// driven with scripted input.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/character_controller.h"
#include "support/frame_driver.h"

namespace motor_test {

using engine::Vector3;

inline engine::GameObject* Box(const std::string& name, Vector3 center, Vector3 size, Vector3 euler = {}) {
  auto* go = engine::GameObject::Create(name);
  go->transform()->setPosition(center);
  go->transform()->setEulerAngles(euler);
  go->AddComponent<engine::BoxCollider>()->size = size;
  return go;
}

// Counts the messages the motor and the walker send to their own object.
class MessageCounter : public engine::ScriptComponent {
  ENGINE_TYPE(MessageCounter, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<MessageCounter>& t);
  int jumps = 0, lands = 0, falls = 0, external = 0, apexes = 0, landed = 0, fired = 0;
  void OnJump() { ++jumps; }
  void OnLand() { ++lands; }
  void OnFall() { ++falls; }
  void OnExternalVelocity() { ++external; }
  void OnJumpApex() { ++apexes; }
  void OnJumpLanded() { ++landed; }
  void OnActivate() { ++fired; }
};

// Turns or moves its object every fixed step, as a scene's moving platform does.
class PlatformDriver : public engine::ScriptComponent {
  ENGINE_TYPE(PlatformDriver, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<PlatformDriver>& t);
  Vector3 velocity;       // units per second
  float yawSpeed = 0;     // degrees per second
  void FixedUpdate() override;
};

inline engine::InputEvent Axis(const char* name, float value) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::Axis;
  e.name = name;
  e.value = value;
  return e;
}
inline engine::InputEvent Button(const char* name, bool down) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::Button;
  e.name = name;
  e.down = down;
  return e;
}
inline engine::InputEvent Key(int code, bool down) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::Key;
  e.id = code;
  e.down = down;
  return e;
}
inline engine::InputEvent MouseAt(float x, float y) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::MousePosition;
  e.position = {x, y};
  e.hasPosition = true;
  return e;
}
inline engine::InputEvent MouseButton(int button, bool down) {
  engine::InputEvent e;
  e.kind = engine::InputEvent::Kind::MouseButton;
  e.id = button;
  e.down = down;
  return e;
}

struct WorldTest : ::testing::Test {
  WorldTest() {
    engine::Log::SetEcho(false);
    engine::Input::LoadConfig(TILTWAY_SOURCE_DIR "/assets/input.json");
  }
  ~WorldTest() override { engine::Log::SetEcho(true); }

  // A capsule 2 high, radius 0.5, with its feet at `feet`.
  engine::GameObject* Character(Vector3 feet) {
    auto* go = engine::GameObject::Create("Character");
    go->transform()->setPosition(feet + Vector3(0, 1.0f, 0));
    go->AddComponent<engine::CharacterController>();
    return go;
  }

  engine::Engine eng;
  testing_support::FrameDriver drive{eng};
};

}  // namespace motor_test
