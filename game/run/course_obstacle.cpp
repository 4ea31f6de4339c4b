#include "run/course_obstacle.h"

namespace game {

void CourseObstacle::Describe(engine::TypeInfo<CourseObstacle>& t) {
  t.global("obstaclesSliding", &CourseObstacle::obstaclesSliding);
  t.global("replaceObstaclesRequested", &CourseObstacle::replaceObstaclesRequested);
}
ENGINE_REGISTER_TYPE(CourseObstacle)

}  // namespace game
