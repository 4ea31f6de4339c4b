#pragma once
// TouchJoystick: an on-screen stick (or touch pad) on an object with a ScreenImage. Touches that
// hit it become a two-axis value in -1..1 and a count of quick taps; the stick controllers read
// both every frame. A finger belongs to at most one joystick: taking hold of it tells the others,
// and the one that held it lets go.
#include <vector>

#include "engine/core/script_component.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/render/screen_image.h"

namespace game {

// Where the picture's lower-left corner may go in stick mode, in screen pixels.
struct JoystickBounds {
  engine::Vector2 min{0, 0};
  engine::Vector2 max{0, 0};
};

class TouchJoystick : public engine::ScriptComponent {
  ENGINE_TYPE(TouchJoystick, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<TouchJoystick>& t);

  // Settings
  bool padMode = false;                  // a touch pad over the picture's rectangle instead of a stick
  engine::Rect padArea{0, 0, 0, 0};      // pad rectangle, pixels; taken from the picture at start
  engine::Vector2 deadBand{0, 0};        // per axis: smaller magnitudes read as 0
  bool rescaleOutsideDeadBand = false;   // per axis: 0 at the dead band's edge to 1 at full travel

  // Outputs
  engine::Vector2 value{0, 0};  // deflection, -1..1 per axis
  int taps = 0;                 // holds taken within the current tap window

  // State
  engine::Ref<engine::ScreenImage> picture;
  JoystickBounds travel;
  int ownerFinger = -1;      // finger id holding the joystick, -1 for none
  float tapWindowLeft = 0;   // seconds
  engine::Vector2 padOrigin{0, 0};
  engine::Rect restRect{0, 0, 0, 0};  // the picture at rest, absolute pixels
  engine::Vector2 halfSize{0, 0};
  engine::Vector2 restCenter{0, 0};

  static inline std::vector<engine::Ref<TouchJoystick>> allJoysticks;
  static inline bool joysticksListed = false;
  static inline float tapWindow = 0.3f;  // seconds

  void Start() override;
  void Update() override;

  void Hide();
  void Release();
  bool IsHeld() const { return ownerFinger != -1; }
  void OnFingerClaimed(int finger);

 private:
  bool Hits(const engine::Vector2& position) const;
  void TakeHold(int finger, const engine::Vector2& position);
  void Follow(const engine::Vector2& position);
  void ApplyDeadBand();
};

}  // namespace game
