#pragma once
// Device: facts about the device the current engine runs on.
#include "engine/core/engine_context.h"

namespace engine {

class Device {
 public:
  // The device family's generation number; 10 unless the runner is told otherwise.
  static int generation() { return EngineContext::Peek<Facts>().generation; }
  static void setGeneration(int g) { EngineContext::Current<Facts>().generation = g; }

 private:
  struct Facts {
    int generation = 10;
  };
};

}  // namespace engine
