/*
 * Makes a small picture of the sky's light, smears it outward from the sun's place on screen in
 * several widening blurs, and adds the coloured result to the source. The sky is found either from
 * depth or by comparing with a freshly drawn skybox, and only the first way asks the device for a
 * depth texture. The blur swaps between temporary targets, with low always naming the newest
 * result. The sun's viewport position steers the passes, and its z decides whether the shafts get
 * any colour.
 */
#include "effects/light_shaft_effect.h"

#include <algorithm>

#include "effects/effect_common.h"
#include "engine/render/camera.h"

using namespace engine;
using namespace game::effects;

namespace game {

void LightShaftEffect::Describe(TypeInfo<LightShaftEffect>& t) {
  t.summary("Shafts of light radiating from the sun through gaps in what stands before the sky, by radial blurs of the bright sky around the sun.");
  t.field("resolution", &LightShaftEffect::resolution).doc("divider of the shafts' target: 1 halves, 2 full, others quarter");
  t.field("blendMode", &LightShaftEffect::blendMode).doc("how the shafts go onto the picture: 0 screen, 1 add");
  t.field("sunTransform", &LightShaftEffect::sunTransform).doc("none: the middle of the view");
  t.field("radialIterations", &LightShaftEffect::radialIterations).doc("1..4 rounds of two radial blurs").range(1, 4);
  t.field("sunColor", &LightShaftEffect::sunColor).doc("colour of the shafts");
  t.field("shaftBlurRadius", &LightShaftEffect::shaftBlurRadius).doc("length of the shafts");
  t.field("shaftIntensity", &LightShaftEffect::shaftIntensity).doc("brightness of the shafts");
  t.field("skyAlpha", &LightShaftEffect::skyAlpha).doc("how much of the sky picture shines (sent as 1 - it)");
  t.field("maxRadius", &LightShaftEffect::maxRadius).doc("reach of the sun's glow, in view widths");
  t.field("useDepth", &LightShaftEffect::useDepth).doc("find the sky by depth; off: by a skybox picture");
  t.field("sunShaftsShader", &LightShaftEffect::sunShaftsShader).doc("shader of the shaft passes");
  t.field("simpleClearShader", &LightShaftEffect::simpleClearShader).doc("shader that clears the helper targets");
  t.state("sunInFront", &LightShaftEffect::sunInFront).doc("the last frame's sun was in front of the camera");
}
ENGINE_REGISTER_TYPE(LightShaftEffect)

LightShaftEffect::LightShaftEffect() {
  Uses("sunShaftsShader", sunShaftsShader, sunShaftsMaterial);
  Uses("simpleClearShader", simpleClearShader, simpleClearMaterial);
}

ScreenEffectBase::DeviceNeeds LightShaftEffect::Needs() const { return {.depth = useDepth}; }

void LightShaftEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Camera* cam = OwnCamera();
  if (!ReadyOrCopy(source, destination, cam != nullptr)) return;
  // The setting is a choice, not the divider itself: 1 gives 2, 2 gives 1, and anything else gives
  // 4.
  const int divider = resolution == 1 ? 2 : resolution == 2 ? 1 : 4;
  // Without a sun transform z stays 0, which counts as in front of the camera below.
  Vector3 v(0.5f, 0.5f, 0);
  if (sunTransform) v = cam->WorldToViewportPoint(sunTransform->position());
  const int w = source->width() / divider, h = source->height() / divider;
  RenderTexture* low = Temp(w, h);
  Material* m = sunShaftsMaterial.get();
  m->SetVector("_BlurRadius4", Vector4(1, 1, 0, 0) * shaftBlurRadius);
  m->SetVector("_SunPosition", Vector4(v.x, v.y, v.z, maxRadius));
  // A skyAlpha of 0.75 is sent as a threshold of 0.25, so raising the setting lets more of the sky
  // through.
  m->SetFloat("_SkyThreshold", 1 - skyAlpha);
  if (useDepth) {
    SendDepthParams(*m);
    Graphics::Blit(source, low, m, 2);
  } else {
    RenderTexture* sky = Temp(source->width(), source->height());
    // ClearWithSkybox fills the active target, so the full-size helper has to be active first.
    RenderTexture::setActive(sky);
    GL::ClearWithSkybox(false, *cam);
    m->SetTexture("_Skybox", sky);
    Graphics::Blit(source, low, m, 3);
    m->SetTexture("_Skybox", static_cast<Texture*>(nullptr));
    RenderTexture::ReleaseTemporary(sky);
  }
  // Black edges, so the radial blur does not smear the rim inward.
  DrawBorder(low, simpleClearMaterial.get());
  // The clamped count is written back to the setting itself.
  radialIterations = std::clamp(radialIterations, 1, 4);
  float offset = shaftBlurRadius / 768.0f;
  // In units of shaftBlurRadius / 768 the successive blurs use offsets 1, 6, 12, 18 and so on, two
  // per round. With a radius of 2.5 these are 0.0033, 0.0195, 0.0391 and 0.0586. Each target is
  // released as soon as it has been read, so the loop holds no more than two at a time.
  for (int i = 0; i < radialIterations; ++i) {
    RenderTexture* other = Temp(w, h);
    m->SetVector("_BlurRadius4", Vector4(offset, offset, 0, 0));
    Graphics::Blit(low, other, m, 1);
    RenderTexture::ReleaseTemporary(low);
    offset = shaftBlurRadius * (static_cast<float>(i) * 2 + 1) * 6 / 768.0f;
    m->SetVector("_BlurRadius4", Vector4(offset, offset, 0, 0));
    low = Temp(w, h);
    Graphics::Blit(other, low, m, 1);
    RenderTexture::ReleaseTemporary(other);
    offset = shaftBlurRadius * (static_cast<float>(i) * 2 + 2) * 6 / 768.0f;
  }
  // A sun behind the camera throws no shafts into the view.
  sunInFront = v.z >= 0;
  // Black turns the shafts off while the final pass still runs, as that pass is what carries the
  // source to the destination.
  const Color sun = sunInFront ? sunColor * shaftIntensity : Color(0, 0, 0, 0);
  m->SetVector("_SunColor", Vector4(sun.r, sun.g, sun.b, sun.a));
  m->SetTexture("_ColorBuffer", low);
  Graphics::Blit(source, destination, m, blendMode == ShaftBlend::Screen ? 0 : 4);
  m->SetTexture("_ColorBuffer", static_cast<Texture*>(nullptr));
  RenderTexture::ReleaseTemporary(low);
}

}  // namespace game
