#pragma once
// Desktop bindings: turns window events into the engine's input events (docs/controls.md).
// The mouse is finger 0 and the GUI pointer, the right button a second finger, the arrow keys,
// WASD or a gamepad's left stick tilt the device, space or the gamepad's A holds a third finger
// at the screen centre, and real touches stay touches.
#include <cstdint>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/input/input_event.h"

namespace engine {

class DesktopInput {
 public:
  static constexpr float kTilt = 0.5f;  // acceleration x or y of a full tilt

  // The screen in pixels, and drawable pixels per window unit, to convert SDL positions.
  void SetScreen(int width, int height, float pixelScale = 1) {
    screenW_ = width;
    screenH_ = height;
    scale_ = pixelScale;
  }
  void Translate(const SDL_Event& e, std::vector<InputEvent>& out);
  bool fullscreenToggled() { bool t = toggle_; toggle_ = false; return t; }

  // The engine's key code for an SDL key, or 0 for keys the engine does not name.
  static int KeyCodeOf(SDL_Keycode k);

 private:
  void EmitTilt(std::vector<InputEvent>& out);
  void Finger(int id, TouchPhase phase, float x, float y, std::vector<InputEvent>& out);
  int TouchSlot(SDL_FingerID id, bool claim);

  enum Dir { Left, Right, Up, Down };
  bool keyTilt_[4] = {};
  float stickX_ = 0, stickY_ = 0;
  float lastX_ = 0, lastY_ = 0;
  bool mouseDown_[2] = {};  // left, right
  bool centreHeld_ = false;
  int centreSources_ = 0;   // space and the A button can both hold it
  bool toggle_ = false;
  struct RealTouch {
    SDL_FingerID sdl;
    int id;
  };
  std::vector<RealTouch> touches_;
  int screenW_ = 0;
  int screenH_ = 0;
  float scale_ = 1;
};

}  // namespace engine
