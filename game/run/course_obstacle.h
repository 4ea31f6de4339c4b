#pragma once
// CourseObstacle: an obstacle on a course segment.
#include "engine/core/script_component.h"

namespace game {

class CourseObstacle : public engine::ScriptComponent {
  ENGINE_TYPE(CourseObstacle, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<CourseObstacle>& t);
  // Shared run state.
  static inline bool obstaclesSliding = false;
  static inline bool replaceObstaclesRequested = false;
};

}  // namespace game
