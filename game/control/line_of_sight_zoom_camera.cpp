/*
 * Places a camera along its forward axis at a distance from its resting place, giving way to
 * scenery that blocks the view. Each LateUpdate limits the requested zoom, tests the line of sight
 * to the place it leads to, chooses a goal and moves the applied zoom toward it. The position is
 * rebuilt from the resting place recorded in Start, so frames do not add up errors.
 */
#include "control/line_of_sight_zoom_camera.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"

namespace game {

using namespace engine;

void LineOfSightZoomCamera::Describe(TypeInfo<LineOfSightZoomCamera>& t) {
  t.summary("Slides a camera along its own forward axis by a requested zoom, and pulls it forward past whatever scenery hides the sight origin from where it wants to be.");
  t.field("sightOrigin", &LineOfSightZoomCamera::sightOrigin).doc("the point that must stay in sight, usually the character");
  t.field("zoom", &LineOfSightZoomCamera::zoom).doc("requested distance forward of the resting place; others write it");
  t.field("zoomLow", &LineOfSightZoomCamera::zoomLow).doc("farthest back");
  t.field("zoomHigh", &LineOfSightZoomCamera::zoomHigh).doc("farthest forward");
  t.field("easeTime", &LineOfSightZoomCamera::easeTime).doc("seconds, smoothing of zoom changes");
  t.field("easeForward", &LineOfSightZoomCamera::easeForward).doc("smooth forward moves too");
  t.state("rig", &LineOfSightZoomCamera::rig).doc("the transform the zoom slides along its forward axis; none: this object's");
  t.state("restLocalPosition", &LineOfSightZoomCamera::restLocalPosition).doc("at zoom 0");
  t.state("appliedZoom", &LineOfSightZoomCamera::appliedZoom).doc("the zoom in use now, after the sight line pulled it in");
  t.state("goalZoom", &LineOfSightZoomCamera::goalZoom).doc("the zoom asked for");
  t.state("zoomSpeed", &LineOfSightZoomCamera::zoomSpeed).doc("smoothing velocity");
}
ENGINE_REGISTER_TYPE(LineOfSightZoomCamera)

void LineOfSightZoomCamera::Start() {
  rig = transform();
  restLocalPosition = rig->localPosition();
  appliedZoom = zoom;
}

// The rig must have a parent, since its resting place is kept in the parent's space.
void LineOfSightZoomCamera::LateUpdate() {
  const Transform* parent = rig->parent();
  // The limited value is written back, so a component that keeps adding to zoom cannot build up an
  // excess that must be undone before the camera responds.
  zoom = Mathf::Clamp(zoom, zoomLow, zoomHigh);
  // forward() is a world direction, so it is brought into the parent's space before being added to
  // the local resting place.
  const Vector3 wanted = parent->TransformPoint(restLocalPosition + parent->InverseTransformDirection(rig->forward() * zoom));
  RaycastHit hit;
  if (Physics::Linecast(sightOrigin->position(), wanted, &hit, kSightMask)) {
    // The goal lies one unit beyond the hit along the camera's forward direction, so the camera
    // ends up past the surface rather than on it. With the sight line along that axis and a hit 3
    // units ahead of the resting place, the goal is 4.
    const Vector3 past = hit.point + rig->TransformDirection(Vector3::forward());
    goalZoom = (past - parent->TransformPoint(restLocalPosition)).magnitude();
  } else {
    goalZoom = zoom;
  }
  goalZoom = Mathf::Clamp(goalZoom, zoomLow, zoomHigh);
  // Without easeForward, a move forward happens at once, so scenery does not hide the character
  // while the camera eases. Moves back are still smoothed.
  if (!easeForward && goalZoom - appliedZoom > 0) {
    appliedZoom = goalZoom;
  } else {
    appliedZoom = Mathf::SmoothDamp(appliedZoom, goalZoom, zoomSpeed, easeTime, Time::deltaTime());
  }
  rig->setLocalPosition(restLocalPosition + parent->InverseTransformDirection(rig->forward() * appliedZoom));
}

}  // namespace game
