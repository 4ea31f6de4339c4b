#pragma once
// Input: touches, device acceleration, named axes and buttons, keys and the mouse, as they stand
// in the current frame. Sources queue events; the frame's input step applies them in order.
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/input/touch.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

// Key codes for the keys the game and the desktop bindings use.
namespace KeyCode {
constexpr int Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32;
constexpr int Alpha0 = 48, A = 97, D = 100, P = 112, S = 115, W = 119;
constexpr int UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276;
constexpr int F11 = 292, RightShift = 303, LeftShift = 304, RightControl = 305, LeftControl = 306;
constexpr int Mouse0 = 323, Mouse1 = 324, Mouse2 = 325;
constexpr int JoystickButton0 = 330;  // the gamepad's A button
}  // namespace KeyCode

struct PointerEvent {
  InputEvent::Pointer type;
  Vector2 position;  // GUI coordinates: pixels from the top-left corner
};

class Input {
 public:
  static int touchCount() { return static_cast<int>(state().touches.size()); }
  static Touch GetTouch(int index);
  static const std::vector<Touch>& touches() { return state().touches; }
  static Vector3 acceleration() { return state().acceleration; }

  static float GetAxis(std::string_view axis);
  static float GetAxisRaw(std::string_view axis);
  static bool GetButton(std::string_view button);
  static bool GetButtonDown(std::string_view button);
  static bool GetButtonUp(std::string_view button);
  static bool GetKey(int key);
  static bool GetKeyDown(int key);
  static bool GetKeyUp(int key);
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition() { return Vector3(state().mouse.x, state().mouse.y, 0); }
  // False while the window is in the background (another window has the keyboard).
  static bool hasFocus() { return state().focused; }
  // Zeroes every axis and forgets held keys and buttons until they are pressed again.
  static void ResetInputAxes();

  // GUI pointer events of this frame, in order (touch 0 and scripted pointer events).
  static const std::vector<PointerEvent>& pointerEvents() { return state().pointerEvents; }
  // Key presses of this frame, for the GUI's key passes.
  static const std::vector<int>& keyPresses() { return state().keyPresses; }

  // ---- the engine's side ----
  static void Queue(const InputEvent& e) { state().queue.push_back(e); }
  // Applies the queued events; `now` is the time of the frame that starts.
  static void BeginFrame(double now, float dt);
  static void Reset();  // everything released, configuration kept
  // Axes and buttons from a configuration file (assets/input.json); throws JsonFileError.
  static void LoadConfig(const std::string& path);

 private:
  struct Axis {
    std::string name;
    std::vector<int> negative, positive;
    float gravity = 3, sensitivity = 3;
    bool snap = true;
    int mouseAxis = -1;    // 0 or 1: the mouse's x or y motion drives it instead of keys
    int gamepadStick = -1;  // a GamepadStick that drives it while its keys are up
    float gamepadScale = 1;
    float value = 0;       // smoothed
    float raw = 0;
    bool overridden = false;  // set by a scripted or gamepad value
    float overrideValue = 0;
  };
  struct Button {
    std::string name;
    std::vector<int> keys;
    bool scripted = false;  // held by a scripted event
    bool was = false, now = false;
    // Within this frame's events: held at the last one, went down, came up. A press and release
    // between two frames still counts as held for one frame.
    bool held = false, pressed = false, released = false;
  };
  struct LiveTouch {
    Touch touch;
    bool endNext = false;  // began and ended in one frame: report the end next frame
    bool cancelNext = false;
  };
  struct State {
    std::vector<InputEvent> queue;
    std::vector<LiveTouch> live;
    std::vector<Touch> touches;
    Vector3 acceleration{0, 0, -1};
    std::vector<Axis> axes;
    std::vector<Button> buttons;
    std::vector<int> keysHeld, keysDown, keysUp, keyPresses;
    std::vector<int> mouseHeld, mouseDown, mouseUp;
    Vector2 mouse;
    Vector2 lastMouse;  // where the mouse was at the previous frame's input step
    float sticks[4] = {0, 0, 0, 0};  // the gamepad's stick axes, by GamepadStick
    bool focused = true;
    std::vector<PointerEvent> pointerEvents;
    double lastEndTime = -1e9;
    Vector2 lastEndPosition;
    int lastTapCount = 0;
  };
  static State& state();
  static void ApplyTouch(State& s, const InputEvent& e, double now);
  static void EndTouch(State& s, LiveTouch& t, TouchPhase phase, double now);
  static Axis* FindAxis(std::string_view name);
  static Button* FindButton(std::string_view name);
  static void UpdateButtons(State& s);
};

}  // namespace engine
