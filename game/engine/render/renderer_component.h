#pragma once
// Renderer: what every component that draws an object shares (mesh renderers, particle
// systems): whether it draws, its materials and its world bounds.
//
// The materials are shared: the assets a scene names, or what a script gave it. `material()`
// gives the object a copy of its own the first time it is asked, so a script may change it
// without changing every other object drawn with the asset; `sharedMaterial()` is the material as
// it is, shared or not.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/bounds.h"
#include "engine/render/material.h"

namespace engine {

class Renderer : public Behaviour {
  ENGINE_TYPE(Renderer, Behaviour)
 public:
  static void Describe(TypeInfo<Renderer>& t) {
    t.summary("What mesh renderers and particle systems share: whether they draw, their materials and bounds.");
  }

  Material* sharedMaterial() const {
    return sharedMaterials_.empty() ? nullptr : sharedMaterials_[0].get();
  }
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return sharedMaterials_; }
  // Sets the first material (adding it when there is none); the object draws with it as given.
  void setSharedMaterial(std::shared_ptr<Material> m);
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> m);

  // The object's own copy of its first material, made on the first call (null without one).
  Material* material();
  void setMaterial(std::shared_ptr<Material> m) { setSharedMaterial(std::move(m)); }
  // Every material as the object's own copy, made where it has none yet.
  std::vector<Material*> materials();
  void setMaterials(std::vector<std::shared_ptr<Material>> m) { setSharedMaterials(std::move(m)); }

  // The world box around what is drawn.
  virtual Bounds bounds() = 0;

 protected:
  std::vector<std::shared_ptr<Material>> sharedMaterials_;

 private:
  Material* Own(size_t slot);
  std::vector<std::weak_ptr<const Material>> own_;  // per slot, the copy this object made
};

}  // namespace engine
