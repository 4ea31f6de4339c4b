#include "effects/overlay_effect.h"

#include "effects/effect_common.h"

using namespace engine;
using namespace game::effects;

namespace game {

void OverlayEffect::Describe(TypeInfo<OverlayEffect>& t) {
  t.field("blendPass", &OverlayEffect::blendPass);
  t.field("intensity", &OverlayEffect::intensity);
  t.field("overlayTexture", &OverlayEffect::overlayTexture);
  t.field("overlayShader", &OverlayEffect::overlayShader);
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
  Graphics::Blit(source, destination, overlayMaterial.get(), blendPass);
}

}  // namespace game
