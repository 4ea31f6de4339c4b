#pragma once
// SegmentRecycler: the trigger at the start of a course segment. When the runner enters it, the
// other segment is moved ahead to follow this one, and its obstacles are asked to take new places.
#include <string>

#include "engine/core/script_component.h"
#include "engine/core/transform.h"

namespace game {

class SegmentRecycler : public engine::ScriptComponent {
  ENGINE_TYPE(SegmentRecycler, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<SegmentRecycler>& t);
  // Shared run state.
  static inline std::string currentSegmentName;   // the segment whose trigger was entered last
  static inline std::string recycledSegmentName;  // the segment moved ahead last

  engine::Ref<engine::Transform> otherSegment;

  void Awake() override;
  void OnTriggerEnter(engine::Collider* other) override;
};

}  // namespace game
