/*
 * Renders a lens-like rim in three stages: a blurred quarter-size copy is prepared, the vignette
 * pass combines it with the source into a full-size temporary, and the colour split draws that
 * into the destination. CheckResources runs at the start of each frame and keeps existing
 * materials, so its repeated cost is small. If a material is missing the picture is copied through
 * unchanged.
 */
#include "effects/vignette_effect.h"

#include "effects/effect_common.h"

using namespace engine;
using namespace game::effects;

namespace game {

void VignetteEffect::Describe(TypeInfo<VignetteEffect>& t) {
  t.summary("Darkens and softens the rim of the picture and splits its colours there, as a simple lens does.");
  t.field("intensity", &VignetteEffect::intensity).doc("darkening in the corners, 0..1 or so").range(0, 1);
  t.field("aberration", &VignetteEffect::aberration).doc("colour split at the rim");
  t.field("blur", &VignetteEffect::blur).doc("blend toward the blurred picture at the rim");
  t.field("blurSpread", &VignetteEffect::blurSpread).doc("spread of the blur, in steps of 1/512 of the picture");
  t.field("vignetteShader", &VignetteEffect::vignetteShader).doc("shader of the darkening pass");
  t.field("separableBlurShader", &VignetteEffect::separableBlurShader).doc("shader of the blur passes");
  t.field("chromAberrationShader", &VignetteEffect::chromAberrationShader).doc("shader of the colour split");
}
ENGINE_REGISTER_TYPE(VignetteEffect)

bool VignetteEffect::CheckResources() {
  // A device that cannot run the effect at all is not the shaders' fault: no error per shader.
  if (CheckSupport(false)) {
    // The three shaders are checked regardless of each other's outcome, so one run logs all that
    // are missing or unsupported.
    vignetteMaterial = CheckShaderAndCreateMaterial(vignetteShader, vignetteMaterial);
    separableBlurMaterial = CheckShaderAndCreateMaterial(separableBlurShader, separableBlurMaterial);
    chromAberrationMaterial = CheckShaderAndCreateMaterial(chromAberrationShader, chromAberrationMaterial);
  }
  // An empty shader field disables the component without clearing isSupported. It is not reported
  // here, and OnRenderImage catches it by its null material.
  if (!isSupported) ReportAutoDisable();
  return isSupported;
}

void VignetteEffect::OnDisable() {
  vignetteMaterial.reset();
  separableBlurMaterial.reset();
  chromAberrationMaterial.reset();
}

void VignetteEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!CheckResources() || !vignetteMaterial || !separableBlurMaterial || !chromAberrationMaterial) {
    Graphics::Blit(source, destination);
    return;
  }
  const int w = source->width(), h = source->height();
  const float aspect = AspectOf(*source);
  RenderTexture* full = Temp(w, h);
  // The divisions round down: 1366 x 768 gives a half of 683 x 384 and quarters of 341 x 192.
  RenderTexture* half = Temp(w / 2, h / 2);
  RenderTexture* qa = Temp(w / 4, h / 4);
  RenderTexture* qb = Temp(w / 4, h / 4);

  Graphics::Blit(source, half, chromAberrationMaterial.get(), 0);
  Graphics::Blit(half, qa);
  // Each round blurs vertically from qa into qb and horizontally back, because a target cannot be
  // read while it is drawn. The result therefore ends in qa, the texture the vignette pass is
  // given.
  for (int i = 0; i < 2; ++i) {
    separableBlurMaterial->SetVector("_BlurOffsets", Vector4(0, blurSpread * oneOverBaseSize, 0, 0));
    Graphics::Blit(qa, qb, separableBlurMaterial.get());
    // Dividing by the aspect makes the blur equally wide in pixels both ways. At 1920 x 1080 and a
    // spread of 1.5 the steps are about 0.0029 of the height and 0.0016 of the width, some 3.2
    // pixels each.
    separableBlurMaterial->SetVector("_BlurOffsets", Vector4(blurSpread * oneOverBaseSize / aspect, 0, 0, 0));
    Graphics::Blit(qb, qa, separableBlurMaterial.get());
  }
  vignetteMaterial->SetFloat("_Intensity", intensity);
  vignetteMaterial->SetFloat("_Blur", blur);
  vignetteMaterial->SetTexture("_BlurredTex", qa);
  Graphics::Blit(source, full, vignetteMaterial.get());
  // The material outlives this frame while qa goes back to the pool, so the reference is dropped
  // first.
  vignetteMaterial->SetTexture("_BlurredTex", static_cast<Texture*>(nullptr));

  chromAberrationMaterial->SetFloat("_Aberration", aberration);
  Graphics::Blit(full, destination, chromAberrationMaterial.get(), 1);

  RenderTexture::ReleaseTemporary(full);
  RenderTexture::ReleaseTemporary(half);
  RenderTexture::ReleaseTemporary(qa);
  RenderTexture::ReleaseTemporary(qb);
}

}  // namespace game
