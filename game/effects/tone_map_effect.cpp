/*
 * Maps an HDR picture to the display through one material whose pass is chosen by the mapping.
 * Four mappings need only an exposure and one blit, and the curve mapping first bakes
 * responseCurve into a texture. The adaptive ones shrink the picture to a single texel, feed that
 * into adaptedLuminance, which outlives the frame, and then map the full picture with it. The
 * temporaries of that path are released at its end, so a new exit between their creation and the
 * release would have to release them too.
 */
#include "effects/tone_map_effect.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/effect_common.h"
#include "effects/effect_literals.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

using namespace engine;
using namespace game::effects;

namespace game {

void ToneMapEffect::Describe(TypeInfo<ToneMapEffect>& t) {
  t.summary("Brings an HDR picture into the displayable range, by one of seven mappings");
  t.field("mapping", &ToneMapEffect::mapping).doc("0 photographic, 1 responseCurve, 2 exponential, 3 contrast, 4 filmic, 5 adaptive, 6 adaptive with a white point");
  t.field("luminanceSize", &ToneMapEffect::luminanceSize).doc("side of the square the luminance is measured in (adaptive; at least 2)");
  t.field("exposure", &ToneMapEffect::exposure).doc("at least 0.001");
  t.field("keyValue", &ToneMapEffect::keyValue).doc("middle grey of the adaptive mappings, at least 0.001");
  t.field("whiteLevel", &ToneMapEffect::whiteLevel).doc("luminance that maps to white (adaptive with white point)");
  t.field("adaptRate", &ToneMapEffect::adaptRate).doc("per second, at least 0.001");
  t.field("responseCurve", &ToneMapEffect::responseCurve).doc("mapping 1; empty: made from (0, 0) to (2, 1)");
  t.field("toneMapShader", &ToneMapEffect::toneMapShader).doc("shader of the mapping passes");
  t.state("chainLength", &ToneMapEffect::chainLength).doc("luminance targets used by the last adaptive frame");
}
ENGINE_REGISTER_TYPE(ToneMapEffect)

ToneMapEffect::ToneMapEffect() {
  Uses("toneMapShader", toneMapShader, toneMapMaterial);
}

ScreenEffectBase::DeviceNeeds ToneMapEffect::Needs() const { return {.hdr = true}; }

bool ToneMapEffect::CheckResources() {
  const bool ok = ScreenEffectBase::CheckResources();
  // Made only once the curve mapping is chosen, and kept when the mapping changes again. The
  // result of the base check is passed on unchanged.
  if (!curveTexture && mapping == ToneMapping::ResponseCurve) {
    curveTexture = std::make_shared<Texture2D>(256, 1);
    curveTexture->filterMode = FilterMode::Bilinear;
    // Clamping makes a lookup past the end of the curve take the last texel instead of wrapping
    // round to the first.
    curveTexture->wrapMode = TextureWrapMode::Clamp;
    curveTexture->hideFlags = HideFlags::DontSave;
  }
  return ok;
}

float ToneMapEffect::UpdateCurve() {
  // The default is stored in the setting itself, so an empty curve stays filled after the first
  // call.
  if (responseCurve.length() == 0) responseCurve = AnimationCurve{Keyframe(0, 0), Keyframe(2, 1)};
  const float range = responseCurve.length() > 0 ? responseCurve[responseCurve.length() - 1].time : 1.0f;
  if (curveTexture) {
    for (int i = 0; i <= 255; ++i) {
      const float t = static_cast<float>(i) / 255.0f;
      const float v = responseCurve.Evaluate(t * range);
      curveTexture->SetPixel(i, 0, Color(v, v, v, 1));
    }
    curveTexture->Apply();
  }
  // A curve ending at time 0 has no range to spread over.
  return range > 0 ? 1.0f / range : 1.0f;
}

bool ToneMapEffect::CreateAdaptedTarget() {
  // An existing target is left alone, because clearing it would throw away the luminance carried
  // over from earlier frames.
  if (adaptedLuminance) return false;
  adaptedLuminance = std::make_unique<RenderTexture>(1, 1, 0, RenderTextureFormat::ARGBHalf);
  adaptedLuminance->hideFlags = HideFlags::DontSave;
  adaptedLuminance->Create();
  // Clearing needs the target to be active; the previous one is put back so that the caller's
  // drawing does not end up in this texel.
  RenderTexture* previous = RenderTexture::active();
  RenderTexture::setActive(adaptedLuminance.get());
  GL::Clear(false, true, Color::white());
  RenderTexture::setActive(previous);
  return true;
}

void ToneMapEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!ReadyOrCopy(source, destination)) return;
  Material* m = toneMapMaterial.get();
  // The limit is written back to the setting, so a value of 0 reads as 0.001 from then on.
  exposure = std::max(exposure, 0.001f);
  auto simple = [&](float value, int pass) {
    m->SetFloat("_Exposure", value);
    Graphics::Blit(source, destination, m, pass);
  };
  switch (mapping) {
    case ToneMapping::ResponseCurve:
      m->SetFloat("_RangeScale", UpdateCurve());
      m->SetTexture("_Curve", curveTexture);
      Graphics::Blit(source, destination, m, 4);
      return;
    case ToneMapping::Photographic: simple(exposure, 6); return;
    case ToneMapping::Exponential: simple(exposure, 5); return;
    case ToneMapping::Contrast: simple(exposure, 8); return;
    // Filmic gets half the exposure: the default 1.5 arrives in the shader as 0.75.
    case ToneMapping::Filmic: simple(exposure * 0.5f, 7); return;
    default: break;
  }
  // A square below 2 pixels would leave no luminance chain to measure with.
  if (luminanceSize < 2) {
    Log::Error(effect_literals::luminanceSizeError);
    Graphics::Blit(source, destination);
    return;
  }
  CreateAdaptedTarget();
  const int s = luminanceSize;
  RenderTexture* square = Temp(s, s, RenderTextureFormat::ARGBHalf);
  Graphics::Blit(source, square);
  // A side of 256 gives 8 targets, from 128 down to 1. A side of 300 also gives 8, as the
  // logarithm is rounded down: 150, 75, 37, 18, 9, 4, 2, 1. Either way the last is a single texel,
  // which the adaptation blit below relies on.
  const int count = static_cast<int>(std::floor(std::log2(static_cast<float>(square->width()))));
  std::vector<RenderTexture*> chain;
  for (int i = 0; i < count; ++i) {
    const int side = square->width() >> (i + 1);
    chain.push_back(Temp(side, side, RenderTextureFormat::ARGBHalf));
  }
  chainLength = count;
  // Pass 1 is run once, on the way into the first target; the later steps only shrink its result,
  // through pass 9 for AdaptiveWhite and by plain copies otherwise.
  Graphics::Blit(square, chain[0], m, 1);
  for (int i = 0; i + 1 < count; ++i) {
    if (mapping == ToneMapping::AdaptiveWhite) Graphics::Blit(chain[static_cast<size_t>(i)], chain[static_cast<size_t>(i) + 1], m, 9);
    else Graphics::Blit(chain[static_cast<size_t>(i)], chain[static_cast<size_t>(i) + 1]);
  }
  adaptRate = std::max(adaptRate, 0.001f);
  m->SetFloat("_AdaptionSpeed", adaptRate);
  m->SetFloat("_FrameTime", Time::deltaTime());
  // Must come before the mapping passes, which read adaptedLuminance as _SmallTex. The target is
  // not cleared first and still holds the last frame's value when the pass starts.
  Graphics::Blit(chain.back(), adaptedLuminance.get(), m, 2);
  keyValue = std::max(keyValue, 0.001f);
  // The white level goes in squared: the default 2 is sent as 4.
  m->SetVector("_HdrParams", Vector4(keyValue, keyValue, keyValue, whiteLevel * whiteLevel));
  m->SetTexture("_SmallTex", adaptedLuminance.get());
  if (mapping == ToneMapping::Adaptive) {
    Graphics::Blit(source, destination, m, 0);
  } else if (mapping == ToneMapping::AdaptiveWhite) {
    Graphics::Blit(source, destination, m, 10);
  } else {
    // Reached by a mapping value outside the enum, since the switch lets it through. There is no
    // return here, so the targets are still released.
    Log::Error(effect_literals::badMappingError);
    Graphics::Blit(source, destination);
  }
  // The next frame draws into adaptedLuminance with this same material, which must not have that
  // target bound as a texture meanwhile.
  m->SetTexture("_SmallTex", static_cast<Texture*>(nullptr));
  for (RenderTexture* rt : chain) RenderTexture::ReleaseTemporary(rt);
  RenderTexture::ReleaseTemporary(square);
}

}  // namespace game
