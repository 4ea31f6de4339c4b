#pragma once
// One piece of input as a source delivers it: the platform, a scripted file or a recording.
#include <string>

#include "engine/input/touch.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

struct InputEvent {
  enum class Kind { Touch, Acceleration, Key, Axis, Button, Pointer, MousePosition, MouseButton, Focus };
  enum class Pointer { Down, Drag, Up };

  Kind kind = Kind::Touch;
  int id = 0;              // finger, key code or mouse button
  TouchPhase phase = TouchPhase::Began;
  bool hasPosition = false;
  Vector2 position;        // touches and the mouse: bottom-left origin; pointer: GUI (top-left)
  int taps = 0;            // 0: counted by the engine
  Vector3 acceleration;
  std::string name;        // axis or button
  float value = 0;         // axis
  bool down = false;       // key, button, mouse button; focus: the window has it
  Pointer pointer = Pointer::Down;
};

}  // namespace engine
