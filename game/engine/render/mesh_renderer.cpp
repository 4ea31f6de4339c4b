/*
 * Tracks the enabled mesh renderers and finds the world box of each one's mesh. Enabling appends
 * the renderer to the current engine's list, and disabling takes it out in constant time through
 * the slot it remembers. The object's filter and scripts are cached by Scripts(), which looks
 * again when the components version differs; bounds() calls it before it reads the filter.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/script_component.h"
#include "engine/core/transform.h"

namespace engine {

ENGINE_REGISTER_TYPE(MeshFilter)
ENGINE_REGISTER_TYPE(MeshRenderer)

void MeshFilter::Describe(TypeInfo<MeshFilter>& t) {
  t.summary("MeshFilter holds the mesh of an object; MeshRenderer draws it with one material per sub-mesh.");
  t.field("mesh", &MeshFilter::mesh).doc("the shape the MeshRenderer draws; `mesh/NAME` from a recipe or a model file");
}
void MeshRenderer::Describe(TypeInfo<MeshRenderer>& t) {
  t.summary("MeshFilter holds the mesh of an object; MeshRenderer draws it with one material per sub-mesh.");
  t.field("materials", static_cast<std::vector<std::shared_ptr<Material>> MeshRenderer::*>(
                           &MeshRenderer::sharedMaterials_))
      .doc("one per sub-mesh of the MeshFilter's mesh, in order; `material/NAME`");
}

Bounds MeshRenderer::bounds() {
  Scripts();  // finds the filter
  Transform* t = transform();
  if (!filter_ || !filter_->mesh) return Bounds(t->position(), Vector3::zero());
  const Bounds& local = filter_->mesh->bounds();
  const Matrix4x4& m = t->localToWorldMatrix();
  // Grown from corner 0, not from an empty box, so the world origin is not swept in. All eight
  // corners are needed since a rotation can make any of them outermost; i = 5 takes max x, min y,
  // max z.
  Bounds world(m.MultiplyPoint3x4(local.min()), Vector3::zero());
  for (int i = 1; i < 8; ++i) {
    Vector3 corner((i & 1) ? local.max().x : local.min().x, (i & 2) ? local.max().y : local.min().y,
                   (i & 4) ? local.max().z : local.min().z);
    world.Encapsulate(m.MultiplyPoint3x4(corner));
  }
  return world;
}

void MeshRenderer::OnComponentEnable() {
  auto& all = list().items;
  slot_ = all.size();
  all.push_back(this);
}

void MeshRenderer::OnComponentDisable() {
  // Swap-remove: the renderer sorts what it draws, so the list's order does not matter.
  auto& l = list();
  auto& all = l.items;
  if (slot_ < all.size() && all[slot_] == this) {
    all[slot_] = all.back();
    // The renderer moved into the gap must learn its new slot, or its own removal would miss it.
    all[slot_]->slot_ = slot_;
    all.pop_back();
    ++l.removals;
  }
  visible_ = false;
}

const std::vector<ScriptComponent*>& MeshRenderer::Scripts() {
  const auto& comps = gameObject()->components();
  if (gameObject()->componentsVersion() != seenComponents_) {
    seenComponents_ = gameObject()->componentsVersion();
    scripts_.clear();
    filter_ = nullptr;
    for (Component* c : comps) {
      if (auto* s = dynamic_cast<ScriptComponent*>(c)) scripts_.push_back(s);
      // The first MeshFilter in component order wins.
      if (!filter_) filter_ = dynamic_cast<MeshFilter*>(c);
    }
  }
  return scripts_;
}

}  // namespace engine
