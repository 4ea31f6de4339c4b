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
  t.field("hdrMode", &BloomFlareEffect::hdrMode);
  t.field("blurSpread", &BloomFlareEffect::blurSpread).doc("in steps of 1/512 of the picture");
  t.field("brightMaskValue", &BloomFlareEffect::brightMaskValue).doc("0..1: how much the picture's alpha weights the glow").range(0, 1);
  t.field("bloomIntensity", &BloomFlareEffect::bloomIntensity);
  t.field("bloomThreshold", &BloomFlareEffect::bloomThreshold).doc("brightness above which parts glow");
  t.field("bloomBlurIterations", &BloomFlareEffect::bloomBlurIterations).doc("at least one blur runs");
  t.field("lensFlares", &BloomFlareEffect::lensFlares);
  t.field("flareBlurIterations", &BloomFlareEffect::flareBlurIterations);
  t.field("flareMode", &BloomFlareEffect::flareMode);
  t.field("stretchWidth", &BloomFlareEffect::stretchWidth).doc("length of the streaks");
  t.field("flareIntensity", &BloomFlareEffect::flareIntensity);
  t.field("flareThreshold", &BloomFlareEffect::flareThreshold);
  t.field("flareColorA", &BloomFlareEffect::flareColorA);
  t.field("flareColorB", &BloomFlareEffect::flareColorB);
  t.field("flareColorC", &BloomFlareEffect::flareColorC);
  t.field("flareColorD", &BloomFlareEffect::flareColorD);
  t.field("flareMask", &BloomFlareEffect::flareMask).doc("none: a radial fade");
  t.field("screenBlendShader", &BloomFlareEffect::screenBlendShader);
  t.field("brightPassShader", &BloomFlareEffect::brightPassShader);
  t.field("blurShader", &BloomFlareEffect::blurShader);
  t.field("anamorphicFlareShader", &BloomFlareEffect::anamorphicFlareShader);
  t.field("ghostFlareShader", &BloomFlareEffect::ghostFlareShader);
  t.field("vignetteShader", &BloomFlareEffect::vignetteShader);
  t.field("addShader", &BloomFlareEffect::addShader);
  t.state("usedHdr", &BloomFlareEffect::usedHdr).doc("the last frame worked in half-float targets");
}
ENGINE_REGISTER_TYPE(BloomFlareEffect)

bool BloomFlareEffect::CheckResources() {
  // A device that cannot run the effect at all is not the shaders' fault: no error per shader.
  if (CheckSupport(false)) {
    screenBlendMaterial = CheckShaderAndCreateMaterial(screenBlendShader, screenBlendMaterial);
    brightPassMaterial = CheckShaderAndCreateMaterial(brightPassShader, brightPassMaterial);
    blurMaterial = CheckShaderAndCreateMaterial(blurShader, blurMaterial);
    anamorphicFlareMaterial = CheckShaderAndCreateMaterial(anamorphicFlareShader, anamorphicFlareMaterial);
    ghostFlareMaterial = CheckShaderAndCreateMaterial(ghostFlareShader, ghostFlareMaterial);
    vignetteMaterial = CheckShaderAndCreateMaterial(vignetteShader, vignetteMaterial);
    addMaterial = CheckShaderAndCreateMaterial(addShader, addMaterial);
  }
  if (!isSupported) ReportAutoDisable();
  return isSupported;
}

void BloomFlareEffect::OnDisable() {
  screenBlendMaterial.reset();
  brightPassMaterial.reset();
  blurMaterial.reset();
  anamorphicFlareMaterial.reset();
  ghostFlareMaterial.reset();
  vignetteMaterial.reset();
  addMaterial.reset();
}

void BloomFlareEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!CheckResources() || !enabled()) {
    Graphics::Blit(source, destination);
    return;
  }
  // 1. HDR only where the targets can hold it; the format follows the decision, so an 8-bit
  // fallback never reads its targets as half-float.
  bool hdr = false;
  if (hdrMode == BloomHdrMode::Auto) {
    const Camera* cam = OwnCamera();
    hdr = source->format() == RenderTextureFormat::ARGBHalf && cam && cam->hdr;
  } else {
    hdr = hdrMode == BloomHdrMode::On;
  }
  hdr = hdr && supportsHdrTargets;
  usedHdr = hdr;
  const int finalPass = hdr ? 1 : blendPass;
  const RenderTextureFormat fmt = hdr ? RenderTextureFormat::ARGBHalf : RenderTextureFormat::ARGB32;

  const int w = source->width(), h = source->height();
  const float aspect = AspectOf(*source);
  // 2. Down to a quarter.
  RenderTexture* half = Temp(w / 2, h / 2, fmt);
  RenderTexture* q1 = Temp(w / 4, h / 4, fmt);
  RenderTexture* q2 = Temp(w / 4, h / 4, fmt);
  RenderTexture* q3 = Temp(w / 4, h / 4, fmt);
  Graphics::Blit(source, half, screenBlendMaterial.get(), 2);
  Graphics::Blit(half, q1, screenBlendMaterial.get(), 2);
  RenderTexture::ReleaseTemporary(half);

  // 3. What glows.
  BrightFilter(bloomThreshold, brightMaskValue, q1, q2);

  // 4. Blur, at least once.
  bloomBlurIterations = std::max(bloomBlurIterations, 1);
  for (int i = 0; i < bloomBlurIterations; ++i) {
    const float spread = (1.0f + static_cast<float>(i) * 0.5f) * blurSpread;
    blurMaterial->SetVector("_BlurOffsets", Vector4(0, spread * oneOverBaseSize, 0, 0));
    Graphics::Blit(i == 0 ? q2 : q1, q3, blurMaterial.get());
    blurMaterial->SetVector("_BlurOffsets", Vector4(spread / aspect * oneOverBaseSize, 0, 0, 0));
    Graphics::Blit(q3, q1, blurMaterial.get());
  }

  // 5. Flares.
  if (lensFlares) {
    if (flareMode == FlareMode::Ghosting) {
      BrightFilter(flareThreshold, 0, q1, q3);
      Vignette(0.975f, q3, q2);
      FlareBlend(q2, q1);
    } else {
      Material* f = anamorphicFlareMaterial.get();
      const float ft = std::min(flareThreshold, 0.999f);
      f->SetVector("_Threshold", Vector4(ft, 1.0f / (1.0f - ft), 0, 0));
      const Color tint = flareColorA * flareColorA.a * flareIntensity;
      f->SetVector("_TintColor", Vector4(tint.r, tint.g, tint.b, tint.a));
      Graphics::Blit(q3, q2, f, 2);
      Graphics::Blit(q2, q3, f, 3);
      f->SetVector("_Offsets", Vector4(blurSpread / aspect * oneOverBaseSize, 0, 0, 0));
      f->SetFloat("_StretchWidth", stretchWidth);
      Graphics::Blit(q3, q2, f, 1);
      f->SetFloat("_StretchWidth", stretchWidth * 2);
      Graphics::Blit(q2, q3, f, 1);
      f->SetFloat("_StretchWidth", stretchWidth * 4);
      Graphics::Blit(q3, q2, f, 1);
      for (int i = 0; i < flareBlurIterations; ++i) {
        blurMaterial->SetVector("_BlurOffsets", Vector4(stretchWidth * 2 / aspect * oneOverBaseSize, 0, 0, 0));
        Graphics::Blit(q2, q3, blurMaterial.get());
        Graphics::Blit(q3, q2, blurMaterial.get());
      }
      if (flareMode == FlareMode::AnamorphicGhosts) {
        Vignette(1, q2, q3);
        FlareBlend(q3, q2);
      }
      AddTo(1, q2, q1);
    }
  }

  // 6. Over the picture.
  screenBlendMaterial->SetFloat("_Intensity", bloomIntensity);
  screenBlendMaterial->SetTexture("_ColorBuffer", source);
  Graphics::Blit(q1, destination, screenBlendMaterial.get(), finalPass);
  screenBlendMaterial->SetTexture("_ColorBuffer", static_cast<Texture*>(nullptr));
  RenderTexture::ReleaseTemporary(q1);
  RenderTexture::ReleaseTemporary(q2);
  RenderTexture::ReleaseTemporary(q3);
}

void BloomFlareEffect::BrightFilter(float threshold, float maskValue, RenderTexture* from, RenderTexture* to) {
  // Guarded at 1: 1 / (1 - t) has no value there.
  const float t = std::min(threshold, 0.999f);
  brightPassMaterial->SetVector("_Threshold", usedHdr ? Vector4(threshold, 1, 0, 0) : Vector4(t, 1.0f / (1.0f - t), 0, 0));
  brightPassMaterial->SetFloat("_MaskValue", maskValue);
  Graphics::Blit(from, to, brightPassMaterial.get());
}

void BloomFlareEffect::AddTo(float amount, RenderTexture* from, RenderTexture* to) {
  addMaterial->SetFloat("_Intensity", amount);
  Graphics::Blit(from, to, addMaterial.get());
}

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
