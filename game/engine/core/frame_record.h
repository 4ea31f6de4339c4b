#pragma once
// What a frame showed and played, as the trace reports it: the GUI's repaint-pass controls in
// drawing order and the sounds started. Subsystems append; the runner takes it once per frame.
#include <string>
#include <vector>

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
  static std::vector<GuiRecord>& gui() { return gui_; }
  static std::vector<SoundRecord>& sounds() { return sounds_; }
  static void Clear() {
    gui_.clear();
    sounds_.clear();
  }

 private:
  static inline std::vector<GuiRecord> gui_;
  static inline std::vector<SoundRecord> sounds_;
};

}  // namespace engine
