#pragma once
// Merges, once at start, the visible meshes of this object and everything below it into one
// mesh per material, so a group of static objects costs one draw call per material. With one
// material the result goes on this object; with several, each gets a child at this object's
// origin. The sources stay in place with their renderers off.
#include "engine/core/script_component.h"

namespace game {

class ChildMeshCombiner : public engine::ScriptComponent {
  ENGINE_TYPE(ChildMeshCombiner, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ChildMeshCombiner>& t);
  bool generateTriangleStrips = true;  // one stitched strip per material instead of a list

  void Start() override;
};

}  // namespace game
