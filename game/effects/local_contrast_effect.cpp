/*
 * Blurs a quarter-size copy of the picture down and then across, and hands it to a second shader
 * together with the full-size source. The two materials share nothing but that blurred target,
 * which therefore has to stay alive until the composite is drawn.
 */
#include "effects/local_contrast_effect.h"

#include "effects/effect_common.h"

using namespace engine;
using namespace game::effects;

namespace game {

void LocalContrastEffect::Describe(TypeInfo<LocalContrastEffect>& t) {
  t.summary("An unsharp mask.");
  t.field("intensity", &LocalContrastEffect::intensity).doc("how far pixels are pushed from their surroundings");
  t.field("threshold", &LocalContrastEffect::threshold).doc("differences below this (0..1) are left alone").range(0, 1);
  t.field("blurSpread", &LocalContrastEffect::blurSpread).doc("size of the surroundings, in quarter-size texels");
  t.field("blurShader", &LocalContrastEffect::blurShader).doc("shader of the blur passes");
  t.field("compositeShader", &LocalContrastEffect::compositeShader).doc("shader that sharpens against the blur");
}
ENGINE_REGISTER_TYPE(LocalContrastEffect)

LocalContrastEffect::LocalContrastEffect() {
  Uses("blurShader", blurShader, blurMaterial);
  Uses("compositeShader", compositeShader, compositeMaterial);
}

void LocalContrastEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!ReadyOrCopy(source, destination)) return;
  const int w = source->width(), h = source->height();
  RenderTexture* half = Temp(w / 2, h / 2);
  RenderTexture* quarter = Temp(w / 4, h / 4);
  RenderTexture* quarter2 = Temp(w / 4, h / 4);
  Graphics::Blit(source, half);
  // Shrinking in two halvings lets more source pixels count than one jump would, as a bilinear
  // read takes in at most four texels.
  Graphics::Blit(half, quarter);
  // Dividing by the target's own size turns texels into texture coordinates: at 1920 x 1080 a
  // spread of 1 becomes 1 / 270 down and 1 / 480 across.
  blurMaterial->SetVector("_BlurOffsets", Vector4(0, blurSpread / static_cast<float>(quarter->height()), 0, 0));
  Graphics::Blit(quarter, quarter2, blurMaterial.get());
  blurMaterial->SetVector("_BlurOffsets", Vector4(blurSpread / static_cast<float>(quarter->width()), 0, 0, 0));
  // The second blur writes back into quarter, so that target holds the finished blur and quarter2
  // only the step between.
  Graphics::Blit(quarter2, quarter, blurMaterial.get());
  compositeMaterial->SetTexture("_BlurredTex", quarter);
  compositeMaterial->SetFloat("_Strength", intensity);
  compositeMaterial->SetVector("_Threshold", Vector4(threshold, threshold, threshold, threshold));
  Graphics::Blit(source, destination, compositeMaterial.get());
  compositeMaterial->SetTexture("_BlurredTex", static_cast<Texture*>(nullptr));
  RenderTexture::ReleaseTemporary(half);
  RenderTexture::ReleaseTemporary(quarter);
  RenderTexture::ReleaseTemporary(quarter2);
}

}  // namespace game
