/*
 * Applies small full-screen effects to a camera's picture, each through one material built from
 * its shader. The base disables a filter that the device cannot run, builds the material on first
 * use and drops it on disable. A filter's OnRenderImage sets the material's inputs and blits
 * source to destination, or copies the picture unchanged when there is no material. The two
 * twisting filters share one helper that prepares the rotation, and the trail filter also keeps a
 * picture from frame to frame.
 */
#include "water/single_pass_filters.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/math/mathf.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/render/graphics.h"
#include "engine/render/system_info.h"

namespace game {

using namespace engine;

// ---- SimpleFilterBase ----

void SimpleFilterBase::Describe(TypeInfo<SimpleFilterBase>& t) {
  t.summary("The base of the small camera filters: each draws the camera's picture through one material made from its shader, and turns itself off where the device cannot run it.");
  t.field("shader", &SimpleFilterBase::shader).doc("the filter's shader; `shader/filters/NAME`"); }
ENGINE_REGISTER_TYPE(SimpleFilterBase)

void SimpleFilterBase::Start() {
  // A missing shader counts as unsupported. A disabled filter takes no part in drawing, so the
  // camera's picture goes through without it.
  if (!SystemInfo::supportsImageEffects() || !shader || !shader->isSupported()) setEnabled(false);
}

// Built on first use and then kept, so a shader assigned later is not picked up until the filter
// has been disabled and enabled again. Returns null when no shader is set, which callers must
// test.
Material* SimpleFilterBase::material() {
  if (!material_ && shader) {
    material_ = std::make_shared<Material>(shader);
    material_->hideFlags = HideFlags::HideAndDontSave;
  }
  return material_.get();
}

// Frees the material made here; the next call to material() makes a new one from the current
// shader.
void SimpleFilterBase::OnDisable() { material_.reset(); }

// ---- the small filters ----

void RampFilter::Describe(TypeInfo<RampFilter>& t) {
  t.summary("Recolours the picture through a ramp texture, by each channel's brightness.");  t.field("rampTexture", &RampFilter::rampTexture).doc("left: dark, right: bright"); }
ENGINE_REGISTER_TYPE(RampFilter)

void RampFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  // The picture must still reach the destination, so without a material it is copied as it is;
  // skipping the blit would leave the destination unwritten.
  if (!material()) return Graphics::Blit(source, destination);
  // Inputs are passed on each render, which lets a ramp swapped while the game runs show in the
  // next picture.
  material()->SetTexture("_RampTex", rampTexture);
  Graphics::Blit(source, destination, material());
}

void SquaredThresholdFilter::Describe(TypeInfo<SquaredThresholdFilter>& t) {
  t.summary("Draws dark outlines where neighbouring pixels differ by more than the threshold.");
  t.field("threshold", &SquaredThresholdFilter::threshold).doc("colour difference, 0 to 1, that counts as an edge");
}
ENGINE_REGISTER_TYPE(SquaredThresholdFilter)

void SquaredThresholdFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!material()) return Graphics::Blit(source, destination);
  // The field holds a plain colour difference and the shader receives its square: 0.2 is sent as
  // 0.04. A shader change has to keep comparing against the squared value.
  material()->SetFloat("_Threshold", threshold * threshold);
  Graphics::Blit(source, destination, material());
}

void RampGreyFilter::Describe(TypeInfo<RampGreyFilter>& t) {
  t.summary("Greys the picture, then colours the grey through a ramp texture, shifted by the offset.");
  t.field("rampTexture", &RampGreyFilter::rampTexture).doc("the colours the grey steps map to, left to right");
  t.field("rampOffset", &RampGreyFilter::rampOffset).doc("added to the grey before the ramp, -1 to 1");
}
ENGINE_REGISTER_TYPE(RampGreyFilter)

void RampGreyFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!material()) return Graphics::Blit(source, destination);
  material()->SetTexture("_RampTex", rampTexture);
  // Passed on without clamping, so keeping it between -1 and 1 is left to whoever sets it.
  material()->SetFloat("_RampOffset", rampOffset);
  Graphics::Blit(source, destination, material());
}

void PlainFilter::Describe(TypeInfo<PlainFilter>& t) {
  t.summary("A camera filter that draws the picture through its shader with nothing to set (the shipped one tones it sepia).");
}
ENGINE_REGISTER_TYPE(PlainFilter)

void PlainFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!material()) return Graphics::Blit(source, destination);
  // No properties are set, so the shader works from the picture and its own defaults.
  Graphics::Blit(source, destination, material());
}

void SwirlFilter::Describe(TypeInfo<SwirlFilter>& t) {
  t.summary("Twists the picture about a centre, most at the centre, not at all past the radius.");
  t.field("radius", &SwirlFilter::radius).doc("of the picture's width and height");
  t.field("angle", &SwirlFilter::angle).doc("degrees at the centre");
  t.field("center", &SwirlFilter::center).doc("in the picture, 0 to 1");
}
ENGINE_REGISTER_TYPE(SwirlFilter)

void SwirlFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!material()) return Graphics::Blit(source, destination);
  // The angle is handed over in degrees; RenderDistortion converts it and requires a material that
  // is not null, which the line above ensures.
  DistortionHelpers::RenderDistortion(material(), source, destination, angle, center, radius);
}

void VortexFilter::Describe(TypeInfo<VortexFilter>& t) {
  t.summary("A camera filter that twists the picture about a point, most at the middle and not at all beyond its radius.");
  t.field("radius", &VortexFilter::radius).doc("of the twisted region, in parts of the picture's width and height");
  t.field("angle", &VortexFilter::angle).doc("degrees of twist at the centre");
  t.field("center", &VortexFilter::center).doc("in the picture, 0 to 1 across and up");
}
ENGINE_REGISTER_TYPE(VortexFilter)

void VortexFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!material()) return Graphics::Blit(source, destination);
  // Takes the same path as SwirlFilter, so a change to the shared helper alters both.
  DistortionHelpers::RenderDistortion(material(), source, destination, angle, center, radius);
}

// ---- MotionTrailFilter ----

void MotionTrailFilter::Describe(TypeInfo<MotionTrailFilter>& t) {
  t.summary("Leaves a fading trail of earlier pictures behind moving things.");
  t.field("blurAmount", &MotionTrailFilter::blurAmount).doc("share of the earlier pictures kept each frame, at most 0.92");
  t.field("extraBlur", &MotionTrailFilter::extraBlur).doc("soften the trail too");
}
ENGINE_REGISTER_TYPE(MotionTrailFilter)

void MotionTrailFilter::Start() {
  // The trail lives in a render texture, so this is needed on top of the base's checks, which run
  // afterwards.
  if (!SystemInfo::supportsRenderTextures()) {
    setEnabled(false);
    return;
  }
  SimpleFilterBase::Start();
}

void MotionTrailFilter::OnDisable() {
  SimpleFilterBase::OnDisable();
  // Dropping the trail means that enabling the filter again starts from the current picture
  // instead of one from long before.
  accumulation.reset();
}

void MotionTrailFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  // The kept picture must match the source in size, so a first frame or a resized view starts a
  // new one.
  if (!accumulation || accumulation->width() != source->width() || accumulation->height() != source->height()) {
    accumulation = std::make_shared<RenderTexture>(source->width(), source->height(), 0);
    accumulation->hideFlags = HideFlags::HideAndDontSave;
    // A new render texture has no defined content, so it is seeded with the current picture;
    // blending over it then shows no garbage.
    Graphics::Blit(source, accumulation.get());
  }
  if (extraBlur) {
    // Shrinking to a quarter and stretching back smears the trail: 1920 by 1080 passes through 480
    // by 270. The texture is borrowed from a pool and must be returned.
    RenderTexture* small = RenderTexture::GetTemporary(source->width() / 4, source->height() / 4, 0);
    Graphics::Blit(accumulation.get(), small);
    Graphics::Blit(small, accumulation.get());
    RenderTexture::ReleaseTemporary(small);
  }
  if (!material()) return Graphics::Blit(source, destination);
  // The cap leaves the new picture a weight of at least 0.08; at 1 the trail would never fade and
  // the view would freeze. The clamped value is written back to the field.
  blurAmount = Mathf::Clamp(blurAmount, 0.0f, 0.92f);
  material()->SetTexture("_AccumTex", accumulation.get());
  // With a blurAmount of 0.8 the new picture weighs 0.2, and what is already there keeps 0.8 per
  // frame, so after 10 frames about 0.11 of it is left.
  material()->SetFloat("_SourceWeight", 1.0f - blurAmount);
  // Blended over what is already there: the new picture by its weight, the trail by the rest.
  Graphics::Blit(source, accumulation.get(), material());
  // The blend goes into the kept texture first and is copied out from there, so what is shown now
  // is also the start of the next frame's trail.
  Graphics::Blit(accumulation.get(), destination);
}

// ---- DistortionHelpers ----

void DistortionHelpers::RenderDistortion(Material* material, RenderTexture* source, RenderTexture* destination, float angle,
                                         Vector2 center, Vector2 radius) {
  // In an upside-down source the centre is mirrored and the twist reversed, so the result looks
  // the same: a centre y of 0.3 becomes 0.7 and 50 degrees become -50. Both are by-value
  // parameters, so the filter's settings are untouched.
  if (source && Flipped(*source)) {
    center.y = 1.0f - center.y;
    angle = -angle;
  }
  // A pure turn about the axis that points out of the picture, with no shift or scaling; the angle
  // is in degrees here.
  const Matrix4x4 rotation = Matrix4x4::TRS(Vector3::zero(), Quaternion::Euler(0, 0, angle), Vector3::one());
  material->SetMatrix("_RotationMatrix", rotation);
  material->SetVector("_CenterRadius", Vector4(center.x, center.y, radius.x, radius.y));
  // The same angle goes to the shader in radians, so 90 degrees arrive as about 1.571. It is taken
  // after the flip, so its sign agrees with the matrix.
  material->SetFloat("_Angle", angle * Mathf::Deg2Rad);
  Graphics::Blit(source, destination, material);
}

void DistortionHelpers::Blit(RenderTexture* source, RenderTexture* destination) { Graphics::Blit(source, destination); }

void DistortionHelpers::Blit(RenderTexture* source, RenderTexture* destination, Material* material) {
  Graphics::Blit(source, destination, material);
}

}  // namespace game
