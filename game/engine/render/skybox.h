#pragma once
// Skybox: on a camera that clears to the sky, the material that draws the sky in place of the
// gradient of RenderSettings. The material's pass 0 is drawn over the whole view at the far
// plane; it gets the view's uInverseViewProjection to find each pixel's direction.
#include <memory>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace engine {

class Skybox : public Behaviour {
  ENGINE_TYPE(Skybox, Behaviour)
 public:
  static void Describe(TypeInfo<Skybox>& t);
  std::shared_ptr<Material> material;  // null: the gradient
};

}  // namespace engine
