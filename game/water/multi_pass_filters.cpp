/*
 * Runs five camera effects that need more than a plain one-material copy: box blur, glow,
 * automatic contrast, film grain and ambient occlusion. In each, Start turns the filter off when
 * the device or a shader falls short, OnRenderImage turns source into destination, and OnDisable
 * drops the materials. The picture usually passes through temporary render textures, which are
 * used in turn as input and output and released before the method returns. When something needed
 * is absent, OnRenderImage copies the picture unchanged, so the camera still gets an image. Only
 * automatic contrast carries picture data from one frame to the next, in two one-pixel targets.
 */
#include "water/multi_pass_filters.h"

#include <algorithm>
#include <cmath>

#include "water/water_literals.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/screen.h"
#include "engine/math/mathf.h"
#include "engine/math/random.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/system_info.h"

namespace game {

using namespace engine;

namespace {
// A material made once from a shader and kept out of saved scenes.
Material* MakeMaterial(std::shared_ptr<Material>& m, const std::shared_ptr<Shader>& s, HideFlags flags) {
  // An existing material is kept even if the shader field has changed since; the new shader takes
  // effect only after m is reset. With neither a material nor a shader the result is null, which
  // callers have to test for.
  if (!m && s) {
    m = std::make_shared<Material>(s);
    m->hideFlags = flags;
  }
  return m.get();
}
}  // namespace

// ---- BoxBlurFilter ----

void BoxBlurFilter::Describe(TypeInfo<BoxBlurFilter>& t) {
  t.summary("Softens the picture by a few widening four-tap passes at a quarter of its size.");
  t.field("iterations", &BoxBlurFilter::iterations).doc("passes after the downsample");
  t.field("blurSpread", &BoxBlurFilter::blurSpread).doc("texels added to the taps' distance per pass");
  t.field("blurShader", &BoxBlurFilter::blurShader).doc("shader of the blur passes");
}
ENGINE_REGISTER_TYPE(BoxBlurFilter)

Material* BoxBlurFilter::material() { return MakeMaterial(sharedMaterial, blurShader, HideFlags::DontSave); }

void BoxBlurFilter::Start() {
  // The order of the tests matters: material() can return null when blurShader is empty, so the
  // shader is checked before the result is dereferenced.
  if (!SystemInfo::supportsImageEffects() || !blurShader || !material()->shader()->isSupported()) setEnabled(false);
}

// The material is shared by all blurs, so this drops it for the others too; one that is still
// running makes it again on its next call to material().
void BoxBlurFilter::OnDisable() { sharedMaterial.reset(); }

void BoxBlurFilter::FourTapCone(RenderTexture* source, RenderTexture* dest, int iteration) {
  // Each pass reaches further than the last: with blurSpread 0.6 the taps sit 0.5, 1.1 and 1.7
  // texels out on both axes. Starting at half a texel puts the first taps between neighbouring
  // pixels.
  const float off = 0.5f + static_cast<float>(iteration) * blurSpread;
  Graphics::BlitMultiTap(source, dest, material(), {Vector2(-off, -off), Vector2(-off, off), Vector2(off, off), Vector2(off, -off)});
}

void BoxBlurFilter::DownSample4x(RenderTexture* source, RenderTexture* dest) {
  Graphics::BlitMultiTap(source, dest, material(), {Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)});
}

void BoxBlurFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  if (!material()) return Graphics::Blit(source, destination);
  // Integer division gives 0 for a side under 4 pixels, so each side is held at 1 or more.
  const int w = std::max(1, source->width() / 4), h = std::max(1, source->height() / 4);
  RenderTexture* a = RenderTexture::GetTemporary(w, h, 0);
  RenderTexture* b = RenderTexture::GetTemporary(w, h, 0);
  DownSample4x(source, a);
  // inA tells which of the two textures holds the newest result. With three iterations the passes
  // go a to b, b to a, a to b, and b is copied out; with none, the downsampled a is copied out as
  // it is.
  bool inA = true;
  for (int i = 0; i < iterations; ++i) {
    if (inA) FourTapCone(a, b, i);
    else FourTapCone(b, a, i);
    inA = !inA;
  }
  Graphics::Blit(inA ? a : b, destination);
  RenderTexture::ReleaseTemporary(a);
  RenderTexture::ReleaseTemporary(b);
}

// ---- GlowFilter ----

void GlowFilter::Describe(TypeInfo<GlowFilter>& t) {
  t.summary("Adds a blurred, tinted copy of the bright parts over the picture.");
  t.field("glowIntensity", &GlowFilter::glowIntensity).doc("0 to 10");
  t.field("blurIterations", &GlowFilter::blurIterations).doc("0 to 30");
  t.field("blurSpread", &GlowFilter::blurSpread).doc("texels, 0.5 to 1");
  t.field("glowTint", &GlowFilter::glowTint).doc("alpha: how much of the whole picture glows");
  t.field("compositeShader", &GlowFilter::compositeShader).doc("shader that adds the glow to the picture");
  t.field("blurShader", &GlowFilter::blurShader).doc("shader of the blur passes");
  t.field("downsampleShader", &GlowFilter::downsampleShader).doc("shader that shrinks the picture first");
}
ENGINE_REGISTER_TYPE(GlowFilter)

Material* GlowFilter::Make(std::shared_ptr<Material>& m, const std::shared_ptr<Shader>& s) {
  return MakeMaterial(m, s, HideFlags::DontSave);
}

void GlowFilter::Start() {
  if (!SystemInfo::supportsImageEffects()) return setEnabled(false);
  // A missing downsample shader is the one case that prints a message; the other missing or
  // unsupported shaders turn the filter off silently.
  if (!downsampleShader) {
    print(literals::missingDownsampleShaderMessage);
    return setEnabled(false);
  }
  for (auto* s : {&compositeShader, &blurShader, &downsampleShader})
    if (!*s || !(*s)->isSupported()) return setEnabled(false);
}

void GlowFilter::OnDisable() {
  compositeMaterial.reset();
  blurMaterial.reset();
  downsampleMaterial.reset();
}

void GlowFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Material* down = Make(downsampleMaterial, downsampleShader);
  Material* blur = Make(blurMaterial, blurShader);
  Material* composite = Make(compositeMaterial, compositeShader);
  if (!down || !blur || !composite) return Graphics::Blit(source, destination);
  // The limits are written back to the fields on each picture, so a value set out of range while
  // running is corrected here and not just at Start.
  glowIntensity = Mathf::Clamp(glowIntensity, 0.0f, 10.0f);
  blurIterations = std::clamp(blurIterations, 0, 30);
  blurSpread = Mathf::Clamp(blurSpread, 0.5f, 1.0f);
  const int w = std::max(1, source->width() / 4), h = std::max(1, source->height() / 4);
  RenderTexture* a = RenderTexture::GetTemporary(w, h, 0);
  RenderTexture* b = RenderTexture::GetTemporary(w, h, 0);
  down->setColor(Color(glowTint.r, glowTint.g, glowTint.b, glowTint.a / 4.0f));
  Graphics::BlitMultiTap(source, a, down, {Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)});
  // Intensity works in two stages. Up to 1 this alpha stays at 0.25 and only the composite's alpha
  // below grows; from 1 to 5 the composite is full and this one climbs to 1.25. An intensity of
  // 1.5 gives 0.25 + 0.125 = 0.375 here and 1 there. Above 5 neither changes further.
  blur->setColor(Color(1, 1, 1, 0.25f + Mathf::Clamp01((glowIntensity - 1.0f) / 4.0f)));
  bool inA = true;
  for (int i = 0; i < blurIterations; ++i) {
    const float off = 0.5f + static_cast<float>(i) * blurSpread;
    Graphics::BlitMultiTap(inA ? a : b, inA ? b : a, blur, {Vector2(off, off), Vector2(-off, off), Vector2(off, -off), Vector2(-off, -off)});
    inA = !inA;
  }
  // The plain picture has to be in destination first, because the composite pass draws the glow on
  // top of what is already there.
  Graphics::Blit(source, destination);
  composite->setColor(Color(1, 1, 1, Mathf::Clamp01(glowIntensity)));
  Graphics::Blit(inA ? a : b, destination, composite);  // added over the copy
  RenderTexture::ReleaseTemporary(a);
  RenderTexture::ReleaseTemporary(b);
}

// ---- AutoContrastFilter ----

void AutoContrastFilter::Describe(TypeInfo<AutoContrastFilter>& t) {
  t.summary("Brightens a dark picture and darkens a bright one, easing toward a target over time.");
  t.field("adaptationSpeed", &AutoContrastFilter::adaptationSpeed).doc("share of the way per thirtieth of a second");
  t.field("limitMinimum", &AutoContrastFilter::limitMinimum).doc("the adapted brightness never goes below this");
  t.field("limitMaximum", &AutoContrastFilter::limitMaximum).doc("nor above this");
  t.field("luminanceShader", &AutoContrastFilter::luminanceShader).doc("shader that measures each pixel's brightness");
  t.field("reduceShader", &AutoContrastFilter::reduceShader).doc("shader that halves the brightness picture down to one pixel");
  t.field("adaptShader", &AutoContrastFilter::adaptShader).doc("shader that eases the measured brightness over time");
  t.field("applyShader", &AutoContrastFilter::applyShader).doc("shader that scales the picture's contrast by it");
  t.state("currentTarget", &AutoContrastFilter::currentTarget).doc("which of the two kept brightness targets holds the latest");
  t.state("lastReductions", &AutoContrastFilter::lastReductions).doc("halvings the last picture needed to reach one pixel");
}
ENGINE_REGISTER_TYPE(AutoContrastFilter)

Material* AutoContrastFilter::Make(std::shared_ptr<Material>& m, const std::shared_ptr<Shader>& s) {
  return MakeMaterial(m, s, HideFlags::HideAndDontSave);
}

// Uses the same integer halving as the loop in OnRenderImage, so for equal sizes it matches
// lastReductions. The longer side decides: 5 x 3 goes to 2 x 1, then 1 x 1, giving 2, and 1920 x
// 1080 needs 10. A 1 x 1 picture needs none.
int AutoContrastFilter::Halvings(int width, int height) {
  int n = 0;
  while (width > 1 || height > 1) {
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    ++n;
  }
  return n;
}

void AutoContrastFilter::Start() {
  if (!SystemInfo::supportsImageEffects()) return setEnabled(false);
  for (auto* s : {&luminanceShader, &reduceShader, &adaptShader, &applyShader})
    if (!*s || !(*s)->isSupported()) return setEnabled(false);
}

void AutoContrastFilter::OnEnable() {
  for (auto& target : adaptationTargets) {
    // Existing targets keep their brightness. Creating even one clears adapted, so the next
    // picture sets the brightness outright; as OnDisable drops both targets, this happens each
    // time the filter is switched back on.
    if (target) continue;
    target = std::make_shared<RenderTexture>(1, 1, 24);  // the deepest depth buffer a target can have here
    target->hideFlags = HideFlags::HideAndDontSave;
    target->Create();
    adapted = false;
  }
}

void AutoContrastFilter::OnDisable() {
  for (auto& target : adaptationTargets) target.reset();
  luminanceMaterial.reset();
  reduceMaterial.reset();
  adaptMaterial.reset();
  applyMaterial.reset();
}

void AutoContrastFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Material* luminance = Make(luminanceMaterial, luminanceShader);
  Material* reduce = Make(reduceMaterial, reduceShader);
  Material* adapt = Make(adaptMaterial, adaptShader);
  Material* apply = Make(applyMaterial, applyShader);
  // Testing the first target is enough, since OnEnable creates both and OnDisable drops both.
  if (!luminance || !reduce || !adapt || !apply || !adaptationTargets[0]) return Graphics::Blit(source, destination);
  RenderTexture* t = RenderTexture::GetTemporary(source->width(), source->height(), 0);
  Graphics::Blit(source, t, luminance);
  lastReductions = 0;
  // Shrinks the brightness picture step by step to one pixel. Each smaller texture is filled
  // before the larger one is released, so just two are held at a time, and t ends as the 1 x 1
  // result that is released at the end of the method.
  while (t->width() > 1 || t->height() > 1) {
    RenderTexture* u = RenderTexture::GetTemporary(std::max(1, t->width() / 2), std::max(1, t->height() / 2), 0);
    Graphics::Blit(t, u, reduce);
    RenderTexture::ReleaseTemporary(t);
    t = u;
    ++lastReductions;
  }
  // The two targets swap roles on each picture: the earlier brightness is read from one while the
  // new one is written to the other, as a pass should not read the texture it is drawing into.
  const int previous = currentTarget;
  currentTarget = (previous + 1) % 2;
  // The power makes the easing follow elapsed time and not the number of frames. At the default
  // speed of 0.02, a frame of 1/30 second gives 1 - 0.98 = 0.02, and one of 1/60 second about
  // 0.01. The lower clamp keeps very short frames moving by at least 0.01.
  float lerp = Mathf::Clamp(1.0f - std::pow(1.0f - adaptationSpeed, 30.0f * Time::deltaTime()), 0.01f, 1.0f);
  // New targets hold nothing yet: the first picture adapts all the way instead of easing up from
  // black, which would flash the picture white for a moment.
  if (!adapted) lerp = 1;
  adapted = true;
  adapt->SetTexture("_CurTex", t);
  adapt->SetVector("_AdaptParams", Vector4(lerp, limitMinimum, limitMaximum, 0));
  Graphics::Blit(adaptationTargets[previous].get(), adaptationTargets[currentTarget].get(), adapt);
  apply->SetTexture("_AdaptTex", adaptationTargets[currentTarget].get());
  Graphics::Blit(source, destination, apply);
  // Unbinds the one-pixel texture before it goes back to the pool, so the material is not left
  // pointing at a temporary that may be handed out again.
  adapt->SetTexture("_CurTex", static_cast<Texture*>(nullptr));
  RenderTexture::ReleaseTemporary(t);
}

// ---- FilmGrainFilter ----

void FilmGrainFilter::Describe(TypeInfo<FilmGrainFilter>& t) {
  t.summary("Old film: grain and scratches that jump about a few times a second.");
  t.field("monochrome", &FilmGrainFilter::monochrome).doc("grey grain, through the RGB shader");
  t.field("rgbFallback", &FilmGrainFilter::rgbFallback).doc("set when the YUV shader cannot run");
  t.field("grainIntensityMin", &FilmGrainFilter::grainIntensityMin).doc("0 to 5");
  t.field("grainIntensityMax", &FilmGrainFilter::grainIntensityMax).doc("0 to 5");
  t.field("grainSize", &FilmGrainFilter::grainSize).doc("screen pixels per grain texel");
  t.field("scratchIntensityMin", &FilmGrainFilter::scratchIntensityMin).doc("faintest scratches");
  t.field("scratchIntensityMax", &FilmGrainFilter::scratchIntensityMax).doc("strongest scratches");
  t.field("scratchFps", &FilmGrainFilter::scratchFps).doc("scratch jumps per second, 1 to 30");
  t.field("scratchJitter", &FilmGrainFilter::scratchJitter).doc("how far the scratches jump each frame, in parts of the picture");
  t.field("grainTexture", &FilmGrainFilter::grainTexture).doc("the grain pattern");
  t.field("scratchTexture", &FilmGrainFilter::scratchTexture).doc("the scratch pattern");
  t.field("rgbShader", &FilmGrainFilter::rgbShader).doc("shader of the grain in colour");
  t.field("yuvShader", &FilmGrainFilter::yuvShader).doc("shader of the grain in brightness only");
}
ENGINE_REGISTER_TYPE(FilmGrainFilter)

void FilmGrainFilter::Start() {
  if (!SystemInfo::supportsImageEffects()) return setEnabled(false);
  if (!rgbShader || !yuvShader) {
    print(literals::missingNoiseShaderMessage);
    return setEnabled(false);
  }
  // The RGB shader must run because it is also the fallback; an unsupported YUV shader only sets
  // rgbFallback, and the filter carries on.
  if (!rgbShader->isSupported()) return setEnabled(false);
  if (!yuvShader->isSupported()) rgbFallback = true;
}

// The choice is made on each call, so switching monochrome while running takes effect on the next
// picture. The two materials are kept apart, and each is made when first needed.
Material* FilmGrainFilter::material() {
  if (rgbFallback || monochrome) return MakeMaterial(rgbMaterial, rgbShader, HideFlags::DontSave);
  return MakeMaterial(yuvMaterial, yuvShader, HideFlags::DontSave);
}

void FilmGrainFilter::OnDisable() {
  rgbMaterial.reset();
  yuvMaterial.reset();
}

void FilmGrainFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Material* m = material();
  if (!m || !grainTexture || !scratchTexture) return Graphics::Blit(source, destination);
  grainIntensityMin = Mathf::Clamp(grainIntensityMin, 0.0f, 5.0f);
  grainIntensityMax = Mathf::Clamp(grainIntensityMax, 0.0f, 5.0f);
  scratchIntensityMin = Mathf::Clamp(scratchIntensityMin, 0.0f, 5.0f);
  scratchIntensityMax = Mathf::Clamp(scratchIntensityMax, 0.0f, 5.0f);
  // Besides limiting the look, the lower bounds here and on grainSize keep the divisions below
  // away from zero.
  scratchFps = Mathf::Clamp(scratchFps, 1.0f, 30.0f);
  scratchJitter = Mathf::Clamp(scratchJitter, 0.0f, 1.0f);
  grainSize = Mathf::Clamp(grainSize, 0.1f, 50.0f);
  // Scratches stay near one place until the timer runs out. The new wait is random between 0 and 2
  // / scratchFps, which averages 1 / scratchFps: at 10 it lasts up to 0.2 seconds, 0.1 on average.
  if (scratchTimeLeft <= 0) {
    scratchTimeLeft = Random::value() * 2.0f / scratchFps;
    scratchX = Random::value();
    scratchY = Random::value();
  }
  scratchTimeLeft -= Time::deltaTime();
  m->SetTexture("_GrainTex", grainTexture);
  m->SetTexture("_ScratchTex", scratchTexture);
  const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
  // The random offset moves the grain on every picture. The scale is how often the texture repeats
  // across the screen: 1280 pixels with a 128-pixel texture and grainSize 2 gives 1280 / 128 / 2 =
  // 5 repeats, each texel covering 2 pixels.
  m->SetVector("_GrainOffsetScale", Vector4(Random::value(), Random::value(),
                                            sw / static_cast<float>(grainTexture->width()) / grainSize,
                                            sh / static_cast<float>(grainTexture->height()) / grainSize));
  // Scratches shake by up to scratchJitter around the position held since the last jump. Their
  // scale leaves out grainSize, so one texel covers one screen pixel.
  m->SetVector("_ScratchOffsetScale", Vector4(scratchX + Random::value() * scratchJitter, scratchY + Random::value() * scratchJitter,
                                              sw / static_cast<float>(scratchTexture->width()),
                                              sh / static_cast<float>(scratchTexture->height())));
  // Both strengths are drawn anew between their limits for each picture, which makes the effect
  // flicker.
  m->SetVector("_Intensity", Vector4(Random::Range(grainIntensityMin, grainIntensityMax),
                                     Random::Range(scratchIntensityMin, scratchIntensityMax), 0, 0));
  Graphics::Blit(source, destination, m);
}

// ---- AmbientOcclusionFilter ----

void AmbientOcclusionFilter::Describe(TypeInfo<AmbientOcclusionFilter>& t) {
  t.summary("Darkens creases and corners from the camera's depth.");
  t.field("radius", &AmbientOcclusionFilter::radius).doc("world units searched, 0.05 to 1");
  t.field("sampleCount", &AmbientOcclusionFilter::sampleCount).doc("0 low, 1 medium, 2 high: samples per pixel");
  t.field("occlusionIntensity", &AmbientOcclusionFilter::occlusionIntensity).doc("0.5 to 4");
  t.field("blurPasses", &AmbientOcclusionFilter::blurPasses).doc("0 to 4");
  t.field("downsampling", &AmbientOcclusionFilter::downsampling).doc("1 to 6");
  t.field("occlusionAttenuation", &AmbientOcclusionFilter::occlusionAttenuation).doc("0.2 to 2");
  t.field("minZ", &AmbientOcclusionFilter::minZ).doc("depth differences below this occlude nothing");
  t.field("randomTexture", &AmbientOcclusionFilter::randomTexture).doc("noise that turns the samples per pixel");
  t.field("shader", &AmbientOcclusionFilter::shader).doc("the occlusion shader, with its blur and composite passes");
  t.state("supported", &AmbientOcclusionFilter::supported).doc("the device can run the filter; off, the filter turns itself off");
}
ENGINE_REGISTER_TYPE(AmbientOcclusionFilter)

void AmbientOcclusionFilter::Start() {
  // Cleared first so that any early return leaves the filter marked as unable to run;
  // OnRenderImage checks this flag too.
  supported = false;
  if (!SystemInfo::supportsImageEffects() || !SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::Depth))
    return setEnabled(false);
  if (shader && shader->isSupported() && MakeMaterial(material, shader, HideFlags::HideAndDontSave))
    material->SetTexture("_RandomTexture", randomTexture);
  // The pass numbers used when drawing are fixed: 0 to 2 are picked by sampleCount, 3 is the blur
  // and 4 the composite. A shader with another number of passes is refused, as those numbers would
  // not fit it.
  if (!material || material->passCount() != kPasses) return setEnabled(false);
  supported = true;
}

void AmbientOcclusionFilter::OnEnable() {
  // Asks the camera for the depth picture that OnRenderImage depends on; without a camera or its
  // depth texture, the picture is passed on unchanged.
  if (Camera* cam = GetComponent<Camera>()) cam->depthTextureMode = DepthTextureMode::Depth;
}

void AmbientOcclusionFilter::OnDisable() { material.reset(); }

void AmbientOcclusionFilter::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Camera* cam = GetComponent<Camera>();
  if (!supported || !material || !cam || !cam->depthTexture()) return Graphics::Blit(source, destination);
  radius = Mathf::Clamp(radius, 0.05f, 1.0f);
  minZ = Mathf::Clamp(minZ, 0.00001f, 0.5f);
  occlusionIntensity = Mathf::Clamp(occlusionIntensity, 0.5f, 4.0f);
  occlusionAttenuation = Mathf::Clamp(occlusionAttenuation, 0.2f, 2.0f);
  blurPasses = std::clamp(blurPasses, 0, 4);
  downsampling = std::clamp(downsampling, 1, 6);

  const float far = cam->farClipPlane;
  // Half the height of the view at the far plane. With a 60 degree field of view and a far plane
  // at 1000, tan(30 degrees) x 1000 is about 577; multiplying by the aspect ratio gives half the
  // width for the corner.
  const float y = std::tan(cam->fieldOfView * Mathf::Deg2Rad * 0.5f) * far;
  material->SetVector("_FarCorner", Vector4(y * cam->aspect(), y, far, 0));
  material->SetVector("_ClipPlanes", Vector4(cam->nearClipPlane, far, 0, 0));
  const int w = std::max(1, source->width() / downsampling), h = std::max(1, source->height() / downsampling);
  // Without a noise texture a size of 1 stands in, so nothing is read through null or divided by
  // zero. With one, the scale tiles it to one noise texel per occlusion pixel: 960 / 64 = 15
  // repeats.
  const float nw = randomTexture ? static_cast<float>(randomTexture->width()) : 1.0f;
  const float nh = randomTexture ? static_cast<float>(randomTexture->height()) : 1.0f;
  material->SetVector("_NoiseScale", Vector4(static_cast<float>(w) / nw, static_cast<float>(h) / nh, 0, 0));
  // The attenuation goes in as its inverse; the clamp to at least 0.2 above keeps that finite, at
  // most 5.
  material->SetVector("_Params", Vector4(radius, minZ, 1.0f / occlusionAttenuation, occlusionIntensity));

  RenderTexture* occlusion = RenderTexture::GetTemporary(w, h, 0);
  // The enum's value is used directly as the pass number, so its order must match the shader's
  // first three passes.
  Graphics::Blit(source, occlusion, material.get(), static_cast<int>(sampleCount));
  if (blurPasses > 0) {
    RenderTexture* other = RenderTexture::GetTemporary(w, h, 0);
    for (int i = 0; i < blurPasses; ++i) {
      // Across, then down, a few texels apart.
      material->SetVector("_TexelOffsetScale", Vector4(1.5f / static_cast<float>(w), 0, 0, 0));
      // The texture being blurred goes in through _SSAO, while source is only the blit's nominal
      // input. Each round writes across into other and then down into occlusion, so the result is
      // back in occlusion whatever the number of rounds.
      material->SetTexture("_SSAO", occlusion);
      Graphics::Blit(source, other, material.get(), 3);
      material->SetVector("_TexelOffsetScale", Vector4(0, 1.5f / static_cast<float>(h), 0, 0));
      material->SetTexture("_SSAO", other);
      Graphics::Blit(source, occlusion, material.get(), 3);
    }
    RenderTexture::ReleaseTemporary(other);
  }
  // Needed in both cases: with no blur _SSAO has not been set for this picture, and after a blur
  // it still names other, which has just been released.
  material->SetTexture("_SSAO", occlusion);
  Graphics::Blit(source, destination, material.get(), 4);
  // Cleared before the release for the same reason as _CurTex in the contrast filter.
  material->SetTexture("_SSAO", static_cast<Texture*>(nullptr));
  RenderTexture::ReleaseTemporary(occlusion);
}

}  // namespace game
