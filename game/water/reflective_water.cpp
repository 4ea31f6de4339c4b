/*
 * Animates the water material on update and, for the full surface, prepares its helper pictures
 * just before a camera draws it. OnWillRenderObject settles the mode, gets the targets and helper
 * cameras that mode needs, renders the reflection and then the refraction, and last selects the
 * matching shader keyword. The textures are shared by all viewers of a surface, while helper
 * cameras are kept per viewer. A static flag covers the whole preparation, so water met during a
 * helper render does not start another. Release drops the textures and helpers, and they are built
 * again when next needed.
 */
#include "water/reflective_water.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "water/water_literals.h"
#include "water/water_math.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/quality_settings.h"
#include "engine/render/skybox.h"
#include "engine/render/system_info.h"

namespace game {

using namespace engine;

void SimpleWaterAnimator::Describe(TypeInfo<SimpleWaterAnimator>& t) {
  t.summary("Scrolls the two wave layers of its object's water material by the material's wave speed.");
}
ENGINE_REGISTER_TYPE(SimpleWaterAnimator)

void SimpleWaterAnimator::Update() {
  MeshRenderer* r = GetComponent<MeshRenderer>();
  // The wave settings are read from the material itself, so without a renderer or a material there
  // is nothing to scroll.
  if (!r || !r->sharedMaterial()) return;
  Material* m = r->sharedMaterial();
  const Vector4 speed = m->GetVector(literals::waveSpeedProperty);
  const float scale = m->GetFloat(literals::waveScaleProperty);
  const float t = Time::time() / 20.0f;
  // The scroll distance grows with time, speed and scale. With speed 20, scale 0.1 and time 16, t
  // is 0.8 and the offset 1.6, which the next step wraps to 0.6.
  Vector4 offset = speed * (t * scale);
  // A wave texture repeats after one whole unit, so dropping whole units changes nothing visible
  // and keeps the numbers small.
  offset = Vector4(Mathf::Repeat(offset.x, 1), Mathf::Repeat(offset.y, 1), Mathf::Repeat(offset.z, 1), Mathf::Repeat(offset.w, 1));
  m->SetVector(literals::waveOffsetProperty, offset);
  // The wave scale has to be nonzero, as it is divided by here. A scale of 0.1 stretches the first
  // layer by 10 and the second, at 0.45 of that, by 4.5.
  const Vector3 s(1 / scale, 1 / scale, 1);
  m->SetMatrix(literals::waveMatrixProperty, Matrix4x4::TRS(Vector3(offset.x, offset.y, 0), Quaternion::identity(), s));
  m->SetMatrix(literals::waveMatrix2Property, Matrix4x4::TRS(Vector3(offset.z, offset.w, 0), Quaternion::identity(), s * 0.45f));
}

void ReflectiveWater::Describe(TypeInfo<ReflectiveWater>& t) {
  t.summary("A flat water surface drawn by its material's shader.");
  t.field("waterMode", &ReflectiveWater::waterMode).doc("the mode wanted");
  t.field("disablePixelLights", &ReflectiveWater::disablePixelLights).doc("helper views drawn without per-pixel lights");
  t.field("textureSize", &ReflectiveWater::textureSize).doc("pixels across both helper targets");
  t.field("clipPlaneOffset", &ReflectiveWater::clipPlaneOffset).doc("world units above the surface where the helpers clip");
  t.field("reflectLayers", &ReflectiveWater::reflectLayers).doc("layer mask of the reflection (the water layer never shows)");
  t.field("refractLayers", &ReflectiveWater::refractLayers).doc("layer mask of the refraction (the water layer never shows)");
  t.state("hardwareMode", &ReflectiveWater::hardwareMode).doc("the best the material and device allow");
  t.state("reflectionTextureSize", &ReflectiveWater::reflectionTextureSize).doc("pixels across the reflection target made");
  t.state("refractionTextureSize", &ReflectiveWater::refractionTextureSize).doc("pixels across the refraction target made");
  t.global("renderingWater", &ReflectiveWater::renderingWater).doc("Set while a surface is being prepared, so the helpers' own renders draw water without preparing it again.");
  t.global("helperRenders", &ReflectiveWater::helperRenders).doc("Helper renders made since start, for tests and the frame counter of the lake scene.");
}
ENGINE_REGISTER_TYPE(ReflectiveWater)

void ReflectiveWater::Update() {
  MeshRenderer* r = GetComponent<MeshRenderer>();
  if (!r || !r->sharedMaterial()) return;
  Material* m = r->sharedMaterial();
  const Vector4 speed = m->GetVector(literals::waveSpeedProperty);
  const float scale = m->GetFloat(literals::waveScaleProperty);
  // The components are x and y for the first wave layer, z and w for the second. The second gets
  // its own smaller factors, so the two layers do not line up into one visible pattern.
  const Vector4 scale4(scale, scale, scale * 0.4f, scale * 0.45f);
  // Kept in double through the product, because a float would lose the fine steps of the scroll
  // after a long time in one level.
  const double t = Time::timeSinceLevelLoad() / 20.0;
  // The IEEE remainder keeps the offsets within half a wave of zero, however long the level runs.
  auto wrap = [t](float sp, float sc) { return static_cast<float>(std::remainder(static_cast<double>(sp) * sc * t, 1.0)); };
  // The remainder goes to the nearest whole number, so offsets can be negative: speed 20, scale
  // 0.1 and 16 seconds give 1.6, which becomes -0.4. SimpleWaterAnimator would give 0.6, the same
  // place in a repeating wave.
  const Vector4 offset(wrap(speed.x, scale4.x), wrap(speed.y, scale4.y), wrap(speed.z, scale4.z), wrap(speed.w, scale4.w));
  m->SetVector(literals::waveOffsetProperty, offset);
  m->SetVector(literals::waveScale4Property, scale4);
  // Extents are half sizes, hence the doubling. The surface lies flat, so its x and z sizes set
  // how often the waves repeat: 50 units across at scale 0.1 give 5 repeats.
  const Vector3 size = r->bounds().extents * 2.0f;
  m->SetMatrix(literals::waveMatrixProperty, Matrix4x4::TRS(Vector3(offset.x, offset.y, 0), Quaternion::identity(),
                                                           Vector3(size.x * scale4.x, size.z * scale4.y, 1)));
  m->SetMatrix(literals::waveMatrix2Property, Matrix4x4::TRS(Vector3(offset.z, offset.w, 0), Quaternion::identity(),
                                                            Vector3(size.x * scale4.z, size.z * scale4.w, 1)));
}

// Asks the device first and the material second. A missing renderer or material, or a tag that is
// neither of the two known values, ends in Simple, the mode that needs no helper pictures.
WaterRenderMode ReflectiveWater::DetectHardwareMode() const {
  if (!SystemInfo::supportsRenderTextures()) return WaterRenderMode::Simple;
  MeshRenderer* r = GetComponent<MeshRenderer>();
  if (!r || !r->sharedMaterial()) return WaterRenderMode::Simple;
  const std::string mode = r->sharedMaterial()->GetTag(literals::waterModeTag, false);
  if (mode == literals::waterModeRefractive) return WaterRenderMode::Refractive;
  if (mode == literals::waterModeReflective) return WaterRenderMode::Reflective;
  return WaterRenderMode::Simple;
}

void ReflectiveWater::OnWillRenderObject() {
  MeshRenderer* r = GetComponent<MeshRenderer>();
  Camera* cam = Camera::current();
  // The flag is static, so it holds back every water surface, not just this one: two surfaces that
  // see each other would otherwise prepare one another without end. Nothing returns between here
  // and the end of the method, where it is cleared.
  if (!enabled() || !r || !r->sharedMaterial() || !r->enabled() || !cam || renderingWater) return;
  renderingWater = true;
  Material* material = r->sharedMaterial();

  hardwareMode = DetectHardwareMode();
  // Works because the enum is ordered by cost. A material that allows Reflective (1) with
  // Refractive (2) wanted gives Reflective; the wish can lower the mode but not raise it above
  // what is allowed.
  const WaterRenderMode mode = std::min(hardwareMode, waterMode);
  // These stay null when the mode does not call for them; CopyCameraSettings and the branches
  // below test for that.
  Camera* refl = nullptr;
  Camera* refr = nullptr;
  CreateWaterObjects(*cam, mode, refl, refr);

  const Vector3 p = transform()->position();
  const Vector3 n = transform()->up();
  // The light count is a global quality setting, so it is saved before being zeroed and put back
  // once both helpers have drawn; otherwise the main view would lose its per-pixel lights.
  const int oldPixelLights = QualitySettings::pixelLightCount;
  if (disablePixelLights) QualitySettings::pixelLightCount = 0;
  CopyCameraSettings(*cam, refl);
  CopyCameraSettings(*cam, refr);
  constexpr int kWaterLayerBit = 1 << literals::waterLayer;

  // The comparison lets Refractive run this branch as well, since that mode uses both pictures.
  if (mode >= WaterRenderMode::Reflective && refl) {
    // The mirror plane is raised by the offset: for level water at height 3 and an offset of 0.07,
    // d is -3.07 and the plane lies at height 3.07.
    const float d = -Vector3::Dot(n, p) - clipPlaneOffset;
    const Matrix4x4 R = water::ReflectionMatrix(Vector4(n.x, n.y, n.z, d));
    const Vector3 camPos = cam->transform()->position();
    refl->setWorldToCameraMatrix(cam->worldToCameraMatrix() * R);
    // Reads back the view matrix set in the previous step, so that order must stay. The sign 1
    // keeps the side above the water; the refraction passes -1 to keep the side below.
    const Vector4 clip = water::CameraSpacePlane(refl->worldToCameraMatrix(), p, n, 1.0f, clipPlaneOffset);
    refl->setProjectionMatrix(water::ObliqueProjection(cam->projectionMatrix(), clip));
    refl->cullingMask = reflectLayers & ~kWaterLayerBit;
    refl->targetTexture = reflectionTexture;
    // A mirrored view turns triangles the other way round, so culling is reversed for this one
    // render and restored directly after it.
    GL::SetRevertBackfacing(true);
    refl->transform()->setPosition(R.MultiplyPoint(camPos));
    const Vector3 e = cam->transform()->eulerAngles();
    refl->transform()->setEulerAngles(Vector3(-e.x, e.y, e.z));
    refl->Render();
    ++helperRenders;
    GL::SetRevertBackfacing(false);
    // Bound after the render, so the surface about to be drawn samples the picture made for the
    // current camera.
    material->SetTexture(literals::reflectionTextureProperty, reflectionTexture);
  }

  if (mode >= WaterRenderMode::Refractive && refr) {
    // Nothing is mirrored here: the helper looks from the viewer's own place and direction, so
    // culling stays as it is and just the clip plane differs.
    refr->setWorldToCameraMatrix(cam->worldToCameraMatrix());
    const Vector4 clip = water::CameraSpacePlane(refr->worldToCameraMatrix(), p, n, -1.0f, clipPlaneOffset);
    refr->setProjectionMatrix(water::ObliqueProjection(cam->projectionMatrix(), clip));
    refr->cullingMask = refractLayers & ~kWaterLayerBit;
    refr->targetTexture = refractionTexture;
    refr->transform()->setPosition(cam->transform()->position());
    refr->transform()->setRotation(cam->transform()->rotation());
    refr->Render();
    ++helperRenders;
    material->SetTexture(literals::refractionTextureProperty, refractionTexture);
  }

  if (disablePixelLights) QualitySettings::pixelLightCount = oldPixelLights;

  // Exactly one of the three keywords is left on. They are global, so they are set again for each
  // surface prepared, after the helpers have finished.
  switch (mode) {
    case WaterRenderMode::Simple:
      Shader::EnableKeyword(literals::waterSimpleKeyword);
      Shader::DisableKeyword(literals::waterReflectiveKeyword);
      Shader::DisableKeyword(literals::waterRefractiveKeyword);
      break;
    case WaterRenderMode::Reflective:
      Shader::DisableKeyword(literals::waterSimpleKeyword);
      Shader::EnableKeyword(literals::waterReflectiveKeyword);
      Shader::DisableKeyword(literals::waterRefractiveKeyword);
      break;
    case WaterRenderMode::Refractive:
      Shader::DisableKeyword(literals::waterSimpleKeyword);
      Shader::DisableKeyword(literals::waterReflectiveKeyword);
      Shader::EnableKeyword(literals::waterRefractiveKeyword);
      break;
  }
  renderingWater = false;
}

Camera* ReflectiveWater::HelperFor(std::map<int, Ref<Camera>>& cameras, Camera& cam, const char* prefix) {
  auto it = cameras.find(cam.GetInstanceID());
  // A known id may point to a helper that has since been destroyed; the reference then tests false
  // and a new helper replaces the entry.
  if (it != cameras.end() && it->second) return it->second.get();
  GameObject* go = GameObject::Create(std::string(prefix) + std::to_string(GetInstanceID()) + literals::helperCameraInfix +
                                      std::to_string(cam.GetInstanceID()));
  auto* helper = go->AddComponent<Camera>();
  // Added up front because CopyCameraSettings looks for a Skybox on the helper and does not create
  // one.
  go->AddComponent<Skybox>();
  helper->setEnabled(false);  // drawn only from here
  go->transform()->setPosition(cam.transform()->position());
  go->transform()->setRotation(cam.transform()->rotation());
  // Hidden and unsaved objects do not go away with the scene, so Release has to destroy the
  // helpers itself.
  go->hideFlags = HideFlags::HideAndDontSave;
  cameras[cam.GetInstanceID()] = helper;
  return helper;
}

void ReflectiveWater::CreateWaterObjects(Camera& cam, WaterRenderMode mode, Camera*& refl, Camera*& refr) {
  auto target = [this](std::shared_ptr<RenderTexture>& tex, int& madeSize, const char* prefix) {
    // The target is remade when the wanted size differs from the one it was made with, so a change
    // of textureSize takes effect at the next draw.
    if (tex && madeSize == textureSize) return;
    tex.reset();  // the old target's GPU copy goes with it
    tex = std::make_shared<RenderTexture>(textureSize, textureSize, 16);
    tex->name = std::string(prefix) + std::to_string(GetInstanceID());
    tex->isPowerOfTwo = true;
    tex->hideFlags = HideFlags::DontSave;
    madeSize = textureSize;
  };
  if (mode >= WaterRenderMode::Reflective) {
    target(reflectionTexture, reflectionTextureSize, literals::reflectionTexturePrefix);
    refl = HelperFor(reflectionCameras, cam, literals::reflectionCameraPrefix);
  }
  if (mode >= WaterRenderMode::Refractive) {
    target(refractionTexture, refractionTextureSize, literals::refractionTexturePrefix);
    refr = HelperFor(refractionCameras, cam, literals::refractionCameraPrefix);
  }
}

// Runs before each preparation, because the viewer's settings may have changed since the helper
// was made. It accepts a null helper for modes that use fewer than two.
void ReflectiveWater::CopyCameraSettings(const Camera& src, Camera* dest) {
  if (!dest) return;
  dest->clearFlags = src.clearFlags;
  dest->backgroundColor = src.backgroundColor;
  if (src.clearFlags == CameraClearFlags::Skybox) {
    Skybox* sky = src.GetComponent<Skybox>();
    Skybox* mysky = dest->GetComponent<Skybox>();
    if (mysky) {
      if (sky && sky->enabled() && sky->material) {
        mysky->setEnabled(true);
        mysky->material = sky->material;
      } else {
        // Switching the helper's own sky off keeps it from showing a sky material that the viewer
        // had earlier.
        mysky->setEnabled(false);
      }
    }
  }
  dest->farClipPlane = src.farClipPlane;
  dest->nearClipPlane = src.nearClipPlane;
  dest->orthographic = src.orthographic;
  dest->fieldOfView = src.fieldOfView;
  dest->setAspect(src.aspect());  // the helper draws the viewer's picture into its own square target
  dest->orthographicSize = src.orthographicSize;
}

void ReflectiveWater::Release() {
  reflectionTexture.reset();
  refractionTexture.reset();
  // Zero means that no target exists, so the recorded sizes match the dropped textures.
  reflectionTextureSize = refractionTextureSize = 0;
  // Goes through both maps by pointer, so they are cleared in place and not as copies. Helpers
  // already destroyed are skipped.
  for (auto* cameras : {&reflectionCameras, &refractionCameras}) {
    for (auto& [id, helper] : *cameras)
      if (helper) Object::DestroyImmediate(helper->gameObject());
    cameras->clear();
  }
  // The material must not keep drawing from targets that are gone.
  if (MeshRenderer* r = GetComponent<MeshRenderer>(); r && r->sharedMaterial()) {
    r->sharedMaterial()->SetTexture(literals::reflectionTextureProperty, static_cast<Texture*>(nullptr));
    r->sharedMaterial()->SetTexture(literals::refractionTextureProperty, static_cast<Texture*>(nullptr));
  }
}

// Disabling frees everything at once; if the surface is shown again, the next draw callback
// rebuilds it. A destruction that follows finds the maps empty.
void ReflectiveWater::OnDisable() { Release(); }
void ReflectiveWater::OnDestroy() { Release(); }

}  // namespace game
