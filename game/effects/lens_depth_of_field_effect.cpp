/*
 * Shrinks the picture, blurs it in rounds between two low-resolution targets, and lays the result
 * over the sharp source in a last full-size pass that is given the focus distances and the depth
 * parameters. If bokeh is on and available, an unblurred small copy is kept, its bright spots are
 * gathered into a grid, and one sprite per grid cell is drawn into a target of its own for that
 * last pass. lowA holds the newest blur after each stage, and every temporary target taken in a
 * frame is released before the frame's work ends.
 */
#include "effects/lens_depth_of_field_effect.h"

#include <algorithm>

#include "effects/effect_common.h"
#include "effects/quad_mesh_builder.h"
#include "effects/triangle_mesh_builder.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"

using namespace engine;
using namespace game::effects;

namespace game {

void LensDepthOfFieldEffect::Describe(TypeInfo<LensDepthOfFieldEffect>& t) {
  t.summary("Depth of field as a lens gives it, blurring before and behind a focal distance at low resolution, with bright out-of-focus spots drawn as bokeh discs.");
  t.field("quality", &LensDepthOfFieldEffect::quality).doc("0 blurs only what is behind the focus, 1 also what is before it");
  t.field("resolution", &LensDepthOfFieldEffect::resolution).doc("divider of the blur's size");
  t.field("simpleTweakMode", &LensDepthOfFieldEffect::simpleTweakMode).doc("one focal distance and smoothness, the fades from them");
  t.field("focalDistance", &LensDepthOfFieldEffect::focalDistance).doc("world units to the focus");
  t.field("smoothness", &LensDepthOfFieldEffect::smoothness).doc("simple mode: how gently the blur sets in");
  t.field("backgroundCurve", &LensDepthOfFieldEffect::backgroundCurve).doc("power of the fade behind the focus");
  t.field("foregroundCurve", &LensDepthOfFieldEffect::foregroundCurve).doc("power of the fade before it");
  t.field("backgroundDistance", &LensDepthOfFieldEffect::backgroundDistance).doc("full mode: world units over which the background fades in");
  t.field("foregroundDistance", &LensDepthOfFieldEffect::foregroundDistance).doc("full mode: the same before the focus");
  t.field("focalSize", &LensDepthOfFieldEffect::focalSize).doc("sharp range around the focus, in world units");
  t.field("blurIterations", &LensDepthOfFieldEffect::blurIterations).doc("1..kMaxBlurIterations");
  t.field("maxBlurSpread", &LensDepthOfFieldEffect::maxBlurSpread).doc("blur spread, in steps of oneOverBaseSize");
  t.field("foregroundBlurExtrude", &LensDepthOfFieldEffect::foregroundBlurExtrude).doc("texels the foreground's blur spreads over what is behind");
  t.field("blurSampleCount", &LensDepthOfFieldEffect::blurSampleCount).doc("1: plain rounds; 2: each round twice as wide again");
  t.field("foregroundOverlap", &LensDepthOfFieldEffect::foregroundOverlap).doc("weight of the foreground's spread blur");
  t.field("oneOverBaseSize", &LensDepthOfFieldEffect::oneOverBaseSize).doc("the step maxBlurSpread counts in, in parts of the picture");
  t.field("bokeh", &LensDepthOfFieldEffect::bokeh).doc("draw bright out-of-focus spots as discs");
  t.field("bokehScale", &LensDepthOfFieldEffect::bokehScale).doc("disc size");
  t.field("bokehIntensity", &LensDepthOfFieldEffect::bokehIntensity).doc("brightness of the bokeh discs");
  t.field("bokehThresholdContrast", &LensDepthOfFieldEffect::bokehThresholdContrast).doc("how much brighter than its surroundings a spot must be");
  t.field("bokehThresholdLuminance", &LensDepthOfFieldEffect::bokehThresholdLuminance).doc("how bright a spot must be to make a disc");
  t.field("bokehDownsample", &LensDepthOfFieldEffect::bokehDownsample).doc("one sprite per this many low-resolution pixels");
  t.field("dofShader", &LensDepthOfFieldEffect::dofShader).doc("shader of the blur passes");
  t.field("bokehShader", &LensDepthOfFieldEffect::bokehShader).doc("optional");
  t.state("bokehSupport", &LensDepthOfFieldEffect::bokehSupport).doc("the bokeh shader runs here");
  t.state("spritesDrawn", &LensDepthOfFieldEffect::spritesDrawn).doc("sprites of the last bokeh pass");
  t.state("bokehAsPoints", &LensDepthOfFieldEffect::bokehAsPoints).doc("the last bokeh pass drew its sprites as points, not quads");
  t.state("bokehPointLimit", &LensDepthOfFieldEffect::bokehPointLimit).doc("the widest point this device draws, in pixels");
}
ENGINE_REGISTER_TYPE(LensDepthOfFieldEffect)

LensDepthOfFieldEffect::LensDepthOfFieldEffect() {
  // Only the blur's shader is declared here. The bokeh pair is handled in CheckMoreResources, so
  // its absence does not hold back the whole effect.
  Uses("dofShader", dofShader, dofMaterial);
}

ScreenEffectBase::DeviceNeeds LensDepthOfFieldEffect::Needs() const { return {.depth = true}; }

void LensDepthOfFieldEffect::CheckMoreResources() {
  // Bokeh is a bonus: without its shader the rest still runs, and an empty field says nothing.
  bokehSupport = bokehShader && bokehShader->isSupported();
  // OnRenderImage tests both the flag and the material, so bokehMaterial may stay null when the
  // shader is missing or unsupported.
  if (bokehSupport) bokehMaterial = CreateMaterial(bokehShader, bokehMaterial);
  bokehPointLimit = Graphics::MaxPointSize();
}

void LensDepthOfFieldEffect::OnDisable() {
  ScreenEffectBase::OnDisable();
  // This material was not declared through Uses, so it is dropped here. Until CheckMoreResources
  // makes it again, drawBokeh is false.
  bokehMaterial.reset();
  QuadMeshBuilder::Cleanup();
  TriangleMeshBuilder::Cleanup();
}

void LensDepthOfFieldEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Camera* cam = OwnCamera();
  if (!ReadyOrCopy(source, destination, cam != nullptr)) return;
  Material* m = dofMaterial.get();
  const int w = source->width(), h = source->height();
  const float aspect = AspectOf(*source);
  const float far = cam->farClipPlane;
  // All four focus values are sent as fractions of the far plane's distance. The focus is kept
  // from falling nearer than the near plane.
  const float focus = std::max(focalDistance, cam->nearClipPlane) / far;
  // focalSize is the whole sharp range, so half of it lies on either side of the focus.
  const float sharp = focalSize * 0.5f / far;
  // Simple mode: both fades follow from the distance and the smoothness alone.
  const float behind = simpleTweakMode ? std::max(focalDistance, 0.01f) * (0.25f + smoothness * 2) / far : backgroundDistance / far;
  // With a focal distance of 1 and smoothness 0.5, simple mode fades over 1 x (0.25 + 1) = 1.25
  // units behind the focus and 1 x (0.1 + 0.4) = 0.5 before it. Both grow with the focal distance,
  // and the 0.01 floor keeps them above zero when that distance is 0.
  const float before = simpleTweakMode ? std::max(focalDistance, 0.01f) * (0.1f + smoothness * 0.8f) / far : foregroundDistance / far;
  m->SetVector("_FocusParams", Vector4(focus, sharp, behind, before));
  m->SetVector("_CurveParams", Vector4(backgroundCurve, foregroundCurve, 0, 0));
  SendDepthParams(*m);

  const int div = std::max(resolution, 1);
  // A 1920 x 1080 picture with divider 4 is blurred at 480 x 270. The floor keeps a tiny picture
  // or a huge divider from giving a side of 0.
  const int lw = std::max(w / div, kMinLowResolution), lh = std::max(h / div, kMinLowResolution);
  const RenderTextureFormat fmt = source->format();
  const bool drawBokeh = bokeh && bokehSupport && bokehMaterial;
  RenderTexture* lowA = Temp(lw, lh, fmt);
  RenderTexture* lowB = Temp(lw, lh, fmt);
  // The bokeh finds its spots in the picture before the blur, so then the first round keeps it.
  RenderTexture* picture = drawBokeh ? Temp(lw, lh, fmt) : lowA;
  // Without bokeh, picture is lowA itself and the first round overwrites it; with bokeh it is a
  // third target that the rounds only read.
  Graphics::Blit(source, picture, m, 0);
  const int rounds = std::clamp(blurIterations, 1, kMaxBlurIterations);
  for (int i = 0; i < rounds; ++i) {
    // The defaults give 1.75 / 512 x 4 x 0.5 = 0.0068 of the picture for the first round. Later
    // rounds multiply that by 1.5, 2, 2.5 and so on, or by 2, 4, 8 when blurSampleCount is above
    // 1. Counting in parts of the picture keeps the blur's look independent of the source's
    // resolution.
    const float spread = maxBlurSpread * oneOverBaseSize * static_cast<float>(div) * 0.5f *
                         (blurSampleCount > 1 ? static_cast<float>(1 << i) : 1.0f + static_cast<float>(i) * 0.5f);
    m->SetVector("_BlurOffsets", Vector4(0, spread, 0, 0));
    Graphics::Blit(i == 0 ? picture : lowA, lowB, m, 1);
    // Offsets are in parts of each side, so the horizontal one is divided by the aspect to reach
    // as far on screen as the vertical one.
    m->SetVector("_BlurOffsets", Vector4(spread / aspect, 0, 0, 0));
    Graphics::Blit(lowB, lowA, m, 1);
  }
  if (quality == LensDofQuality::BackgroundAndForeground) {
    // The two settings act only as a product: 1.15 x 1.25 = 1.4375 by default.
    m->SetFloat("_Extrude", foregroundBlurExtrude * foregroundOverlap);
    Graphics::Blit(lowA, lowB, m, 2);
    // A pass cannot read the target it writes, so the result lands in lowB; the swap makes lowA
    // the newest blur again for the final pass.
    std::swap(lowA, lowB);
  }

  RenderTexture* bokehTarget = nullptr;
  spritesDrawn = 0;
  if (drawBokeh) {
    bokehTarget = Temp(w, h, fmt);
    RenderTexture::setActive(bokehTarget);
    // A temporary target can hold an earlier user's pixels. Clearing the colour to transparent
    // black leaves nothing where no disc is drawn, or when SetPass fails.
    GL::Clear(false, true, Color(0, 0, 0, 0));
    // Spots are found in the picture before the blur, where they are still spots, by a pass of
    // their own: the sprites then read one texel each, and those without a disc are dropped in
    // the vertex stage.
    // One sprite per step x step block of the picture, carrying all of the block's spots.
    Material* b = bokehMaterial.get();
    // Limiting the step to the shorter side keeps the grid at one cell or more each way. At 480 x
    // 270 a step of 4 gives 120 x 67 sprites.
    const int step = std::clamp(bokehDownsample, 1, std::min(lw, lh));
    const int sw = lw / step, sh = lh / step;
    RenderTexture* spots = Temp(sw, sh, fmt);
    b->SetVector("_BokehParams", Vector4(bokehScale, bokehIntensity, bokehThresholdContrast, bokehThresholdLuminance));
    b->SetVector("_SpotBlock", Vector4(static_cast<float>(step), 0, 0, 0));
    Graphics::Blit(picture, spots, b, 0);
    // The draws below go to the active target, so bokehTarget is made active again after the blit
    // into spots.
    RenderTexture::setActive(bokehTarget);
    b->SetTexture("_MainTex", spots);
    const float fw = static_cast<float>(lw), fh = static_cast<float>(lh);
    b->SetVector("_SpriteGrid", Vector4(static_cast<float>(sw), static_cast<float>(sh), 0, 0));
    b->SetVector("_SpriteSize", Vector4(2.0f / fw, 2.0f / fh, fh, static_cast<float>(h)));
    // One vertex a sprite while the widest disc (full blur) fits in a point; else the quads.
    bokehAsPoints = bokehScale * 0.05f * static_cast<float>(h) <= bokehPointLimit;
    if (bokehAsPoints) {
      if (b->SetPass(1)) {
        Graphics::DrawPointsNow(sw * sh);
        spritesDrawn = sw * sh;
      }
    } else if (b->SetPass(2)) {
      // The grid can come back as several meshes; four vertices make one sprite in the count.
      for (const auto& mesh : QuadMeshBuilder::GetMeshes(sw, sh)) {
        Graphics::DrawMeshNow(*mesh, Matrix4x4::identity());
        spritesDrawn += mesh->vertexCount() / 4;
      }
    }
    b->SetTexture("_MainTex", static_cast<Texture*>(nullptr));
    // Released only in this branch, since otherwise picture is lowA, which is released at the end.
    RenderTexture::ReleaseTemporary(picture);
    RenderTexture::ReleaseTemporary(spots);
  }
  m->SetTexture("_LowRez", lowA);
  m->SetTexture("_BokehTex", bokehTarget);
  // bokehTarget is null when no bokeh was drawn, so the shader gets a flag beside the texture.
  m->SetFloat("_BokehOn", bokehTarget ? 1.0f : 0.0f);
  Graphics::Blit(source, destination, m, 3);
  m->SetTexture("_LowRez", static_cast<Texture*>(nullptr));
  m->SetTexture("_BokehTex", static_cast<Texture*>(nullptr));
  if (bokehTarget) RenderTexture::ReleaseTemporary(bokehTarget);
  // The swap may have exchanged the two names, but between them they still cover both targets.
  RenderTexture::ReleaseTemporary(lowA);
  RenderTexture::ReleaseTemporary(lowB);
}

}  // namespace game
