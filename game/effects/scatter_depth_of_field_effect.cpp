/*
 * Computes a blur amount per pixel, makes a small blurred copy of the picture and blends the two
 * by that amount. Each frame turns the focus into a depth fraction, fills a work target with
 * colour and blur amount, shrinks and blurs it, and ends with a blend or a view of the blur
 * amount. The passes share one material, so parameters and textures set for one pass stay in force
 * until they are replaced.
 */
#include "effects/scatter_depth_of_field_effect.h"

#include <algorithm>

#include "effects/effect_common.h"
#include "effects/effect_literals.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"

using namespace engine;
using namespace game::effects;

namespace game {

void ScatterDepthOfFieldEffect::Describe(TypeInfo<ScatterDepthOfFieldEffect>& t) {
  t.summary("Depth of field around a focus distance or object, the blur amount of each pixel growing with its distance from the focus, with an optionally separately blurred foreground that spreads over what lies behind it.");
  t.field("focusTarget", &ScatterDepthOfFieldEffect::focusTarget).doc("focus on this object when set");
  t.field("focusDistance", &ScatterDepthOfFieldEffect::focusDistance).doc("world units, without a target");
  t.field("focusRange", &ScatterDepthOfFieldEffect::focusRange).doc("0..0.3: the sharp range around the focus, relative to its depth").range(0, 0.3);
  t.field("apertureSize", &ScatterDepthOfFieldEffect::apertureSize).doc("larger blurs more; 0 or more");
  t.field("maxBlur", &ScatterDepthOfFieldEffect::maxBlur).doc("spread of the blurs; 0 or more");
  t.field("blurQuality", &ScatterDepthOfFieldEffect::blurQuality).doc("0, 1 or 2: taps of the final blend");
  t.field("resolutionMode", &ScatterDepthOfFieldEffect::resolutionMode).doc("0: work at full size; others: half");
  t.field("nearBlur", &ScatterDepthOfFieldEffect::nearBlur).doc("blur the foreground separately");
  t.field("nearOverlap", &ScatterDepthOfFieldEffect::nearOverlap).doc("spread of the foreground blur");
  t.field("showFocus", &ScatterDepthOfFieldEffect::showFocus).doc("show the blur amount instead");
  t.field("dofShader", &ScatterDepthOfFieldEffect::dofShader).doc("shader of the blur and scatter passes");
  t.state("focalPoint01", &ScatterDepthOfFieldEffect::focalPoint01).doc("focus depth as a fraction of the far plane");
  t.state("finalPass", &ScatterDepthOfFieldEffect::finalPass).doc("the pass of the last frame's final blend");
}
ENGINE_REGISTER_TYPE(ScatterDepthOfFieldEffect)

ScatterDepthOfFieldEffect::ScatterDepthOfFieldEffect() {
  Uses("dofShader", dofShader, dofMaterial);
}

ScreenEffectBase::DeviceNeeds ScatterDepthOfFieldEffect::Needs() const { return {.depth = true}; }

// Projects a point on the view axis and scales its depth by the clip range. With near 0.5 and far
// 100.5, a distance of 10 puts the point 9.5 ahead of the camera and gives 9.5 / 100 = 0.095.
// Without a camera the result is 0.
float ScatterDepthOfFieldEffect::FocalDepth(float worldDistance) const {
  const Camera* cam = OwnCamera();
  if (!cam) return 0;
  const Transform* t = cam->transform();
  const float z = cam->WorldToViewportPoint((worldDistance - cam->nearClipPlane) * t->forward() + t->position()).z;
  return z / (cam->farClipPlane - cam->nearClipPlane);
}

void ScatterDepthOfFieldEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Camera* cam = OwnCamera();
  if (!ReadyOrCopy(source, destination, cam != nullptr)) return;
  Material* m = dofMaterial.get();
  const float spread = maxBlur;
  const int divider = resolutionMode == 0 ? 1 : 2;
  // The limits are written back into the settings, so an out-of-range value stays corrected after
  // this frame.
  apertureSize = std::max(apertureSize, 0.0f);
  maxBlur = std::max(maxBlur, 0.0f);
  focusRange = std::clamp(focusRange, 0.0f, 0.3f);
  // A target is measured anew each frame, so the focus follows it: 20 units ahead with a far plane
  // at 1000 gives 0.02.
  focalPoint01 = focusTarget ? cam->WorldToViewportPoint(focusTarget->position()).z / cam->farClipPlane
                             : FocalDepth(focusDistance);

  const int w = source->width(), h = source->height();
  const RenderTextureFormat fmt = source->format();
  // The picture with its blur amount in alpha, and the blurred copy, in targets of their own:
  // drawing into the source while reading it is undefined, and a full-size blur written back
  // into the source would leave no sharp picture to blend with.
  RenderTexture* work = Temp(w, h, fmt);
  // For a 1920x1080 source at half size, lowRez is 960x540 and lowA and lowB are 480x270; at full
  // size each side is twice that.
  RenderTexture* lowRez = Temp(w / divider, h / divider, fmt);
  RenderTexture* lowA = Temp(w / (2 * divider), h / (2 * divider), fmt);
  RenderTexture* lowB = Temp(w / (2 * divider), h / (2 * divider), fmt);
  // The default aperture of 10 arrives in the shader as 1.
  m->SetVector("_CurveParams", Vector4(0, focusRange, apertureSize / 10, focalPoint01));
  SendDepthParams(*m);

  if (nearBlur) {
    RenderTexture* near = Temp(w / (2 * divider), h / (2 * divider), fmt);
    // lowB holds the foreground's blur amount for now; it is free for the background blur once
    // this branch is done.
    Graphics::Blit(source, lowB, m, 4);
    m->SetTexture("_FgOverlay", lowB);
    // The step is a fraction of the texture width: maxBlur 2 and nearOverlap 0.55 at a width of
    // 480 give 0.2475 / 480 * 8, about 0.0041 or two texels. It is applied along y first and then
    // along x.
    const float d = spread * nearOverlap * 0.225f / static_cast<float>(near->width()) * 8;
    m->SetVector("_Offsets", Vector4(0, d, 0, d));
    Graphics::Blit(lowB, near, m, 2);
    m->SetVector("_Offsets", Vector4(d, 0, 0, d));
    Graphics::Blit(near, lowA, m, 2);
    // lowB becomes a render target again below, so it must not stay bound as an input.
    m->SetTexture("_FgOverlay", static_cast<Texture*>(nullptr));
    RenderTexture* withForeground = Temp(w, h, fmt);
    Graphics::Blit(source, withForeground, m, 9);
    // This draws onto what pass 9 has just put into withForeground, so the two blits cannot change
    // places.
    Graphics::Blit(lowA, withForeground, m, 7);
    Graphics::Blit(withForeground, work, m, 3);
    RenderTexture::ReleaseTemporary(withForeground);
    RenderTexture::ReleaseTemporary(near);
  } else {
    m->SetTexture("_FgOverlay", static_cast<Texture*>(nullptr));
    Graphics::Blit(source, work, m, 0);
  }
  // Shrinks in two steps, then blurs from lowB back into lowRez, whose unblurred content is no
  // longer needed by then.
  Graphics::Blit(work, lowRez, m, 6);
  Graphics::Blit(lowRez, lowB, m, 6);
  m->SetVector("_Offsets", Vector4(0, 0, 0, spread));
  Graphics::Blit(lowB, lowRez, m, 8);

  switch (blurQuality) {
    case 0: finalPass = divider == 1 ? 10 : 13; break;
    case 1: finalPass = divider == 1 ? 11 : 12; break;
    case 2: finalPass = divider == 1 ? 14 : 15; break;
    // An unknown quality logs a warning on each frame and uses pass 10 whatever the divider is.
    default:
      Log::Warning(std::string(effect_literals::blurQualityWarning) + " (" + gameObject()->name + ")");
      finalPass = 10;
  }
  // The blur amount is already in work, so this view needs neither lowRez nor finalPass.
  if (showFocus) {
    Graphics::Blit(work, destination, m, 1);
  } else {
    m->SetVector("_Offsets", Vector4(0, 0, 0, spread));
    m->SetTexture("_LowRez", lowRez);
    Graphics::Blit(work, destination, m, finalPass);
    // The material outlives this frame while lowRez goes back to the pool just below, so the
    // binding is dropped first.
    m->SetTexture("_LowRez", static_cast<Texture*>(nullptr));
  }
  RenderTexture::ReleaseTemporary(work);
  RenderTexture::ReleaseTemporary(lowRez);
  RenderTexture::ReleaseTemporary(lowA);
  RenderTexture::ReleaseTemporary(lowB);
}

}  // namespace game
