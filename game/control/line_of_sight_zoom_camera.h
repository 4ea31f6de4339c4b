#pragma once
// LineOfSightZoomCamera: slides a camera along its own forward axis by a requested zoom, and
// pulls it forward past whatever scenery hides the sight origin from where it wants to be.
// Forward moves are at once (unless easeForward); everything else is smoothed.
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/math/vector3.h"

namespace game {

class LineOfSightZoomCamera : public engine::ScriptComponent {
  ENGINE_TYPE(LineOfSightZoomCamera, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<LineOfSightZoomCamera>& t);

  // Settings
  engine::Ref<engine::Transform> sightOrigin;  // the point that must stay in sight, usually the character
  float zoom = 0;              // requested distance forward of the resting place; others write it
  float zoomLow = -5;          // farthest back
  float zoomHigh = 5;          // farthest forward
  float easeTime = 1.0f;       // seconds, smoothing of zoom changes
  bool easeForward = false;    // smooth forward moves too

  // Layers 2 and 8 never block the sight line.
  static constexpr int kSightMask = -261;

  // State
  engine::Ref<engine::Transform> rig;
  engine::Vector3 restLocalPosition{0, 0, 0};  // at zoom 0
  float appliedZoom = 0;
  float goalZoom = 0;
  float zoomSpeed = 0;  // smoothing velocity

  void Start() override;
  void LateUpdate() override;  // after the character and the pivot have moved this frame
};

}  // namespace game
