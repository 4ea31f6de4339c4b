#pragma once
// What a frame showed and played, as the trace reports it: the GUI's repaint-pass controls in
// drawing order and the sounds started. Subsystems append; the runner takes it once per frame.
// Each engine keeps its own.
#include <string>
#include <vector>

#include "engine/core/engine_context.h"
#include "engine/math/rect.h"

namespace engine {

struct GuiRecord {
  std::string kind;   // "Box", "Label", "Button", "RepeatButton", "DrawTexture", ...
  std::string text;   // the text, or the texture's name for a texture
  Rect rect;          // as given to the control
  Rect screen;        // absolute, after groups
  bool clipped = false;  // nothing of it shows
};

struct SoundRecord {
  std::string object;
  std::string clip;
  bool oneShot = false;
};

class FrameRecord {
 public:
  static std::vector<GuiRecord>& gui() { return EngineContext::Current<Records>().gui; }
  static std::vector<SoundRecord>& sounds() { return EngineContext::Current<Records>().sounds; }
  static void Clear() {
    if (!EngineContext::current()) return;  // nothing was recorded
    Records& r = EngineContext::Current<Records>();
    r.gui.clear();
    r.sounds.clear();
  }

 private:
  struct Records {
    std::vector<GuiRecord> gui;
    std::vector<SoundRecord> sounds;
  };
};

}  // namespace engine
