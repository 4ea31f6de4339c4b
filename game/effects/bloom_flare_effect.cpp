/*
 * Builds a glow in three quarter-size targets and blends it over the picture. A bright pass fills
 * q2, the blur rounds leave the glow in q1, and the optional flares are made in q2 and q3 before
 * they join q1. The helpers set a material's values and blit at once, so each call depends on the
 * values set just before it. usedHdr is shared state: OnRenderImage must set it before
 * BrightFilter runs.
 */
#include "effects/bloom_flare_effect.h"

#include <algorithm>

#include "effects/effect_common.h"
#include "engine/render/camera.h"

using namespace engine;
using namespace game::effects;

namespace game {

void BloomFlareEffect::Describe(TypeInfo<BloomFlareEffect>& t) {
  t.summary("A glow around the bright parts of the picture, with optional lens flares (mirrored ghosts, or anamorphic streaks).");
  t.field("blendPass", &BloomFlareEffect::blendPass).doc("pass of the final blend: 0 screen, 1 add");
  t.field("hdrMode", &BloomFlareEffect::hdrMode).doc("0 follows the camera's hdr, 1 always half-float targets, 2 never");
  t.field("blurSpread", &BloomFlareEffect::blurSpread).doc("in steps of 1/512 of the picture");
  t.field("brightMaskValue", &BloomFlareEffect::brightMaskValue).doc("0..1: how much the picture's alpha weights the glow").range(0, 1);
  t.field("bloomIntensity", &BloomFlareEffect::bloomIntensity).doc("strength of the glow");
  t.field("bloomThreshold", &BloomFlareEffect::bloomThreshold).doc("brightness above which parts glow");
  t.field("bloomBlurIterations", &BloomFlareEffect::bloomBlurIterations).doc("at least one blur runs");
  t.field("lensFlares", &BloomFlareEffect::lensFlares).doc("also draw lens flares from the bright parts");
  t.field("flareBlurIterations", &BloomFlareEffect::flareBlurIterations).doc("blur rounds of the flares");
  t.field("flareMode", &BloomFlareEffect::flareMode).doc("0 mirrored ghosts, 1 anamorphic streaks, 2 both");
  t.field("stretchWidth", &BloomFlareEffect::stretchWidth).doc("length of the streaks");
  t.field("flareIntensity", &BloomFlareEffect::flareIntensity).doc("strength of the flares");
  t.field("flareThreshold", &BloomFlareEffect::flareThreshold).doc("brightness above which a part makes flares");
  t.field("flareColorA", &BloomFlareEffect::flareColorA).doc("tint of the first ghost");
  t.field("flareColorB", &BloomFlareEffect::flareColorB).doc("tint of the second ghost");
  t.field("flareColorC", &BloomFlareEffect::flareColorC).doc("tint of the third ghost");
  t.field("flareColorD", &BloomFlareEffect::flareColorD).doc("tint of the fourth ghost");
  t.field("flareMask", &BloomFlareEffect::flareMask).doc("none: a radial fade");
  t.field("screenBlendShader", &BloomFlareEffect::screenBlendShader).doc("shader that screens the glow onto the picture");
  t.field("brightPassShader", &BloomFlareEffect::brightPassShader).doc("shader that keeps the bright parts");
  t.field("blurShader", &BloomFlareEffect::blurShader).doc("shader of the blur passes");
  t.field("anamorphicFlareShader", &BloomFlareEffect::anamorphicFlareShader).doc("shader of the streaks");
  t.field("ghostFlareShader", &BloomFlareEffect::ghostFlareShader).doc("shader of the ghosts");
  t.field("vignetteShader", &BloomFlareEffect::vignetteShader).doc("shader that fades the flares toward the edges");
  t.field("addShader", &BloomFlareEffect::addShader).doc("shader that adds the flares");
  t.state("usedHdr", &BloomFlareEffect::usedHdr).doc("the last frame worked in half-float targets");
}
ENGINE_REGISTER_TYPE(BloomFlareEffect)

BloomFlareEffect::BloomFlareEffect() {
  Uses("screenBlendShader", screenBlendShader, screenBlendMaterial);
  Uses("brightPassShader", brightPassShader, brightPassMaterial);
  Uses("blurShader", blurShader, blurMaterial);
  Uses("anamorphicFlareShader", anamorphicFlareShader, anamorphicFlareMaterial);
  Uses("ghostFlareShader", ghostFlareShader, ghostFlareMaterial);
  Uses("vignetteShader", vignetteShader, vignetteMaterial);
  Uses("addShader", addShader, addMaterial);
}

void BloomFlareEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!ReadyOrCopy(source, destination)) return;
  // 1. HDR only where the targets can hold it; the format follows the decision, so an 8-bit
  // fallback never reads its targets as half-float.
  bool hdr = false;
  if (hdrMode == BloomHdrMode::Auto) {
    const Camera* cam = OwnCamera();
    // Auto asks for both a half-float source and a camera set to hdr; an effect without a camera
    // falls back to 8 bits.
    hdr = source->format() == RenderTextureFormat::ARGBHalf && cam && cam->hdr;
  } else {
    hdr = hdrMode == BloomHdrMode::On;
  }
  // Even the forced mode gives way when the device lacks such targets.
  hdr = hdr && supportsHdrTargets;
  usedHdr = hdr;
  // HDR takes pass 1 whatever blendPass says.
  const int finalPass = hdr ? 1 : blendPass;
  const RenderTextureFormat fmt = hdr ? RenderTextureFormat::ARGBHalf : RenderTextureFormat::ARGB32;

  const int w = source->width(), h = source->height();
  const float aspect = AspectOf(*source);
  // 2. What glows, down to a quarter in the same pass: no half-size target to write and read
  // again.
  RenderTexture* q1 = Temp(w / 4, h / 4, fmt);
  RenderTexture* q2 = Temp(w / 4, h / 4, fmt);
  RenderTexture* q3 = Temp(w / 4, h / 4, fmt);
  BrightFilter(bloomThreshold, brightMaskValue, source, q2, 1);

  // 3. Blur, at least once.
  bloomBlurIterations = std::max(bloomBlurIterations, 1);
  // Each round blurs up and down into q3, then across into q1. The spread grows by half of
  // blurSpread per round: with 1.5 the first round uses 1.5 steps and the second 2.25. The clamp
  // above matters because without a round neither q1 nor q3 would have been written.
  for (int i = 0; i < bloomBlurIterations; ++i) {
    const float spread = (1.0f + static_cast<float>(i) * 0.5f) * blurSpread;
    blurMaterial->SetVector("_BlurOffsets", Vector4(0, spread * oneOverBaseSize, 0, 0));
    // The first round reads the bright pass in q2, later rounds read their own result. After the
    // loop q1 holds the finished glow and q3 the last round blurred only vertically, which the
    // streaks start from.
    Graphics::Blit(i == 0 ? q2 : q1, q3, blurMaterial.get());
    // Offsets are fractions of the picture, so the horizontal one is divided by the aspect to
    // reach equally far on screen in both directions.
    blurMaterial->SetVector("_BlurOffsets", Vector4(spread / aspect * oneOverBaseSize, 0, 0, 0));
    Graphics::Blit(q3, q1, blurMaterial.get());
  }

  // 4. Flares.
  if (lensFlares) {
    if (flareMode == FlareMode::Ghosting) {
      // Ghosts come from the blurred glow, filtered again by their own threshold with a mask value
      // of 0, so alpha plays no part. The chain ends in q1, where the final blend looks for it.
      BrightFilter(flareThreshold, 0, q1, q3);
      Vignette(0.975f, q3, q2);
      FlareBlend(q2, q1);
    } else {
      Material* f = anamorphicFlareMaterial.get();
      const float ft = std::min(flareThreshold, 0.999f);
      // The second value stretches what lies above the threshold back to a full range: at 0.3 it
      // is 1 / 0.7, about 1.43. The cap at 0.999 keeps the divisor from reaching 0.
      f->SetVector("_Threshold", Vector4(ft, 1.0f / (1.0f - ft), 0, 0));
      // The colour's alpha serves as a strength: the default 0.4, 0.4, 0.8 with alpha 0.75 and
      // intensity 1 gives 0.3, 0.3, 0.6.
      const Color tint = flareColorA * flareColorA.a * flareIntensity;
      f->SetVector("_TintColor", Vector4(tint.r, tint.g, tint.b, tint.a));
      Graphics::Blit(q3, q2, f, 2);
      Graphics::Blit(q2, q3, f, 3);
      f->SetVector("_Offsets", Vector4(blurSpread / aspect * oneOverBaseSize, 0, 0, 0));
      // Three stretch passes, each twice as wide as the one before: 3.5, 7 and 14 by default. The
      // targets swap roles each time, since a pass cannot read the texture it writes, and the
      // result lands in q2.
      f->SetFloat("_StretchWidth", stretchWidth);
      Graphics::Blit(q3, q2, f, 1);
      f->SetFloat("_StretchWidth", stretchWidth * 2);
      Graphics::Blit(q2, q3, f, 1);
      f->SetFloat("_StretchWidth", stretchWidth * 4);
      Graphics::Blit(q3, q2, f, 1);
      // A round goes to q3 and back, so the streaks are in q2 after any number of rounds,
      // including none.
      for (int i = 0; i < flareBlurIterations; ++i) {
        blurMaterial->SetVector("_BlurOffsets", Vector4(stretchWidth * 2 / aspect * oneOverBaseSize, 0, 0, 0));
        Graphics::Blit(q2, q3, blurMaterial.get());
        Graphics::Blit(q3, q2, blurMaterial.get());
      }
      if (flareMode == FlareMode::AnamorphicGhosts) {
        // q3 is free again here and serves as scratch for the ghosts drawn from the streaks.
        Vignette(1, q2, q3);
        FlareBlend(q3, q2);
      }
      // Until this point the streaks have left q1 alone, so it still holds the plain glow.
      AddTo(1, q2, q1);
    }
  }

  // 5. Over the picture.
  screenBlendMaterial->SetFloat("_Intensity", bloomIntensity);
  // Must be set after the flares, because Vignette puts the flare mask into the same slot of this
  // material.
  screenBlendMaterial->SetTexture("_ColorBuffer", source);
  Graphics::Blit(q1, destination, screenBlendMaterial.get(), finalPass);
  // Drops the reference, so the material does not hold on to the source after the frame.
  screenBlendMaterial->SetTexture("_ColorBuffer", static_cast<Texture*>(nullptr));
  RenderTexture::ReleaseTemporary(q1);
  RenderTexture::ReleaseTemporary(q2);
  RenderTexture::ReleaseTemporary(q3);
}

// In HDR the threshold is passed as it is with a scale of 1, so values above 1 stay usable.
// Otherwise it is capped and paired with a scale: 0.5 gives 2, and 1 or more gives about 1000.
void BloomFlareEffect::BrightFilter(float threshold, float maskValue, RenderTexture* from, RenderTexture* to, int pass) {
  // Guarded at 1: 1 / (1 - t) has no value there.
  const float t = std::min(threshold, 0.999f);
  brightPassMaterial->SetVector("_Threshold", usedHdr ? Vector4(threshold, 1, 0, 0) : Vector4(t, 1.0f / (1.0f - t), 0, 0));
  brightPassMaterial->SetFloat("_MaskValue", maskValue);
  Graphics::Blit(from, to, brightPassMaterial.get(), pass);
}

void BloomFlareEffect::AddTo(float amount, RenderTexture* from, RenderTexture* to) {
  addMaterial->SetFloat("_Intensity", amount);
  Graphics::Blit(from, to, addMaterial.get());
}

// The four tints are sent on every call, so changes to the colours or to flareIntensity show in
// the next frame.
void BloomFlareEffect::FlareBlend(RenderTexture* from, RenderTexture* to) {
  auto send = [&](const char* name, const Color& c) {
    const Color k = c * flareIntensity;
    ghostFlareMaterial->SetVector(name, Vector4(k.r, k.g, k.b, k.a));
  };
  send("_FlareColorA", flareColorA);
  send("_FlareColorB", flareColorB);
  send("_FlareColorC", flareColorC);
  send("_FlareColorD", flareColorD);
  Graphics::Blit(from, to, ghostFlareMaterial.get());
}

// With a flareMask the mask alone shapes the fade and amount is ignored.
void BloomFlareEffect::Vignette(float amount, RenderTexture* from, RenderTexture* to) {
  if (flareMask) {
    screenBlendMaterial->SetTexture("_ColorBuffer", flareMask);
    Graphics::Blit(from, to, screenBlendMaterial.get(), 3);
  } else {
    vignetteMaterial->SetFloat("_Intensity", amount);
    Graphics::Blit(from, to, vignetteMaterial.get());
  }
}

}  // namespace game
