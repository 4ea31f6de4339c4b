#include "effects/vignette_effect.h"

#include "effects/effect_common.h"

using namespace engine;
using namespace game::effects;

namespace game {

void VignetteEffect::Describe(TypeInfo<VignetteEffect>& t) {
  t.field("intensity", &VignetteEffect::intensity);
  t.field("aberration", &VignetteEffect::aberration);
  t.field("blur", &VignetteEffect::blur);
  t.field("blurSpread", &VignetteEffect::blurSpread);
  t.field("vignetteShader", &VignetteEffect::vignetteShader);
  t.field("separableBlurShader", &VignetteEffect::separableBlurShader);
  t.field("chromAberrationShader", &VignetteEffect::chromAberrationShader);
}
ENGINE_REGISTER_TYPE(VignetteEffect)

VignetteEffect::VignetteEffect() {
  Uses("vignetteShader", vignetteShader, vignetteMaterial);
  Uses("separableBlurShader", separableBlurShader, separableBlurMaterial);
  Uses("chromAberrationShader", chromAberrationShader, chromAberrationMaterial);
}

void VignetteEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!ReadyOrCopy(source, destination)) return;
  const int w = source->width(), h = source->height();
  const float aspect = AspectOf(*source);
  RenderTexture* full = Temp(w, h);
  RenderTexture* half = Temp(w / 2, h / 2);
  RenderTexture* qa = Temp(w / 4, h / 4);
  RenderTexture* qb = Temp(w / 4, h / 4);

  Graphics::Blit(source, half, chromAberrationMaterial.get(), 0);
  Graphics::Blit(half, qa);
  for (int i = 0; i < 2; ++i) {
    separableBlurMaterial->SetVector("_BlurOffsets", Vector4(0, blurSpread * oneOverBaseSize, 0, 0));
    Graphics::Blit(qa, qb, separableBlurMaterial.get());
    separableBlurMaterial->SetVector("_BlurOffsets", Vector4(blurSpread * oneOverBaseSize / aspect, 0, 0, 0));
    Graphics::Blit(qb, qa, separableBlurMaterial.get());
  }
  vignetteMaterial->SetFloat("_Intensity", intensity);
  vignetteMaterial->SetFloat("_Blur", blur);
  vignetteMaterial->SetTexture("_BlurredTex", qa);
  Graphics::Blit(source, full, vignetteMaterial.get());
  vignetteMaterial->SetTexture("_BlurredTex", static_cast<Texture*>(nullptr));

  chromAberrationMaterial->SetFloat("_Aberration", aberration);
  Graphics::Blit(full, destination, chromAberrationMaterial.get(), 1);

  RenderTexture::ReleaseTemporary(full);
  RenderTexture::ReleaseTemporary(half);
  RenderTexture::ReleaseTemporary(qa);
  RenderTexture::ReleaseTemporary(qb);
}

}  // namespace game
