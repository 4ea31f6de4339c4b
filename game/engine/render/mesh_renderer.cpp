#include "engine/render/mesh_renderer.h"

#include "engine/core/script_component.h"

namespace engine {

ENGINE_REGISTER_TYPE(MeshFilter)
ENGINE_REGISTER_TYPE(MeshRenderer)

void MeshFilter::Describe(TypeInfo<MeshFilter>& t) { t.field("mesh", &MeshFilter::mesh); }
void MeshRenderer::Describe(TypeInfo<MeshRenderer>& t) { t.field("materials", &MeshRenderer::materials); }

void MeshRenderer::setMaterial(std::shared_ptr<Material> m) {
  if (materials.empty()) materials.push_back(std::move(m));
  else materials[0] = std::move(m);
}

void MeshRenderer::OnComponentEnable() {
  slot_ = all_.size();
  all_.push_back(this);
}

void MeshRenderer::OnComponentDisable() {
  // Swap-remove: the renderer sorts what it draws, so the list's order does not matter.
  if (slot_ < all_.size() && all_[slot_] == this) {
    all_[slot_] = all_.back();
    all_[slot_]->slot_ = slot_;
    all_.pop_back();
    ++removals_;
  }
  visible_ = false;
}

const std::vector<ScriptComponent*>& MeshRenderer::Scripts() {
  const auto& comps = gameObject()->components();
  if (comps.size() != seenComponents_) {
    seenComponents_ = comps.size();
    scripts_.clear();
    filter_ = nullptr;
    for (Component* c : comps) {
      if (auto* s = dynamic_cast<ScriptComponent*>(c)) scripts_.push_back(s);
      if (!filter_) filter_ = dynamic_cast<MeshFilter*>(c);
    }
  }
  return scripts_;
}

}  // namespace engine
