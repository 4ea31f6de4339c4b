#pragma once
// The small camera filters: each draws the camera's picture through one material made, on first
// use, from its shader. DistortionHelpers serves the two swirls.
#include <memory>

#include "engine/core/script_component.h"
#include "engine/math/vector2.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"
#include "engine/render/texture2d.h"

namespace game {

class SimpleFilterBase : public engine::ScriptComponent {
  ENGINE_TYPE(SimpleFilterBase, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<SimpleFilterBase>& t);
  std::shared_ptr<engine::Shader> shader;  // set in the scene

  void Start() override;
  void OnDisable() override;
  // Made from `shader` on first use; gone when the filter is disabled.
  engine::Material* material();

 private:
  std::shared_ptr<engine::Material> material_;
};

// Recolours the picture through a ramp texture, by each channel's brightness.
class RampFilter : public SimpleFilterBase {
  ENGINE_TYPE(RampFilter, SimpleFilterBase)
 public:
  static void Describe(engine::TypeInfo<RampFilter>& t);
  std::shared_ptr<engine::Texture2D> rampTexture;  // left: dark, right: bright
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

// Draws dark outlines where neighbouring pixels differ by more than the threshold.
class SquaredThresholdFilter : public SimpleFilterBase {
  ENGINE_TYPE(SquaredThresholdFilter, SimpleFilterBase)
 public:
  static void Describe(engine::TypeInfo<SquaredThresholdFilter>& t);
  float threshold = 0.2f;  // colour difference, 0 to 1, that counts as an edge
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

// Greys the picture, then colours the grey through a ramp texture, shifted by the offset.
class RampGreyFilter : public SimpleFilterBase {
  ENGINE_TYPE(RampGreyFilter, SimpleFilterBase)
 public:
  static void Describe(engine::TypeInfo<RampGreyFilter>& t);
  std::shared_ptr<engine::Texture2D> rampTexture;
  float rampOffset = 0;  // added to the grey before the ramp, -1 to 1
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

// Draws the picture through its shader with nothing to set (the shipped one tones it sepia).
class PlainFilter : public SimpleFilterBase {
  ENGINE_TYPE(PlainFilter, SimpleFilterBase)
 public:
  static void Describe(engine::TypeInfo<PlainFilter>& t);
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

// Twists the picture about a centre, most at the centre, not at all past the radius.
class SwirlFilter : public SimpleFilterBase {
  ENGINE_TYPE(SwirlFilter, SimpleFilterBase)
 public:
  static void Describe(engine::TypeInfo<SwirlFilter>& t);
  engine::Vector2 radius{0.3f, 0.3f};  // of the picture's width and height
  float angle = 50;                     // degrees at the centre
  engine::Vector2 center{0.5f, 0.5f};   // in the picture, 0 to 1
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

class VortexFilter : public SimpleFilterBase {
  ENGINE_TYPE(VortexFilter, SimpleFilterBase)
 public:
  static void Describe(engine::TypeInfo<VortexFilter>& t);
  engine::Vector2 radius{0.4f, 0.4f};
  float angle = 50;
  engine::Vector2 center{0.5f, 0.5f};
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

// Leaves a fading trail of earlier pictures behind moving things.
class MotionTrailFilter : public SimpleFilterBase {
  ENGINE_TYPE(MotionTrailFilter, SimpleFilterBase)
 public:
  static void Describe(engine::TypeInfo<MotionTrailFilter>& t);
  float blurAmount = 0.8f;  // share of the earlier pictures kept each frame, at most 0.92
  bool extraBlur = false;   // soften the trail too
  std::shared_ptr<engine::RenderTexture> accumulation;

  void Start() override;
  void OnDisable() override;
  void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;
};

class DistortionHelpers {
 public:
  // Hands the material the rotation by `angle` about z, (center, radius) and the angle in
  // radians, then blits. Into a flipped target the centre is mirrored and the angle reversed.
  static void RenderDistortion(engine::Material* material, engine::RenderTexture* source, engine::RenderTexture* destination,
                               float angle, engine::Vector2 center, engine::Vector2 radius);
  static void Blit(engine::RenderTexture* source, engine::RenderTexture* destination);
  static void Blit(engine::RenderTexture* source, engine::RenderTexture* destination, engine::Material* material);
  // Whether a texture is drawn upside down (its texel height negative). Ours never are; the
  // swirls still honour it.
  static bool Flipped(const engine::Texture& t) { return t.texelSize().y < 0; }
};

}  // namespace game
