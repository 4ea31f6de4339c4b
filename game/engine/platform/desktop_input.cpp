/*
 * Turns each SDL event into zero or more engine events, appended in order to the caller's list.
 * Translate is the way in: it converts positions to screen pixels with the size given to
 * SetScreen, which therefore has to come first. The state kept between events says which simulated
 * fingers, tilt keys and real touches are held, so that a press and its release pair up and
 * several sources can share one finger or one tilt.
 */
#include "engine/platform/desktop_input.h"

#include <algorithm>
#include <cmath>

#include "engine/input/input.h"

namespace engine {

namespace {
// Finger numbers of the simulated touches. Each is reserved only while its button or key is held;
// TouchSlot may give it to a real touch otherwise.
constexpr int kMouseFinger = 0, kRightFinger = 1, kCentreFinger = 2;
// As a fraction of full travel: raw axis values up to 4915 of 32767 read as 0. What lies beyond is
// not rescaled, so the stick starts at about 0.15.
constexpr float kStickDeadZone = 0.15f;

InputEvent Key(int code, bool down) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.id = code;
  e.down = down;
  return e;
}
}  // namespace

// Arrows and modifiers have SDL codes far outside ASCII and are mapped one by one. For a result of
// 0 Translate sends no key event.
int DesktopInput::KeyCodeOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_F11: return KeyCode::F11;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    default: break;
  }
  // Printable keys, backspace, tab, return and escape share their ASCII codes.
  if (k == SDLK_BACKSPACE || k == SDLK_TAB || k == SDLK_RETURN || k == SDLK_ESCAPE || (k >= 32 && k < 127))
    return static_cast<int>(k);
  return 0;
}

// Adds stick and keys, so opposite keys cancel and a key on top of a full stick stays a full tilt:
// 0.5 + 0.5 is clamped to 0.5. Up alone gives ahead 0.5 and x = -0.5 - 0.35 = -0.85, Down gives x
// = -0.15, and no tilt ahead gives exactly 0.
void DesktopInput::EmitTilt(std::vector<InputEvent>& out) {
  float side = stickX_ + (keyTilt_[Right] ? kTilt : 0) - (keyTilt_[Left] ? kTilt : 0);
  // SDL's stick y grows toward the player, hence the minus.
  float ahead = -stickY_ + (keyTilt_[Up] ? kTilt : 0) - (keyTilt_[Down] ? kTilt : 0);
  side = std::clamp(side, -kTilt, kTilt);
  ahead = std::clamp(ahead, -kTilt, kTilt);
  // The device is held in landscape: rolling it to the right lowers its -y edge, and tipping its
  // top edge away or toward the player moves gravity along x around a comfortable -0.5.
  float x = ahead == 0 ? 0.0f : -0.5f - 0.7f * ahead;
  float y = -side;
  // Only a change is sent. The last values start at 0, so a device at rest sends nothing until it
  // is first tilted.
  if (x == lastX_ && y == lastY_) return;
  lastX_ = x;
  lastY_ = y;
  // At the furthest, x = -0.85 and y = 0.5, the squares sum to 0.9725 and z is about -0.17.
  InputEvent e;
  e.kind = InputEvent::Kind::Acceleration;
  // Gravity keeps unit length as the device tilts away from lying flat, screen up.
  e.acceleration = Vector3(x, y, -std::sqrt(std::max(0.0f, 1 - x * x - y * y)));
  out.push_back(e);
}

// Takes pixels from the bottom left. It keeps no state: the callers see to it that Began and Ended
// pair up.
void DesktopInput::Finger(int id, TouchPhase phase, float x, float y, std::vector<InputEvent>& out) {
  InputEvent e;
  e.kind = InputEvent::Kind::Touch;
  e.id = id;
  e.phase = phase;
  e.hasPosition = true;
  e.position = {x, y};
  out.push_back(e);
}

// Finds the finger number of an SDL touch. An unknown touch gets a number only when claim is set,
// otherwise -1, so a move or lift without its press is dropped.
int DesktopInput::TouchSlot(SDL_FingerID sdl, bool claim) {
  for (const RealTouch& t : touches_)
    if (t.sdl == sdl) return t.id;
  if (!claim) return -1;
  // The lowest finger number that neither the mouse bindings nor another touch hold.
  for (int id = 0;; ++id) {
    // With the left button held, 0 is taken and the first real touch becomes finger 1; with
    // nothing held it becomes finger 0.
    bool taken = (id == kMouseFinger && mouseDown_[0]) || (id == kRightFinger && mouseDown_[1]) ||
                 (id == kCentreFinger && centreHeld_) ||
                 std::any_of(touches_.begin(), touches_.end(), [id](const RealTouch& t) { return t.id == id; });
    if (!taken) {
      touches_.push_back({sdl, id});
      return id;
    }
  }
}

void DesktopInput::Translate(const SDL_Event& ev, std::vector<InputEvent>& out) {
  // SDL counts y down from the top in window units, the engine up from the bottom in pixels: at
  // scale 2 and height 1440, y = 100 becomes 1240.
  auto toTouch = [&](int x, int y) { return Vector2(x * scale_, screenH_ - y * scale_); };
  switch (ev.type) {
    case SDL_WINDOWEVENT:
      // The keyboard went to another window, or came back: the game pauses a run meanwhile.
      if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST || ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        InputEvent f;
        f.kind = InputEvent::Kind::Focus;
        f.down = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        out.push_back(f);
      }
      break;
    case SDL_MOUSEMOTION: {
      if (ev.motion.which == SDL_TOUCH_MOUSEID) break;  // echoes of real touches
      Vector2 p = toTouch(ev.motion.x, ev.motion.y);
      InputEvent m;
      m.kind = InputEvent::Kind::MousePosition;
      m.position = p;
      out.push_back(m);
      // A held button drags its finger along; a bare hover moves the pointer only.
      if (mouseDown_[0]) Finger(kMouseFinger, TouchPhase::Moved, p.x, p.y, out);
      if (mouseDown_[1]) Finger(kRightFinger, TouchPhase::Moved, p.x, p.y, out);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = ev.type == SDL_MOUSEBUTTONDOWN;
      int button = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1
                   : ev.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (button < 0) break;
      Vector2 p = toTouch(ev.button.x, ev.button.y);
      InputEvent m;
      m.kind = InputEvent::Kind::MousePosition;
      m.position = p;
      // The position goes out ahead of the button, so the click is read where it happened even if
      // no motion came before it.
      out.push_back(m);
      InputEvent b;
      b.kind = InputEvent::Kind::MouseButton;
      b.id = button;
      b.down = down;
      out.push_back(b);
      // The middle button has no finger. The comparison drops a release whose press never arrived,
      // for instance one that the window's event filter swallowed.
      if (button < 2 && mouseDown_[button] != down) {
        mouseDown_[button] = down;
        Finger(button == 0 ? kMouseFinger : kRightFinger, down ? TouchPhase::Began : TouchPhase::Ended, p.x, p.y, out);
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = ev.type == SDL_KEYDOWN;
      SDL_Keycode k = ev.key.keysym.sym;
      // Repeats would also raise centreSources_ each time, and a single release could not bring it
      // back to 0.
      if (down && ev.key.repeat) break;
      if (int code = KeyCodeOf(k)) out.push_back(Key(code, down));
      if (down && k == SDLK_F11) toggle_ = true;
      int dir = (k == SDLK_LEFT || k == SDLK_a) ? Left : (k == SDLK_RIGHT || k == SDLK_d) ? Right
                : (k == SDLK_UP || k == SDLK_w) ? Up : (k == SDLK_DOWN || k == SDLK_s) ? Down : -1;
      if (dir >= 0) {
        keyTilt_[dir] = down;
        EmitTilt(out);
      }
      if (k == SDLK_SPACE) {
        // Counts the holders: space down 1, A down 2, space up 1 and still held, A up 0 and the
        // finger lifts. The floor of 0 absorbs a release without a press.
        centreSources_ = std::max(0, centreSources_ + (down ? 1 : -1));
        bool held = centreSources_ > 0;
        if (held != centreHeld_) {
          centreHeld_ = held;
          Finger(kCentreFinger, held ? TouchPhase::Began : TouchPhase::Ended, screenW_ * 0.5f, screenH_ * 0.5f, out);
        }
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      // SDL's range is -32768 to 32767, so the low end comes out just below -1; hence the clamps
      // further on.
      float v = ev.caxis.value / 32767.0f;
      if (std::fabs(v) < kStickDeadZone) v = 0;
      {
        // Every stick axis also reaches the named axes that read it (up is positive there).
        int stick = -1;
        switch (ev.caxis.axis) {
          case SDL_CONTROLLER_AXIS_LEFTX: stick = 0; break;
          case SDL_CONTROLLER_AXIS_LEFTY: stick = 1; break;
          case SDL_CONTROLLER_AXIS_RIGHTX: stick = 2; break;
          case SDL_CONTROLLER_AXIS_RIGHTY: stick = 3; break;
          default: break;
        }
        if (stick >= 0) {
          InputEvent g;
          g.kind = InputEvent::Kind::GamepadAxis;
          g.id = stick;
          // Odd numbers are the vertical axes, which SDL counts positive downward.
          g.value = std::clamp(stick % 2 ? -v : v, -1.0f, 1.0f);
          out.push_back(g);
        }
      }
      // Only the left stick tilts. It is scaled so that full travel equals a held key, and half
      // travel gives 0.25.
      if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stickX_ = std::clamp(v, -1.0f, 1.0f) * kTilt;
      else if (ev.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stickY_ = std::clamp(v, -1.0f, 1.0f) * kTilt;
      else break;
      EmitTilt(out);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (ev.cbutton.button != SDL_CONTROLLER_BUTTON_A) break;
      const bool down = ev.type == SDL_CONTROLLERBUTTONDOWN;
      {
        InputEvent key;  // for the named buttons that list it
        key.kind = InputEvent::Kind::Key;
        key.id = KeyCode::JoystickButton0;
        key.down = down;
        out.push_back(key);
      }
      // The same count as for space, so either can let go without lifting the finger under the
      // other.
      centreSources_ = std::max(0, centreSources_ + (down ? 1 : -1));
      bool held = centreSources_ > 0;
      if (held != centreHeld_) {
        centreHeld_ = held;
        Finger(kCentreFinger, held ? TouchPhase::Began : TouchPhase::Ended, screenW_ * 0.5f, screenH_ * 0.5f, out);
      }
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Normalised coordinates, top-left origin.
      float x = ev.tfinger.x * screenW_, y = screenH_ - ev.tfinger.y * screenH_;
      int id = TouchSlot(ev.tfinger.fingerId, ev.type == SDL_FINGERDOWN);
      if (id < 0) break;
      TouchPhase phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                         : ev.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
      Finger(id, phase, x, y, out);
      // The number is freed only after the Ended event has used it; the next touch may then take
      // it.
      if (ev.type == SDL_FINGERUP)
        std::erase_if(touches_, [&](const RealTouch& t) { return t.sdl == ev.tfinger.fingerId; });
      break;
    }
    default: break;
  }
}

}  // namespace engine
