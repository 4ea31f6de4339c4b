/*
 * Lays a texture over the picture in a single blit whose pass number is the blend mode.
 * ReadyOrCopy also gets the texture check, so a frame without a texture ends there.
 */
#include "effects/overlay_effect.h"

#include "effects/effect_common.h"

using namespace engine;
using namespace game::effects;

namespace game {

void OverlayEffect::Describe(TypeInfo<OverlayEffect>& t) {
  t.summary("Blends a texture over the picture (overlay, multiply, screen, add or alpha).");
  t.field("blendPass", &OverlayEffect::blendPass).doc("pass: 0 overlay, 1 multiply, 2 screen, 3 add, 4 alpha");
  t.field("intensity", &OverlayEffect::intensity).doc("0 leaves the picture as it is");
  t.field("overlayTexture", &OverlayEffect::overlayTexture).doc("the texture laid over");
  t.field("overlayShader", &OverlayEffect::overlayShader).doc("shader of the blend pass");
}
ENGINE_REGISTER_TYPE(OverlayEffect)

OverlayEffect::OverlayEffect() {
  Uses("overlayShader", overlayShader, overlayMaterial);
}

void OverlayEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  // Without a texture there is nothing to lay over.
  if (!ReadyOrCopy(source, destination, overlayTexture != nullptr)) return;
  overlayMaterial->SetFloat("_Intensity", intensity);
  overlayMaterial->SetTexture("_Overlay", overlayTexture);
  // blendPass goes to the blit unchanged as the pass index, so its numbers have to follow the
  // order of the passes in overlayShader; the default 3 runs the fourth pass, add.
  Graphics::Blit(source, destination, overlayMaterial.get(), blendPass);
}

}  // namespace game
