/*
 * Reacts when a collider with the player tag enters the trigger: it notes the name of the
 * trigger's parent segment, places the other segment ahead, and raises a shared flag that asks for
 * obstacles to be placed again. Both names are static, so every trigger of this type reads and
 * writes the same pair.
 */
#include "run/segment_recycler.h"

#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "literals.h"
#include "run/course_obstacle.h"

namespace game {

using namespace engine;
namespace lit = game::literals;

void SegmentRecycler::Describe(TypeInfo<SegmentRecycler>& t) {
  t.summary("The trigger at the start of a course segment.");
  t.field("otherSegment", &SegmentRecycler::otherSegment).doc("the segment moved ahead of this one when the runner enters");
  t.global("currentSegmentName", &SegmentRecycler::currentSegmentName).doc("the segment whose trigger was entered last");
  t.global("recycledSegmentName", &SegmentRecycler::recycledSegmentName).doc("the segment moved ahead last");
}
ENGINE_REGISTER_TYPE(SegmentRecycler)

// In Awake, not Start: the obstacles place themselves in their Start and must find it empty.
void SegmentRecycler::Awake() { recycledSegmentName.clear(); }

void SegmentRecycler::OnTriggerEnter(Collider* other) {
  if (other->tag() != lit::playerTag) return;
  Transform* segment = transform()->parent();
  // A trigger without a parent records an empty name instead of failing.
  currentSegmentName = segment ? segment->gameObject()->name : std::string();
  print(lit::segmentLogText);
  Vector3 p = otherSegment->position();
  // Measured from this trigger, not from the other segment's old place: a trigger at z 216 puts
  // the other segment at z 324, with x and y unchanged.
  p.z = transform()->position().z + 108;
  otherSegment->setPosition(p);
  CourseObstacle::replaceObstaclesRequested = true;
  print(lit::segmentLogText + currentSegmentName);
  // The recycled segment is worked out from the entered one, as the opposite of the pair. A name
  // that matches neither leaves the previous value standing.
  if (currentSegmentName == lit::segmentAName) recycledSegmentName = lit::segmentBName;
  else if (currentSegmentName == lit::segmentBName) recycledSegmentName = lit::segmentAName;
  print(lit::recycledLogPrefix + recycledSegmentName);
}

}  // namespace game
