/*
 * Turns queued input events into a per-frame state that scripts can query. BeginFrame does the
 * work: it clears what lasts one frame, ages the touches, applies the queue in order, then works
 * out axes and buttons from the keys, sticks and mouse. The Get functions just read the result, so
 * their answers change from frame to frame, not in between, unless a reset or LoadConfig steps in.
 * LoadConfig replaces the axes and buttons, and the state itself lives in the current
 * EngineContext.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "engine/core/engine_context.h"
#include "engine/input/screen.h"
#include "engine/math/mathf.h"
#include "engine/io/json_file.h"

namespace engine {

namespace {
constexpr double kTapInterval = 0.5;   // seconds between one touch's end and the next one's start
constexpr float kTapDistance = 50.0f;  // pixels between them

bool Contains(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }
void Remove(std::vector<int>& v, int x) { v.erase(std::remove(v.begin(), v.end(), x), v.end()); }

// Touches count y from the bottom, the GUI from the top: on a screen 600 high, y 100 becomes 500.
Vector2 ToGui(Vector2 touchPos) { return Vector2(touchPos.x, static_cast<float>(Screen::height()) - touchPos.y); }
}  // namespace

Input::State& Input::state() { return EngineContext::Current<State>(); }

Touch Input::GetTouch(int index) {
  const auto& t = state().touches;
  // An index out of range gives a default Touch, not an error.
  if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
  return t[static_cast<size_t>(index)];
}

// Null for an unknown name, which the getters turn into 0 or false. The pointer goes into the axes
// vector, so it must not be kept across LoadConfig or Reset.
Input::Axis* Input::FindAxis(std::string_view name) {
  for (Axis& a : state().axes)
    if (a.name == name) return &a;
  return nullptr;
}

Input::Button* Input::FindButton(std::string_view name) {
  for (Button& b : state().buttons)
    if (b.name == name) return &b;
  return nullptr;
}

float Input::GetAxis(std::string_view axis) {
  Axis* a = FindAxis(axis);
  if (!a) return 0;
  return a->overridden ? a->overrideValue : a->value;
}

// Differs from GetAxis for key-driven axes: raw jumps to -1, 0 or 1 at once while value is still
// on its way there. A scripted override gives the same number in both.
float Input::GetAxisRaw(std::string_view axis) {
  Axis* a = FindAxis(axis);
  if (!a) return 0;
  return a->overridden ? a->overrideValue : a->raw;
}

bool Input::GetButton(std::string_view button) {
  Button* b = FindButton(button);
  return b && b->now;
}
bool Input::GetButtonDown(std::string_view button) {
  Button* b = FindButton(button);
  // True for one frame per press, because BeginFrame copies now into was before it works out the
  // new now.
  return b && b->now && !b->was;
}
bool Input::GetButtonUp(std::string_view button) {
  Button* b = FindButton(button);
  return b && !b->now && b->was;
}

bool Input::GetKey(int key) { return Contains(state().keysHeld, key); }
// keysDown and keysUp are cleared by the next BeginFrame. A key pressed and released within one
// frame is in both, though GetKey is false for it.
bool Input::GetKeyDown(int key) { return Contains(state().keysDown, key); }
bool Input::GetKeyUp(int key) { return Contains(state().keysUp, key); }
bool Input::GetMouseButton(int b) { return Contains(state().mouseHeld, b); }
bool Input::GetMouseButtonDown(int b) { return Contains(state().mouseDown, b); }
bool Input::GetMouseButtonUp(int b) { return Contains(state().mouseUp, b); }

// Held keys are dropped without being reported as released. Their later release events find
// nothing in keysHeld and are ignored, and was is cleared with now so that no button reports an
// up. Touches, sticks and mouse buttons are left alone.
void Input::ResetInputAxes() {
  State& s = state();
  for (Axis& a : s.axes) {
    a.value = a.raw = 0;
    a.overridden = false;
  }
  for (Button& b : s.buttons) b.now = b.was = b.scripted = false;
  s.keysHeld.clear();
  s.keysDown.clear();
  s.keysUp.clear();
}

void Input::Reset() {
  State& s = state();
  // The configured bindings are moved out first so that they survive the fresh State.
  std::vector<Axis> axes = std::move(s.axes);
  std::vector<Button> buttons = std::move(s.buttons);
  s = State{};
  s.axes = std::move(axes);
  s.buttons = std::move(buttons);
  // Axes and buttons carry live values next to their bindings; those still have to be zeroed.
  ResetInputAxes();
}

// Marks the touch as over but leaves it in s.live, so scripts see the final phase for one frame;
// the next BeginFrame removes it. The time, place and tap count are kept for ApplyTouch, which
// uses them to decide whether the next touch continues a series of taps.
void Input::EndTouch(State& s, LiveTouch& t, TouchPhase phase, double now) {
  t.touch.phase = phase;
  s.lastEndTime = now;
  s.lastEndPosition = t.touch.position;
  s.lastTapCount = t.touch.tapCount;
  // Finger 0 doubles as the GUI pointer; other fingers send it nothing.
  if (t.touch.fingerId == 0) s.pointerEvents.push_back({InputEvent::Pointer::Up, ToGui(t.touch.position)});
}

void Input::ApplyTouch(State& s, const InputEvent& e, double now) {
  auto it = std::find_if(s.live.begin(), s.live.end(), [&](const LiveTouch& t) { return t.touch.fingerId == e.id; });
  if (e.phase == TouchPhase::Began) {
    if (it != s.live.end()) return;  // a finger cannot begin twice; the first stays
    LiveTouch t;
    t.touch.fingerId = e.id;
    t.touch.position = e.position;
    t.touch.phase = TouchPhase::Began;
    bool near = (e.position - s.lastEndPosition).magnitude() <= kTapDistance;
    // The small margin keeps a gap of exactly half a second from being lost to rounding.
    bool soon = now - s.lastEndTime <= kTapInterval + 1e-6;
    // A count given by the event wins. Otherwise, after a first tap ending at time 2.0, a touch 20
    // pixels away at 2.3 counts as tap 2, while one at 2.6 starts again at 1.
    t.touch.tapCount = e.taps > 0 ? e.taps : (near && soon ? s.lastTapCount + 1 : 1);
    s.live.push_back(t);
    if (e.id == 0) s.pointerEvents.push_back({InputEvent::Pointer::Down, ToGui(e.position)});
    return;
  }
  if (it == s.live.end()) return;  // moving or ending a finger that is not down: nothing to do
  LiveTouch& t = *it;
  if (e.hasPosition) {
    // Adds up, so several moves in one frame give the whole distance: x going 10, 13, 18 yields 3
    // + 5 = 8. It has to come before position is overwritten.
    t.touch.deltaPosition += e.position - t.touch.position;
    t.touch.position = e.position;
  }
  if (e.phase == TouchPhase::Moved) {
    // A touch that moves in its first frame stays Began, or scripts would miss the start.
    if (t.touch.phase != TouchPhase::Began) t.touch.phase = TouchPhase::Moved;
    if (e.id == 0) s.pointerEvents.push_back({InputEvent::Pointer::Drag, ToGui(t.touch.position)});
  } else if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled) {
    // A touch that begins and ends within one frame is shown as Began now; the flag makes the next
    // BeginFrame end it, so scripts see both phases.
    if (t.touch.phase == TouchPhase::Began) {
      (e.phase == TouchPhase::Ended ? t.endNext : t.cancelNext) = true;
    } else {
      EndTouch(s, t, e.phase, now);
    }
  }
}

// The order matters: old one-frame data goes first, then events are applied, and axes and buttons
// come last because they depend on the keys held after the whole queue.
void Input::BeginFrame(double now, float dt) {
  State& s = state();
  s.pointerEvents.clear();
  s.keysDown.clear();
  s.keysUp.clear();
  s.keyPresses.clear();
  s.mouseDown.clear();
  s.mouseUp.clear();
  // Must run before now is worked out again at the end, since the down and up queries compare the
  // two.
  for (Button& b : s.buttons) b.was = b.now;

  // Touches that ended last frame are gone; the rest start the frame still.
  std::erase_if(s.live, [](const LiveTouch& t) {
    return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
  });
  for (LiveTouch& t : s.live) {
    t.touch.deltaPosition = Vector2::zero();
    // A starting point that a move or end event from the queue may still change.
    t.touch.phase = TouchPhase::Stationary;
    t.touch.deltaTime = dt;
    // Carries out the end that ApplyTouch put off. It runs after the removal above, so the touch
    // stays visible as ended for this frame.
    if (t.endNext || t.cancelNext) {
      EndTouch(s, t, t.endNext ? TouchPhase::Ended : TouchPhase::Canceled, now);
      t.endNext = t.cancelNext = false;
    }
  }

  std::vector<InputEvent> events;
  // Leaves the queue empty, so each event is applied once.
  events.swap(s.queue);
  for (const InputEvent& e : events) {
    switch (e.kind) {
      case InputEvent::Kind::Touch: ApplyTouch(s, e, now); break;
      case InputEvent::Kind::Acceleration: s.acceleration = e.acceleration; break;
      case InputEvent::Kind::Key:
        // A repeated down event for a held key does nothing, so keyboard auto-repeat does not look
        // like new presses.
        if (e.down && !Contains(s.keysHeld, e.id)) {
          s.keysHeld.push_back(e.id);
          s.keysDown.push_back(e.id);
          s.keyPresses.push_back(e.id);
        } else if (!e.down && Contains(s.keysHeld, e.id)) {
          Remove(s.keysHeld, e.id);
          s.keysUp.push_back(e.id);
        }
        break;
      case InputEvent::Kind::Axis:
        if (Axis* a = FindAxis(e.name)) {
          // The override has no time limit: it hides keys, mouse and stick until ResetInputAxes or
          // a new config clears it.
          a->overridden = true;
          a->overrideValue = Mathf::Clamp(e.value, -1.0f, 1.0f);
        }
        break;
      case InputEvent::Kind::Button:
        // Stays pressed until an event with down false or a reset, whatever the keys do.
        if (Button* b = FindButton(e.name)) b->scripted = e.down;
        break;
      // Passed on as it is, without the flip that touch positions get.
      case InputEvent::Kind::Pointer: s.pointerEvents.push_back({e.pointer, e.position}); break;
      case InputEvent::Kind::MousePosition: s.mouse = e.position; break;
      case InputEvent::Kind::Focus: s.focused = e.down; break;
      case InputEvent::Kind::GamepadAxis:
        // The ids index s.sticks in the order of kGamepadStickNames, as LoadConfig does; others
        // are ignored.
        if (e.id >= 0 && e.id < 4) s.sticks[e.id] = Mathf::Clamp(e.value, -1.0f, 1.0f);
        break;
      case InputEvent::Kind::MouseButton:
        if (e.down && !Contains(s.mouseHeld, e.id)) {
          s.mouseHeld.push_back(e.id);
          s.mouseDown.push_back(e.id);
        } else if (!e.down && Contains(s.mouseHeld, e.id)) {
          Remove(s.mouseHeld, e.id);
          s.mouseUp.push_back(e.id);
        }
        break;
    }
  }

  // Scripts read this copy, taken once all events are in; it includes touches that ended this
  // frame.
  s.touches.clear();
  for (const LiveTouch& t : s.live) s.touches.push_back(t.touch);

  // Key-driven axes move toward their target at `sensitivity` per second and fall back at `gravity`.
  const Vector2 mouseDelta = s.mouse - s.lastMouse;
  // Stored after the difference is taken, so several mouse positions in one frame count as a
  // single motion.
  s.lastMouse = s.mouse;
  for (Axis& a : s.axes) {
    if (a.mouseAxis >= 0) {
      // Mouse axes are this frame's motion in pixels times the sensitivity, unsmoothed.
      a.raw = a.value = (a.mouseAxis == 0 ? mouseDelta.x : mouseDelta.y) * a.sensitivity;
      // The stick adds to the mouse motion here, whereas on key axes it replaces the value.
      if (a.gamepadStick >= 0) a.raw = a.value = a.value + s.sticks[a.gamepadStick] * a.gamepadScale;
      continue;
    }
    bool neg = std::any_of(a.negative.begin(), a.negative.end(), [&](int k) { return Contains(s.keysHeld, k); });
    bool pos = std::any_of(a.positive.begin(), a.positive.end(), [&](int k) { return Contains(s.keysHeld, k); });
    // Opposite keys held together cancel to 0, and the axis then falls back at gravity.
    float target = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
    a.raw = target;
    // Snap makes a reversal start from the centre: at 0.6 with the target at -1, the value drops
    // to 0 before it moves.
    if (target != 0 && a.snap && target * a.value < 0) a.value = 0;
    float rate = target != 0 ? a.sensitivity : a.gravity;
    // With a sensitivity of 3 and dt of 0.02 the value moves 0.06 a frame, reaching 1 after about
    // a third of a second. It does not overshoot the target.
    a.value = Mathf::MoveTowards(a.value, target, rate * dt);
    // A deflected stick takes over while the keys are up; it is already smooth.
    if (target == 0 && a.gamepadStick >= 0 && s.sticks[a.gamepadStick] != 0)
      a.raw = a.value = s.sticks[a.gamepadStick] * a.gamepadScale;
  }
  for (Button& b : s.buttons)
    b.now = b.scripted || std::any_of(b.keys.begin(), b.keys.end(), [&](int k) { return Contains(s.keysHeld, k); });
}

void Input::LoadConfig(const std::string& path) {
  nlohmann::json doc = ReadJsonFile(path);
  auto fail = [&](const std::string& what) { throw JsonFileError(path + ": " + what); };
  if (!doc.is_object()) fail("expected an object with \"axes\" and \"buttons\"");
  auto keys = [&](const nlohmann::json& j, const std::string& where) {
    std::vector<int> out;
    if (!j.is_array()) fail(where + ": expected an array of key codes");
    for (auto& k : j) {
      // The range is checked in 64 bits before the value is narrowed to int.
      if (!k.is_number_integer() || k.get<int64_t>() < 0 || k.get<int64_t>() > 1023)
        fail(where + ": expected key codes, whole numbers from 0 to 1023");
      out.push_back(k.get<int>());
    }
    return out;
  };
  // A misspelt key would drop its binding without a word.
  auto onlyKnown = [&](const nlohmann::json& object, const std::string& where,
                       std::initializer_list<const char*> known) {
    for (auto& item : object.items()) {
      const std::string& key = item.key();  // a named variable: clang 14 captures no binding
      if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; })) {
        std::string list;
        for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
        fail(where + "/" + key + ": unknown key (" + list + ")");
      }
    }
  };
  // Checked before the old bindings are cleared, so an unknown top-level key leaves them in place.
  onlyKnown(doc, "", {"axes", "buttons"});
  State& s = state();
  // Loading replaces the bindings and does not merge; a section missing from the file leaves its
  // list empty.
  s.axes.clear();
  s.buttons.clear();
  if (doc.contains("axes")) {
    if (!doc["axes"].is_object()) fail("/axes: expected an object of named axes");
    for (auto& item : doc["axes"].items()) {
      const std::string& name = item.key();
      const nlohmann::json& a = item.value();
      std::string where = "/axes/" + name;
      if (!a.is_object()) fail(where + ": expected an object");
      onlyKnown(a, where, {"negative", "positive", "gravity", "sensitivity", "snap", "gamepad", "gamepadScale", "mouse"});
      Axis axis;
      axis.name = name;
      if (a.contains("negative")) axis.negative = keys(a["negative"], where + "/negative");
      if (a.contains("positive")) axis.positive = keys(a["positive"], where + "/positive");
      // Rates are units per second: 0 to 1000 covers every sensible feel.
      auto rate = [&](const char* key, float& out) {
        // A missing key keeps the default of the Axis.
        if (!a.contains(key)) return;
        const nlohmann::json& v = a[key];
        if (!v.is_number() || !(v.get<double>() >= 0 && v.get<double>() <= 1000))
          fail(where + "/" + key + ": expected a number from 0 to 1000, found " + v.dump());
        out = v.get<float>();
      };
      rate("gravity", axis.gravity);
      rate("sensitivity", axis.sensitivity);
      if (a.contains("snap")) {
        if (!a["snap"].is_boolean()) fail(where + "/snap: expected true or false, found " + a["snap"].dump());
        axis.snap = a["snap"].get<bool>();
      }
      if (a.contains("gamepad")) {
        for (int k = 0; k < 4; ++k)
          if (a["gamepad"] == kGamepadStickNames[k]) axis.gamepadStick = k;
        // A value that matches none of the names, string or not, leaves gamepadStick negative.
        if (axis.gamepadStick < 0) fail(where + "/gamepad: expected leftx, lefty, rightx or righty");
      }
      // Goes through the same range check, so a scale cannot be negative.
      rate("gamepadScale", axis.gamepadScale);
      // An axis with "mouse" ignores its keys, because BeginFrame handles mouse axes first and
      // moves on.
      if (a.contains("mouse")) {
        if (a["mouse"] == "x") axis.mouseAxis = 0;
        else if (a["mouse"] == "y") axis.mouseAxis = 1;
        else fail(where + "/mouse: expected \"x\" or \"y\"");
      }
      s.axes.push_back(std::move(axis));
    }
  }
  if (doc.contains("buttons")) {
    if (!doc["buttons"].is_object()) fail("/buttons: expected an object of named buttons");
    for (auto& [name, b] : doc["buttons"].items()) {
      Button button;
      button.name = name;
      // A button is a bare array of key codes. An empty array is accepted and leaves a button that
      // just scripted events can press.
      button.keys = keys(b, "/buttons/" + name);
      s.buttons.push_back(std::move(button));
    }
  }
}

}  // namespace engine
