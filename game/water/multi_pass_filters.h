#pragma once
// The larger camera filters, each with its own materials: box blur, glow, automatic contrast,
// film grain and ambient occlusion.
#include <memory>

#include "engine/core/script_component.h"
#include "engine/math/color.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"
#include "engine/render/texture2d.h"

namespace game {

// Softens the picture by a few widening four-tap passes at a quarter of its size.
class BoxBlurFilter : public engine::ScriptComponent {
  ENGINE_TYPE(BoxBlurFilter, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<BoxBlurFilter>& t);
  int iterations = 3;        // passes after the downsample
  float blurSpread = 0.6f;   // texels added to the taps' distance per pass
  std::shared_ptr<engine::Shader> blurShader;
  static inline std::shared_ptr<engine::Material> sharedMaterial;  // one for every blur

  void Start() override;
  void OnDisable() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  engine::Material* material();
  void FourTapCone(engine::RenderTexture* source, engine::RenderTexture* dest, int iteration);
  void DownSample4x(engine::RenderTexture* source, engine::RenderTexture* dest);
};

// Adds a blurred, tinted copy of the bright parts over the picture.
class GlowFilter : public engine::ScriptComponent {
  ENGINE_TYPE(GlowFilter, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<GlowFilter>& t);
  float glowIntensity = 1.5f;  // 0 to 10
  int blurIterations = 3;      // 0 to 30
  float blurSpread = 0.7f;     // texels, 0.5 to 1
  engine::Color glowTint{1, 1, 1, 0};  // alpha: how much of the whole picture glows
  std::shared_ptr<engine::Shader> compositeShader, blurShader, downsampleShader;
  std::shared_ptr<engine::Material> compositeMaterial, blurMaterial, downsampleMaterial;

  void Start() override;
  void OnDisable() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

 private:
  engine::Material* Make(std::shared_ptr<engine::Material>& m, const std::shared_ptr<engine::Shader>& s);
};

// Brightens a dark picture and darkens a bright one, easing toward a target over time.
class AutoContrastFilter : public engine::ScriptComponent {
  ENGINE_TYPE(AutoContrastFilter, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<AutoContrastFilter>& t);
  float adaptationSpeed = 0.02f;  // share of the way per thirtieth of a second
  float limitMinimum = 0.2f;      // the adapted brightness never goes below this
  float limitMaximum = 0.6f;      // nor above this
  std::shared_ptr<engine::Shader> luminanceShader, reduceShader, adaptShader, applyShader;

  // State.
  std::shared_ptr<engine::RenderTexture> adaptationTargets[2];  // 1 x 1, used in turn
  int currentTarget = 0;
  int lastReductions = 0;  // halvings the last picture needed to reach one pixel
  bool adapted = false;    // the targets hold an adapted brightness
  std::shared_ptr<engine::Material> luminanceMaterial, reduceMaterial, adaptMaterial, applyMaterial;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  // How many halvings (each side halved, never below 1) take width x height to 1 x 1.
  static int Halvings(int width, int height);

 private:
  engine::Material* Make(std::shared_ptr<engine::Material>& m, const std::shared_ptr<engine::Shader>& s);
};

// Old film: grain and scratches that jump about a few times a second.
class FilmGrainFilter : public engine::ScriptComponent {
  ENGINE_TYPE(FilmGrainFilter, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<FilmGrainFilter>& t);
  bool monochrome = true;     // grey grain, through the RGB shader
  bool rgbFallback = false;   // set when the YUV shader cannot run
  float grainIntensityMin = 0.1f, grainIntensityMax = 0.2f;  // 0 to 5
  float grainSize = 2.0f;     // screen pixels per grain texel
  float scratchIntensityMin = 0.05f, scratchIntensityMax = 0.25f;
  float scratchFps = 10;      // scratch jumps per second, 1 to 30
  float scratchJitter = 0.01f;
  std::shared_ptr<engine::Texture2D> grainTexture, scratchTexture;
  std::shared_ptr<engine::Shader> rgbShader, yuvShader;
  std::shared_ptr<engine::Material> rgbMaterial, yuvMaterial;
  float scratchTimeLeft = 0, scratchX = 0, scratchY = 0;

  void Start() override;
  void OnDisable() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  engine::Material* material();
};

enum class OcclusionSamples { Low = 0, Medium = 1, High = 2 };

// Darkens creases and corners from the camera's depth.
class AmbientOcclusionFilter : public engine::ScriptComponent {
  ENGINE_TYPE(AmbientOcclusionFilter, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<AmbientOcclusionFilter>& t);
  float radius = 0.4f;                  // world units searched, 0.05 to 1
  OcclusionSamples sampleCount = OcclusionSamples::Medium;
  float occlusionIntensity = 1.5f;      // 0.5 to 4
  int blurPasses = 2;                   // 0 to 4
  int downsampling = 2;                 // 1 to 6
  float occlusionAttenuation = 1.0f;    // 0.2 to 2
  float minZ = 0.01f;                   // depth differences below this occlude nothing
  std::shared_ptr<engine::Texture2D> randomTexture;
  std::shared_ptr<engine::Shader> shader;
  std::shared_ptr<engine::Material> material;
  bool supported = false;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
  static constexpr int kPasses = 5;  // three sample counts, the blur, the composite
};

}  // namespace game
