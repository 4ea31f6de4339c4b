#pragma once
// Time: the frame clock of the current engine. Headless runs use a fixed frame time; a window
// measures it.
#include <cstdint>

#include "engine/core/engine_context.h"

namespace engine {

class Time {
 public:
  static float deltaTime() {
    const FrameClock& c = clock();
    return c.inFixedStep ? c.fixedDeltaTime : c.deltaTime;
  }
  static float time() { return static_cast<float>(clock().time); }
  static double timeAsDouble() { return clock().time; }
  static int frameCount() { return clock().frameCount; }
  static float timeSinceLevelLoad() { return static_cast<float>(clock().time - clock().levelLoadTime); }
  static float fixedDeltaTime() { return clock().fixedDeltaTime; }
  static float fixedTime() { return static_cast<float>(clock().fixedTime); }
  static float realtimeSinceStartup() { return static_cast<float>(clock().time); }
  static uint64_t fixedStepCount() { return clock().fixedStepCount; }

 private:
  // With no engine current, the clock of one that has not run yet.
  static const FrameClock& clock() {
    static constexpr FrameClock idle{};
    const EngineContext* c = EngineContext::current();
    return c ? c->clock : idle;
  }
};

}  // namespace engine
