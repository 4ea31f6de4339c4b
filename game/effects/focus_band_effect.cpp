#include "effects/focus_band_effect.h"

#include <algorithm>
#include <limits>

#include "effects/effect_common.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

using namespace engine;
using namespace game::effects;

namespace game {

namespace {
constexpr int kRoundsPass = 5;  // the shader's passes 5 to 8: one to four rounds of the blur
constexpr int kMostRounds = 4;
}  // namespace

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
  // Rounds of the separable blur: a vertical and a horizontal pass each, which commute, so up
  // to four rounds go as one vertical and one horizontal pass with the kernel of that many.
  auto blur = [&](RenderTexture* image, RenderTexture* spare, int rounds, float width) {
    for (int left = rounds; left > 0; left -= kMostRounds) {
      const int pass = kRoundsPass + std::min(left, kMostRounds) - 1;
      m->SetVector("_BlurOffsets", Vector4(0, width * oneOverBaseSize, 0, 0));
      Graphics::Blit(image, spare, m, pass);
      m->SetVector("_BlurOffsets", Vector4(width / aspect * oneOverBaseSize, 0, 0, 0));
      Graphics::Blit(spare, image, m, pass);
    }
  };
  if (near) {
    Graphics::Blit(source, near, m, 0);
    blur(near, lowA, nearBlurPasses, blurWidth * 0.75f);
  }
  m->SetTexture("_BandTex", near);
  m->SetFloat("_NearWeight", near ? 1.0f : 0.0f);
  Graphics::Blit(source, lowB);
  blur(lowB, lowA, farBlurPasses, blurWidth);
  m->SetTexture("_FarBlurTex", lowB);
  Graphics::Blit(source, destination, m, showBand ? 4 : 1);
  m->SetTexture("_FarBlurTex", static_cast<Texture*>(nullptr));
  m->SetTexture("_BandTex", static_cast<Texture*>(nullptr));
  if (near) RenderTexture::ReleaseTemporary(near);
  RenderTexture::ReleaseTemporary(lowA);
  RenderTexture::ReleaseTemporary(lowB);
}

}  // namespace game
