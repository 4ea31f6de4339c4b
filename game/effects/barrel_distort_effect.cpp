/*
 * Scales the two bend settings for the picture's shape and draws the source to the destination in
 * one pass through the distortion material.
 */
#include "effects/barrel_distort_effect.h"

#include "effects/effect_common.h"

using namespace engine;
using namespace game::effects;

namespace game {

void BarrelDistortEffect::Describe(TypeInfo<BarrelDistortEffect>& t) {
  t.summary("Bends the picture as a wide lens does, its rim drawn in toward the middle.");
  t.field("strengthX", &BarrelDistortEffect::strengthX).doc("bend across");
  t.field("strengthY", &BarrelDistortEffect::strengthY).doc("bend up and down");
  t.field("distortShader", &BarrelDistortEffect::distortShader).doc("shader of the distortion pass");
}
ENGINE_REGISTER_TYPE(BarrelDistortEffect)

BarrelDistortEffect::BarrelDistortEffect() {
  Uses("distortShader", distortShader, distortMaterial);
}

void BarrelDistortEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!ReadyOrCopy(source, destination)) return;
  // Only the horizontal bend follows the aspect. With both strengths at 0.05 and an aspect of 2, x
  // is 0.015625 and y is 0.0078125.
  const float x = strengthX * AspectOf(*source) * 0.15625f, y = strengthY * 0.15625f;
  distortMaterial->SetVector("_Strength", Vector4(x, y, x, y));
  Graphics::Blit(source, destination, distortMaterial.get());
}

}  // namespace game
