#pragma once
// Fingers made from keys, so that the touch scenes play on a desktop without a touch screen.
// They go through the engine's input queue as touches of their own finger ids and reach the
// next frame like real ones; a recording keeps the keys, and a replay makes the same fingers.
#include "control/touch_joystick.h"
#include "engine/core/script_component.h"
#include "engine/input/touch.h"
#include "engine/math/vector2.h"

namespace game {

// Holds a finger on the TouchJoystick of its object while direction keys are down, pushed to the
// edge of the stick's travel in their direction; the tap key gives quick holds at its centre.
class KeyboardStick : public engine::ScriptComponent {
  ENGINE_TYPE(KeyboardStick, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<KeyboardStick>& t);

  // Settings: key codes (0 for none)
  int upKey = 0, downKey = 0, leftKey = 0, rightKey = 0;
  int tapKey = 0;         // a press gives quick holds; held with no direction, a resting hold
  int holdsPerPress = 1;  // two make a press a double tap
  int finger = 20;        // finger id of the made touches

  void Update() override;

 private:
  engine::Vector2 Centre() const;
  void Send(engine::TouchPhase phase, engine::Vector2 position);
  bool down_ = false;
  int holdsLeft_ = 0;
};

// Two fingers about the screen centre: the twist keys turn them, the pinch keys spread or close
// them, a step each frame while held.
class KeyboardGestures : public engine::ScriptComponent {
  ENGINE_TYPE(KeyboardGestures, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<KeyboardGestures>& t);

  // Settings
  int twistLeftKey = 0, twistRightKey = 0;
  int pinchInKey = 0, pinchOutKey = 0;
  float degreesPerFrame = 2;   // twist step
  float pixelsPerFrame = 4;    // pinch step, per finger
  float startSpread = 120;     // pixels from the centre to each finger
  int firstFinger = 30;        // the second is firstFinger + 1

  void Update() override;

 private:
  bool down_ = false;
  float angle_ = 0, spread_ = 0;
};

}  // namespace game
