#include "effects/focus_band_effect.h"

#include <algorithm>
#include <limits>

#include "effects/effect_common.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

using namespace engine;
using namespace game::effects;

namespace game {

void FocusBandEffect::Describe(TypeInfo<FocusBandEffect>& t) {
  t.summary("Keeps a band of depth around one distance sharp and blurs what lies before and beyond it, as a camera lens focused there would.");
  t.field("downsampleFactor", &FocusBandEffect::downsampleFactor).doc("1..4: the blur works at this fraction of the size").range(1, 4);
  t.field("farBlurPasses", &FocusBandEffect::farBlurPasses).doc("0..4 rounds of the far blur").range(0, 4);
  t.field("nearBlurEnabled", &FocusBandEffect::nearBlurEnabled).doc("blur the foreground too");
  t.field("nearBlurPasses", &FocusBandEffect::nearBlurPasses).doc("rounds of the foreground blur");
  t.field("blurWidth", &FocusBandEffect::blurWidth).doc("spread, in steps of 1/512 of the picture");
  t.field("focusDistance", &FocusBandEffect::focusDistance).doc("world units to the band's centre");
  t.field("bandSmoothness", &FocusBandEffect::bandSmoothness).doc("how quickly the blur sets in, relative to the distance");
  t.field("showBand", &FocusBandEffect::showBand).doc("show the blur amounts instead");
  t.field("focusShader", &FocusBandEffect::focusShader).doc("shader of the blur and blend passes");
  t.state("bandParams", &FocusBandEffect::bandParams).doc("the band sent to the shader: near end, focus, far end and smoothness, in depth from 0 to 1");
}
ENGINE_REGISTER_TYPE(FocusBandEffect)

FocusBandEffect::FocusBandEffect() {
  Uses("focusShader", focusShader, focusMaterial);
}

ScreenEffectBase::DeviceNeeds FocusBandEffect::Needs() const { return {.depth = true}; }

void FocusBandEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Camera* cam = OwnCamera();
  if (!ReadyOrCopy(source, destination, cam != nullptr)) return;
  Material* m = focusMaterial.get();
  const int w = source->width(), h = source->height();
  const float aspect = AspectOf(*source);
  downsampleFactor = std::clamp(downsampleFactor, 1, 4);
  farBlurPasses = std::clamp(farBlurPasses, 0, 4);
  const Transform* t = cam->transform();
  const float f = cam->WorldToViewportPoint(t->forward() * focusDistance + t->position()).z / cam->farClipPlane;
  const float eps = std::numeric_limits<float>::min();
  bandParams = Vector4(std::min(f - eps, 0.0f), f, std::max(f + eps, 1.0f), bandSmoothness * f);

  const int d = downsampleFactor;
  RenderTexture* cocA = Temp(w, h);
  RenderTexture* cocB = Temp(w, h);
  RenderTexture* lowA = Temp(w / d, h / d);
  RenderTexture* lowB = Temp(w / d, h / d);
  m->SetVector("_BandParams", bandParams);
  m->SetTexture("_BandTex", cocA);
  SendDepthParams(*m);
  if (nearBlurEnabled) {
    Graphics::Blit(source, cocA, m, 0);
    Graphics::Blit(cocA, lowA);
    for (int i = 0; i < nearBlurPasses; ++i) {
      m->SetVector("_BlurOffsets", Vector4(0, blurWidth * 0.75f * oneOverBaseSize, 0, 0));
      Graphics::Blit(lowA, lowB, m, 3);
      m->SetVector("_BlurOffsets", Vector4(blurWidth * 0.75f / aspect * oneOverBaseSize, 0, 0, 0));
      Graphics::Blit(lowB, lowA, m, 3);
    }
    Graphics::Blit(lowA, cocB, m, 7);
    m->SetTexture("_BandTex", cocB);
  } else {
    // No near amount: the far pass reads a black cocB, never the cocA it draws into.
    RenderTexture::setActive(cocB);
    GL::Clear(false, true, Color(0, 0, 0, 0));
    m->SetTexture("_BandTex", cocB);
  }
  Graphics::Blit(source, cocA, m, 5);
  m->SetTexture("_BandTex", cocA);
  Graphics::Blit(source, lowB);
  for (int i = 0; i < farBlurPasses; ++i) {
    m->SetVector("_BlurOffsets", Vector4(0, blurWidth * oneOverBaseSize, 0, 0));
    Graphics::Blit(lowB, lowA, m, 6);
    m->SetVector("_BlurOffsets", Vector4(blurWidth / aspect * oneOverBaseSize, 0, 0, 0));
    Graphics::Blit(lowA, lowB, m, 6);
  }
  m->SetTexture("_FarBlurTex", lowB);
  Graphics::Blit(source, destination, m, showBand ? 4 : 1);
  m->SetTexture("_FarBlurTex", static_cast<Texture*>(nullptr));
  m->SetTexture("_BandTex", static_cast<Texture*>(nullptr));
  RenderTexture::ReleaseTemporary(cocA);
  RenderTexture::ReleaseTemporary(cocB);
  RenderTexture::ReleaseTemporary(lowA);
  RenderTexture::ReleaseTemporary(lowB);
}

}  // namespace game
