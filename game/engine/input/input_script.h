#pragma once
// Scripted input: JSON lines, each an event at a frame, applied before that frame's updates.
//   {"frame": 30, "touch": 0, "phase": "began", "pos": [512, 384]}
//   {"frame": 45, "pointer": "down", "gui": [312, 359]}
//   {"frame": 50, "key": 304, "down": true}
//   {"frame": 60, "axis": "Horizontal", "value": 1.0}
//   {"frame": 65, "focus": false}
//   {"frame": 70, "set": {"RunController.health": 0}}
//   {"frame": 900, "quit": true}
// The recorder writes the same format, with a "dt" line wherever the frame time changes, so a
// recording replays exactly.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/value.h"
#include "engine/input/input_event.h"

namespace engine {

struct ScriptEvent {
  enum class Kind { Input, Set, Quit, FrameTime };
  int frame = 0;
  Kind kind = Kind::Input;
  InputEvent input;
  std::string path;  // Set
  Value value;       // Set
  std::string where; // Set: "file:line", for a value that turns out to name nothing
  float dt = 0;      // FrameTime
};

class InputScript {
 public:
  // Throws JsonFileError naming the file, the line and what is wrong. Events come back ordered
  // by frame, keeping file order within a frame.
  static std::vector<ScriptEvent> ReadFile(const std::string& path);
  static std::vector<ScriptEvent> ParseLine(const std::string& line, int lineNumber, const std::string& path);
  static std::string Format(const ScriptEvent& e);  // one JSON line, without the newline
};

}  // namespace engine
