#pragma once
// The system side of the tools' overlay: the window it draws into and the events it hears. The
// platform's window gives it, with the overlay's window-system and drawing backends, so the
// tools know nothing of the window system.
namespace engine {

// One of the window's events as the tools see it.
struct OverlayEvent {
  enum class Kind {
    Other,
    KeyDown,
    KeyUp,
    Text,           // typed text
    PointerMove,    // the mouse moved; x, y say where
    PointerButton,  // a mouse button went down or up; x, y say where
    PointerOther,   // the wheel, or a finger
    PointerLeft,    // the pointer left the window
  };
  Kind kind = Kind::Other;
  int toolKey = 0;  // KeyDown, KeyUp: 1 to 3 for the tools' keys F1 to F3, else 0
  bool repeat = false;  // KeyDown: held down, not a new press
  float x = 0, y = 0;   // window pixels
  const void* native = nullptr;  // the system's own event, for FeedOverlay
};

class OverlayHost {
 public:
  // Sets up the backends for the current Dear ImGui context in the window's GL context; false
  // when the overlay cannot draw there.
  virtual bool StartOverlay() = 0;
  // `contextLive`: the GL context still stands, so the drawing backend has GL objects to free.
  virtual void StopOverlay(bool contextLive) = 0;
  virtual void NewOverlayFrame() = 0;
  // Draws the overlay's finished frame over what is bound.
  virtual void DrawOverlay() = 0;
  // Hands an event of this window to the overlay.
  virtual void FeedOverlay(const OverlayEvent& event) = 0;

 protected:
  ~OverlayHost() = default;
};

}  // namespace engine
