#pragma once
// A live source of input events (the platform's window, the autopilot). The runner polls every
// source once per frame, records what they give and queues it for the frame's input step.
#include <vector>

#include "engine/input/input_event.h"

namespace engine {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that arrived since the last poll, in order.
  virtual void Poll(std::vector<InputEvent>& out) = 0;
};

}  // namespace engine
