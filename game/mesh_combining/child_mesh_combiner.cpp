/*
 * Gathers the mesh filters of the object's hierarchy, sorts their submeshes into one list per
 * material, with transforms into this object's space, and switches the source renderers off. A
 * second pass hands each list to MeshCombiner and attaches the result to this object or to a new
 * child. If no drawable piece was found, the second pass creates nothing.
 */
#include "mesh_combining/child_mesh_combiner.h"

#include <utility>

#include "mesh_combining/mesh_combiner.h"
#include "mesh_combining/mesh_combining_literals.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_renderer.h"

namespace game {

using namespace engine;

void ChildMeshCombiner::Describe(TypeInfo<ChildMeshCombiner>& t) {
  t.summary("Merges, once at start, the visible meshes of this object and everything below it into one mesh per material, so a group of static objects costs one draw call per material.");
  t.field("generateTriangleStrips", &ChildMeshCombiner::generateTriangleStrips).doc("one stitched strip per material instead of a list");
}
ENGINE_REGISTER_TYPE(ChildMeshCombiner)

void ChildMeshCombiner::Start() {
  const std::vector<MeshFilter*> filters = gameObject()->GetComponentsInChildren<MeshFilter>();
  const Matrix4x4 toLocal = transform()->worldToLocalMatrix();

  // Pieces by material, in the order the materials are first met.
  std::vector<std::pair<std::shared_ptr<Material>, std::vector<MeshCombineInstance>>> byMaterial;
  // Materials are compared by pointer, so two separate materials that look alike make two groups.
  // The returned reference holds only until a new material grows the vector, so it is used at
  // once.
  auto listFor = [&byMaterial](const std::shared_ptr<Material>& m) -> std::vector<MeshCombineInstance>& {
    for (auto& [material, list] : byMaterial)
      if (material == m) return list;
    return byMaterial.emplace_back(m, std::vector<MeshCombineInstance>{}).second;
  };

  for (MeshFilter* filter : filters) {
    MeshRenderer* renderer = filter->GetComponent<MeshRenderer>();
    if (!renderer || !renderer->enabled() || !filter->mesh) continue;
    MeshCombineInstance piece;
    piece.mesh = filter->mesh;
    piece.transform = toLocal * filter->transform()->localToWorldMatrix();
    const std::vector<std::shared_ptr<Material>>& slots = renderer->sharedMaterials();
    for (size_t m = 0; m < slots.size(); ++m) {
      if (!slots[m]) continue;  // an empty slot draws nothing, so it brings nothing
      // Slots past the last submesh reuse it: with two submeshes and three materials, slots 0, 1
      // and 2 take submeshes 0, 1 and 1.
      piece.subMeshIndex = std::min(static_cast<int>(m), filter->mesh->subMeshCount() - 1);
      listFor(slots[m]).push_back(piece);
    }
    renderer->setEnabled(false);
  }

  for (auto& [material, list] : byMaterial) {
    if (byMaterial.size() == 1) {
      MeshFilter* own = GetComponent<MeshFilter>();
      if (!own) own = gameObject()->AddComponent<MeshFilter>();
      auto* renderer = static_cast<MeshRenderer*>(gameObject()->GetComponent(literals::meshRendererTypeName));
      if (!renderer) renderer = static_cast<MeshRenderer*>(gameObject()->AddComponent(literals::meshRendererTypeName));
      own->mesh = MeshCombiner::Combine(list, generateTriangleStrips);
      renderer->setMaterial(material);
      // This object's renderer may have been one of the sources, in which case the loop above
      // turned it off.
      renderer->setEnabled(true);
    } else {
      GameObject* child = GameObject::Create(literals::combinedObjectName);
      // The pieces are expressed in this object's space, so the child's local pose is reset after
      // parenting to make the two spaces coincide.
      child->transform()->setParent(transform());
      child->transform()->setLocalScale(Vector3::one());
      child->transform()->setLocalRotation(Quaternion::identity());
      child->transform()->setLocalPosition(Vector3::zero());
      MeshFilter* filter = child->AddComponent<MeshFilter>();
      auto* renderer = static_cast<MeshRenderer*>(child->AddComponent(literals::meshRendererTypeName));
      renderer->setMaterial(material);
      filter->mesh = MeshCombiner::Combine(list, generateTriangleStrips);
    }
  }
}

}  // namespace game
