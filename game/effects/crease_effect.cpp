/*
 * Compares each pixel's depth with a blurred copy of the depth around it and darkens the picture
 * accordingly. OnRenderImage reads the depth into a full-size target, shrinks and blurs it in two
 * half-size ones, then hands the sharp and the blurred version to the apply material. The depth
 * values must be sent before the first blit, and the targets may be released only after the last.
 */
#include "effects/crease_effect.h"

#include "effects/effect_common.h"

using namespace engine;
using namespace game::effects;

namespace game {

void CreaseEffect::Describe(TypeInfo<CreaseEffect>& t) {
  t.summary("Darkens creases, the places that lie deeper than their surroundings, from the depth texture: a cheap shading of corners and of what lies just behind an edge.");
  t.field("intensity", &CreaseEffect::intensity).doc("darkening per unit of relative depth step");
  t.field("softness", &CreaseEffect::softness).doc("blur iterations of the surrounding depth");
  t.field("spread", &CreaseEffect::spread).doc("blur spread, in steps of 1/512 of the picture");
  t.field("blurShader", &CreaseEffect::blurShader).doc("shader of the depth blur passes");
  t.field("depthFetchShader", &CreaseEffect::depthFetchShader).doc("shader that reads the depth into colour");
  t.field("creaseApplyShader", &CreaseEffect::creaseApplyShader).doc("shader that darkens the creases");
}
ENGINE_REGISTER_TYPE(CreaseEffect)

CreaseEffect::CreaseEffect() {
  Uses("blurShader", blurShader, blurMaterial);
  Uses("depthFetchShader", depthFetchShader, depthFetchMaterial);
  Uses("creaseApplyShader", creaseApplyShader, creaseApplyMaterial);
}

// The depth texture is the effect's only input besides the picture, so it is declared as a need
// for the readiness check.
ScreenEffectBase::DeviceNeeds CreaseEffect::Needs() const { return {.depth = true}; }

void CreaseEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!ReadyOrCopy(source, destination)) return;
  const int w = source->width(), h = source->height();
  const float aspect = AspectOf(*source);
  // Depth as a fraction of the far plane needs more than 8 bits: near things would all be 0.
  const RenderTextureFormat fmt = supportsHdrTargets ? RenderTextureFormat::ARGBHalf : RenderTextureFormat::ARGB32;
  RenderTexture* full = Temp(w, h, fmt);
  RenderTexture* lowA = Temp(w / 2, h / 2, fmt);
  RenderTexture* lowB = Temp(w / 2, h / 2, fmt);
  // Goes to the fetch material alone; the later passes work on the depth it has already written
  // out.
  SendDepthParams(*depthFetchMaterial);
  Graphics::Blit(source, full, depthFetchMaterial.get());
  // Half size makes the blur cheaper and widens it. The full-size copy stays untouched as the
  // sharp side of the comparison.
  Graphics::Blit(full, lowA);
  // Each round goes up and down into lowB and across back into lowA, so the result is in lowA for
  // any softness. At 0 or less the surroundings are just the shrunken depth. The spread is the
  // same in every round, so more rounds soften further without longer steps.
  for (int i = 0; i < softness; ++i) {
    blurMaterial->SetVector("_BlurOffsets", Vector4(0, spread * oneOverBaseSize, 0, 0));
    Graphics::Blit(lowA, lowB, blurMaterial.get());
    blurMaterial->SetVector("_BlurOffsets", Vector4(spread * oneOverBaseSize / aspect, 0, 0, 0));
    Graphics::Blit(lowB, lowA, blurMaterial.get());
  }
  creaseApplyMaterial->SetTexture("_DepthTex", full);
  creaseApplyMaterial->SetTexture("_BlurredTex", lowA);
  creaseApplyMaterial->SetFloat("_Strength", intensity);
  Graphics::Blit(source, destination, creaseApplyMaterial.get());
  // Both slots are cleared before the release, so the material does not keep pointing at targets
  // that may be handed out again.
  creaseApplyMaterial->SetTexture("_DepthTex", static_cast<Texture*>(nullptr));
  creaseApplyMaterial->SetTexture("_BlurredTex", static_cast<Texture*>(nullptr));
  RenderTexture::ReleaseTemporary(full);
  RenderTexture::ReleaseTemporary(lowA);
  RenderTexture::ReleaseTemporary(lowB);
}

}  // namespace game
