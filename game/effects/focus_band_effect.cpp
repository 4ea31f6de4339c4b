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
  t.field("focusShader", &FocusBandEffect::focusShader);
  t.state("bandParams", &FocusBandEffect::bandParams);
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

  // The near amount is made and blurred at the reduced size and read from there by the last
  // pass, which takes the far amount from the depth itself: no full-size picture is drawn but
  // the destination.
  const int d = downsampleFactor;
  const int lw = w / d, lh = h / d;
  RenderTexture* lowA = Temp(lw, lh);
  RenderTexture* lowB = Temp(lw, lh);
  RenderTexture* near = nearBlurEnabled ? Temp(lw, lh) : nullptr;
  m->SetVector("_BandParams", bandParams);
  SendDepthParams(*m);
  if (near) {
    Graphics::Blit(source, near, m, 0);
    for (int i = 0; i < nearBlurPasses; ++i) {
      m->SetVector("_BlurOffsets", Vector4(0, blurWidth * 0.75f * oneOverBaseSize, 0, 0));
      Graphics::Blit(near, lowA, m, 3);
      m->SetVector("_BlurOffsets", Vector4(blurWidth * 0.75f / aspect * oneOverBaseSize, 0, 0, 0));
      Graphics::Blit(lowA, near, m, 3);
    }
  }
  m->SetTexture("_BandTex", near);
  m->SetFloat("_NearWeight", near ? 1.0f : 0.0f);
  Graphics::Blit(source, lowB);
  for (int i = 0; i < farBlurPasses; ++i) {
    m->SetVector("_BlurOffsets", Vector4(0, blurWidth * oneOverBaseSize, 0, 0));
    Graphics::Blit(lowB, lowA, m, 5);
    m->SetVector("_BlurOffsets", Vector4(blurWidth / aspect * oneOverBaseSize, 0, 0, 0));
    Graphics::Blit(lowA, lowB, m, 5);
  }
  m->SetTexture("_FarBlurTex", lowB);
  Graphics::Blit(source, destination, m, showBand ? 4 : 1);
  m->SetTexture("_FarBlurTex", static_cast<Texture*>(nullptr));
  m->SetTexture("_BandTex", static_cast<Texture*>(nullptr));
  if (near) RenderTexture::ReleaseTemporary(near);
  RenderTexture::ReleaseTemporary(lowA);
  RenderTexture::ReleaseTemporary(lowB);
}

}  // namespace game
