#pragma once
// Time: the frame clock. Headless runs use a fixed frame time; a window measures it.
#include <cstdint>

namespace engine {

class Time {
 public:
  static float deltaTime() { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  static float time() { return static_cast<float>(time_); }
  static double timeAsDouble() { return time_; }
  static int frameCount() { return frameCount_; }
  static float timeSinceLevelLoad() { return static_cast<float>(time_ - levelLoadTime_); }
  static float fixedDeltaTime() { return fixedDeltaTime_; }
  static float fixedTime() { return static_cast<float>(fixedTime_); }
  static float realtimeSinceStartup() { return static_cast<float>(time_); }

  static void Reset();  // a new run of the engine: time 0, frame 0
  static uint64_t fixedStepCount() { return fixedStepCount_; }

 private:
  friend class Engine;
  static inline float deltaTime_ = 1.0f / 60.0f;
  static inline float fixedDeltaTime_ = 0.02f;
  static inline double time_ = 0;
  static inline double fixedTime_ = 0;
  static inline double levelLoadTime_ = 0;
  static inline int frameCount_ = 0;
  static inline bool inFixedStep_ = false;
  static inline uint64_t fixedStepCount_ = 0;

};

}  // namespace engine
