#pragma once
// CourseObstacle: an obstacle on a course segment. It stands at a random sideways place, takes a
// new one when its segment is recycled, slides from side to side late in a run, hurts the runner
// unless a shield takes the hit, and is smashed harmlessly by the blast.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/script_component.h"

namespace game {

class CourseObstacle : public engine::ScriptComponent {
  ENGINE_TYPE(CourseObstacle, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<CourseObstacle>& t);
  // Shared run state.
  static inline bool obstaclesSliding = false;
  static inline bool replaceObstaclesRequested = false;

  std::shared_ptr<engine::AudioClip> hurtSound;
  std::shared_ptr<engine::AudioClip> smashSound;
  float placedX = 0;
  int slideDirection = 1;  // 1 toward minX, 2 toward the right edge
  float baseY = 0;
  bool isHit = false;
  float baseZ = 0;
  float minX = -45;

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnTriggerEnter(engine::Collider* other) override;

  void Replace();
  void Place();
  engine::Coroutine HitRoutine(engine::Collider* other);

  // The sideways step per frame at a run distance.
  static float SlideStep(int distance);

 private:
  static inline int answerFrame_ = -1;  // the frame whose updates answered the request
  void BurstAndHide();
  void Show();
};

}  // namespace game
