#pragma once
// One piece of input as a source delivers it: the platform, a scripted file or a recording.
#include <string>

#include "engine/input/touch.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// The gamepad's stick axes, as GamepadAxis events number them.
enum class GamepadStick : int { LeftX = 0, LeftY = 1, RightX = 2, RightY = 3 };
inline constexpr const char* kGamepadStickNames[] = {"leftx", "lefty", "rightx", "righty"};

struct InputEvent {
  enum class Kind { Touch, Acceleration, Key, Axis, Button, Pointer, MousePosition, MouseButton, Focus, GamepadAxis };
  enum class Pointer { Down, Drag, Up };

  Kind kind = Kind::Touch;
  int id = 0;              // finger, key code, mouse button or gamepad stick axis (GamepadStick)
  TouchPhase phase = TouchPhase::Began;
  bool hasPosition = false;
  Vector2 position;        // touches and the mouse: bottom-left origin; pointer: GUI (top-left)
  int taps = 0;            // 0: counted by the engine
  Vector3 acceleration;
  std::string name;        // axis or button
  float value = 0;         // axis; gamepad stick axis, -1..1 (up and right positive)
  bool down = false;       // key, button, mouse button; focus: the window has it
  Pointer pointer = Pointer::Down;
};

}  // namespace engine
