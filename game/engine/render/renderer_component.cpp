/*
 * Keeps a renderer's material slots, and replaces a slot's shared material with a private copy the
 * first time the private one is asked for, so sharedMaterials_ holds what to draw with either way.
 */
#include "engine/render/renderer_component.h"

namespace engine {

ENGINE_REGISTER_TYPE(Renderer)

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
  if (sharedMaterials_.empty())
    sharedMaterials_.push_back(std::move(m));
  else
    sharedMaterials_[0] = std::move(m);
}

void Renderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
  sharedMaterials_ = std::move(m);
}

Material* Renderer::Own(size_t slot) {
  std::shared_ptr<Material>& m = sharedMaterials_[slot];
  if (!m) return nullptr;
  if (own_.size() <= slot) own_.resize(slot + 1);
  // An expired or empty weak pointer locks to null, which cannot equal m here, so a slot given
  // another material after its copy was made is copied again.
  if (own_[slot].lock() != m) {
    // Not yet this object's: the copy takes the asset's place in this renderer only.
    std::shared_ptr<Material> copy = Material::Copy(*m);
    copy->name = m->name + " (Instance)";
    m = std::move(copy);
    own_[slot] = m;
  }
  return m.get();
}

Material* Renderer::material() { return sharedMaterials_.empty() ? nullptr : Own(0); }

std::vector<Material*> Renderer::materials() {
  std::vector<Material*> out;
  out.reserve(sharedMaterials_.size());
  for (size_t i = 0; i < sharedMaterials_.size(); ++i) out.push_back(Own(i));
  return out;
}

}  // namespace engine
