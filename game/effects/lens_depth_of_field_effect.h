#pragma once
// LensDepthOfFieldEffect: depth of field as a lens gives it, blurring before and behind a focal
// distance at low resolution, with bright out-of-focus spots drawn as bokeh discs.
#include "effects/screen_effect_base.h"

namespace game {

enum class LensDofQuality { BackgroundOnly = 0, BackgroundAndForeground = 1 };

class LensDepthOfFieldEffect : public ScreenEffectBase {
  ENGINE_TYPE(LensDepthOfFieldEffect, ScreenEffectBase)
 public:
  static void Describe(engine::TypeInfo<LensDepthOfFieldEffect>& t);
  static constexpr int kMaxBlurIterations = 6;
  static constexpr int kMinLowResolution = 2;  // the blur never runs on fewer pixels a side
  // Settings, in the order of their first listing.
  LensDofQuality quality = LensDofQuality::BackgroundAndForeground;
  int resolution = 4;                   // divider of the blur's size
  bool simpleTweakMode = true;          // one focal distance and smoothness, the fades from them
  float focalDistance = 1.0f;           // world units to the focus
  float smoothness = 0.5f;              // simple mode: how gently the blur sets in
  float backgroundCurve = 1.0f;         // power of the fade behind the focus
  float foregroundCurve = 1.0f;         // power of the fade before it
  float backgroundDistance = 2.0f;      // full mode: world units over which the background fades in
  float foregroundDistance = 2.0f;      // full mode: the same before the focus
  float focalSize = 0.1f;               // sharp range around the focus, in world units
  int blurIterations = 2;               // 1..kMaxBlurIterations
  float maxBlurSpread = 1.75f;          // blur spread, in steps of oneOverBaseSize
  float foregroundBlurExtrude = 1.15f;  // texels the foreground's blur spreads over what is behind
  int blurSampleCount = 1;              // 1: plain rounds; 2: each round twice as wide again
  float foregroundOverlap = 1.25f;      // weight of the foreground's spread blur
  float oneOverBaseSize = 1.0f / 512.0f;
  bool bokeh = false;                   // draw bright out-of-focus spots as discs
  float bokehScale = 2.4f;              // disc size
  float bokehIntensity = 0.15f;
  float bokehThresholdContrast = 0.1f;  // how much brighter than its surroundings a spot must be
  float bokehThresholdLuminance = 0.55f;
  int bokehDownsample = 1;              // one sprite per this many low-resolution pixels
  std::shared_ptr<engine::Shader> dofShader;
  std::shared_ptr<engine::Shader> bokehShader;  // optional
  // State.
  bool bokehSupport = true;  // the bokeh shader runs here
  int spritesDrawn = 0;      // sprites of the last bokeh pass
  bool bokehAsPoints = true;  // the last bokeh pass drew its sprites as points, not quads
  float bokehPointLimit = 0;  // the widest point this device draws, in pixels
  std::shared_ptr<engine::Material> dofMaterial, bokehMaterial;

  LensDepthOfFieldEffect();
  DeviceNeeds Needs() const override;
  void CheckMoreResources() override;
  void OnDisable() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

}  // namespace game
