/*
 * Renders and configures the water from its tiles' draw callbacks. When a tile is about to be
 * drawn, WaterTileRenderer passes the current camera first to the reflector, which renders the
 * mirrored scene for that camera and binds the picture, then to the surface, which asks the camera
 * for depth. The parts meet in one shared material: the reflector copies it from the WaterSurface
 * at start, and the light direction writes into it through the surface. Variants are chosen by
 * pairs of opposite shader keywords set through static calls, so a switch is not tied to one
 * material. LateUpdate clears the record of served cameras, which lets the next frame draw fresh
 * reflections.
 */
#include "water/planar_water.h"

#include <cmath>

#include "water/water_literals.h"
#include "water/water_math.h"
#include "engine/core/game_object.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skybox.h"

namespace game {

using namespace engine;

// ---- WaterSurface ----

void WaterSurface::Describe(TypeInfo<WaterSurface>& t) {
  t.summary("Water made of cooperating parts on a water object and its tiles.");
  t.field("sharedMaterial", &WaterSurface::sharedMaterial).doc("the material of every tile");
  t.field("quality", &WaterSurface::quality).doc("the shader's level of detail");
  t.field("edgeBlend", &WaterSurface::edgeBlend).doc("fade the water out where it meets the shore (needs the depth picture)");
}
ENGINE_REGISTER_TYPE(WaterSurface)

int WaterSurface::LevelOfDetail(WaterQuality q) {
  // Low leaves the switch and gets 201, as does a value outside the enum, so an unexpected setting
  // falls to the lowest level.
  switch (q) {
    case WaterQuality::High: return 501;
    case WaterQuality::Medium: return 301;
    case WaterQuality::Low: break;
  }
  return 201;
}

void WaterSurface::Update() {
  // UpdateShader uses the material without testing it, so this check is its precondition; another
  // caller has to make it too.
  if (sharedMaterial) UpdateShader();
}

void WaterSurface::UpdateShader() {
  // The limit is stored on the shader, not the material, so materials that share the shader share
  // the limit. Setting it on each update lets a change of quality take effect while the game runs.
  if (sharedMaterial->shader()) sharedMaterial->shader()->maximumLOD = LevelOfDetail(quality);
  // The two keywords are kept opposite: one is switched on and the other off in both branches, so
  // the shader never sees both edge variants requested from here.
  if (edgeBlend) {
    Shader::EnableKeyword(literals::edgeBlendOnKeyword);
    Shader::DisableKeyword(literals::edgeBlendOffKeyword);
    if (Camera* main = Camera::main()) main->depthTextureMode = DepthTextureMode::Depth;
  } else {
    Shader::EnableKeyword(literals::edgeBlendOffKeyword);
    Shader::DisableKeyword(literals::edgeBlendOnKeyword);
  }
}

void WaterSurface::WaterTileBeingRendered(Transform*, Camera* camera) {
  // UpdateShader covers just the main camera; this covers whichever other camera is about to draw
  // a tile, since the edge fade needs depth from the camera that is viewing.
  if (camera && edgeBlend) camera->depthTextureMode = DepthTextureMode::Depth;
}

// ---- PlanarReflector ----

void PlanarReflector::Describe(TypeInfo<PlanarReflector>& t) {
  t.summary("Water made of cooperating parts on a water object and its tiles.");
  t.field("reflectionProperty", &PlanarReflector::reflectionProperty).doc("the material texture that receives the reflection");
  t.field("reflectionMask", &PlanarReflector::reflectionMask).doc("layers seen in the reflection (the water layer never is)");
  t.field("reflectSkybox", &PlanarReflector::reflectSkybox).doc("clear the reflection to the sky instead of clearColor");
  t.field("clearColor", &PlanarReflector::clearColor).doc("what the reflection clears to unless reflectSkybox");
  t.field("clipPlaneOffset", &PlanarReflector::clipPlaneOffset).doc("world units above the surface where the reflection clips");
  t.state("reflectionCamera", &PlanarReflector::reflectionCamera).doc("the helper camera, made at start");
  t.global("reflectionRenders", &PlanarReflector::reflectionRenders).doc("since start, for tests and counters");
}
ENGINE_REGISTER_TYPE(PlanarReflector)

PlanarReflector::PlanarReflector() : reflectionProperty(literals::planarReflectionProperty) {}

// The material is taken once, at start. Without a WaterSurface on this object it stays as it was,
// and the code below copes with a null one.
void PlanarReflector::Start() {
  if (WaterSurface* s = GetComponent<WaterSurface>()) sharedMaterial = s->sharedMaterial;
}

void PlanarReflector::LateUpdate() {
  // Forgets which cameras were served. Without this a camera would get one reflection and then
  // keep that stale picture.
  renderedThisFrame.clear();
  // An entry owns its render texture, so one left behind by a destroyed camera would hold that
  // memory until Release.
  std::erase_if(reflectionTargets, [](const auto& entry) { return !entry.second.camera; });
}

void PlanarReflector::OnEnable() {
  Shader::EnableKeyword(literals::planarReflectiveKeyword);
  Shader::DisableKeyword(literals::planarSimpleKeyword);
}

void PlanarReflector::OnDisable() {
  Shader::EnableKeyword(literals::planarSimpleKeyword);
  Shader::DisableKeyword(literals::planarReflectiveKeyword);
  Release();
}

void PlanarReflector::OnDestroy() { Release(); }

// Undoes what the reflector made, for both disabling and destruction. A second call finds no
// helper camera and no targets; the next tile drawn after enabling builds them again.
void PlanarReflector::Release() {
  if (reflectionCamera) Object::DestroyImmediate(reflectionCamera->gameObject());
  reflectionCamera = nullptr;
  reflectionTargets.clear();
  // The material outlives the reflector's targets, so the texture slot is emptied to stop it from
  // holding the last picture.
  if (sharedMaterial && sharedMaterial->HasProperty(reflectionProperty))
    sharedMaterial->SetTexture(reflectionProperty, static_cast<Texture*>(nullptr));
  renderedThisFrame.clear();
}

// Renders if this camera has not been served yet, then binds the camera's own picture. The binding
// is repeated for each tile, because the material is shared and another camera's picture may have
// been bound in between.
void PlanarReflector::WaterTileBeingRendered(Transform*, Camera* camera) {
  if (!camera) return;
  RenderFor(*camera);
  auto mine = reflectionTargets.find(camera->GetInstanceID());
  if (reflectionCamera && sharedMaterial && mine != reflectionTargets.end())
    sharedMaterial->SetTexture(reflectionProperty, mine->second.texture);
}

void PlanarReflector::RenderFor(Camera& cam) {
  bool& done = renderedThisFrame[cam.GetInstanceID()];
  if (done) return;  // one reflection per camera per frame, however many tiles it draws
  // One helper camera serves all viewers. It is made for the first one and afterwards refitted:
  // FitTarget swaps its target and RenderReflection resets its view.
  if (!reflectionCamera) reflectionCamera = CreateCameraFor(cam);
  FitTarget(cam, *reflectionCamera);
  RenderReflection(cam, reflectionCamera.get());
  renderedThisFrame[cam.GetInstanceID()] = true;
}

Camera* PlanarReflector::CreateCameraFor(Camera& cam) {
  const std::string name = gameObject()->name + literals::reflectionCameraInfix + cam.gameObject()->name;
  // Looks for an object of this name first, so an existing helper is taken over instead of a
  // second one being made beside it.
  GameObject* go = GameObject::Find(name);
  if (!go) go = GameObject::Create(name);
  Camera* refl = go->GetComponent<Camera>();
  if (!refl) refl = go->AddComponent<Camera>();
  refl->backgroundColor = clearColor;
  refl->clearFlags = reflectSkybox ? CameraClearFlags::Skybox : CameraClearFlags::SolidColor;
  refl->cullingMask = reflectionMask & ~(1 << literals::waterLayer);
  // Disabled so that the engine does not draw it as an ordinary camera; RenderReflection calls
  // Render itself.
  refl->setEnabled(false);
  return refl;
}

// Half the viewing camera's pixels, in a target of that camera's own. Made again when the
// camera's size changes, so a resized window neither stretches a stale picture nor keeps the
// old one alive.
void PlanarReflector::FitTarget(Camera& cam, Camera& refl) {
  // Halves and rounds down, but never below one pixel: a view of 1921 by 1080 gets 960 by 540, and
  // a width of 1 gives 1, not 0.
  const int w = std::max(1, static_cast<int>(std::floor(static_cast<float>(cam.pixelWidth()) * 0.5f)));
  const int h = std::max(1, static_cast<int>(std::floor(static_cast<float>(cam.pixelHeight()) * 0.5f)));
  // Indexing creates an empty entry for a camera seen for the first time; its null texture then
  // leads into the branch that fills it.
  CameraTarget& target = reflectionTargets[cam.GetInstanceID()];
  if (!target.texture || target.texture->width() != w || target.texture->height() != h) {
    target.camera = &cam;
    target.texture = std::make_shared<RenderTexture>(w, h, 24);
    target.texture->hideFlags = HideFlags::DontSave;
  }
  refl.targetTexture = target.texture;
}

void PlanarReflector::RenderReflection(Camera& cam, Camera* refl) {
  if (!refl) return;
  // Skips the costly scene render when the material has no use for the picture. Both early returns
  // come before the backface switch, so neither can leave it on.
  if (sharedMaterial && !sharedMaterial->TakesProperty(reflectionProperty)) return;
  // Mask and clear settings are applied again on each render, so changes made after the helper was
  // created still count. Leaving out the water layer also keeps tiles on that layer from asking
  // for a reflection while one is being drawn.
  refl->cullingMask = reflectionMask & ~(1 << literals::waterLayer);
  refl->depthTextureMode = DepthTextureMode::None;
  refl->renderingPath = RenderingPath::Forward;
  refl->backgroundColor = clearColor;
  refl->clearFlags = reflectSkybox ? CameraClearFlags::Skybox : CameraClearFlags::SolidColor;
  if (reflectSkybox) {
    if (Skybox* sky = cam.GetComponent<Skybox>()) {
      Skybox* mine = refl->GetComponent<Skybox>();
      if (!mine) mine = refl->gameObject()->AddComponent<Skybox>();
      mine->material = sky->material;
    }
  }
  // Mirroring reverses the winding of triangles, so the culled side must be swapped during this
  // render. It is swapped back right after, or later drawing would show the insides of objects.
  GL::SetRevertBackfacing(true);
  const Vector3 p = transform()->position();
  const Vector3 n = transform()->up();
  // Plane in the form n·x + d = 0, raised by the offset. For level water at height 2 and an offset
  // of 0.07, d is -2.07, so the mirror lies at height 2.07.
  const float d = -Vector3::Dot(n, p) - clipPlaneOffset;
  const Matrix4x4 R = water::ReflectionMatrix(Vector4(n.x, n.y, n.z, d));
  refl->setWorldToCameraMatrix(cam.worldToCameraMatrix() * R);
  // Needs the mirrored view matrix set just above, since the plane is expressed in the helper's
  // own space. Clipping there removes what lies under the water, which would otherwise stand
  // between the mirrored eye and the surface.
  const Vector4 clip = water::CameraSpacePlane(refl->worldToCameraMatrix(), p, n, 1.0f, clipPlaneOffset);
  refl->setProjectionMatrix(water::ObliqueProjection(cam.projectionMatrix(), clip));
  refl->transform()->setPosition(R.MultiplyPoint(cam.transform()->position()));
  const Vector3 e = cam.transform()->eulerAngles();
  // The pitch changes sign while yaw and roll are kept: a viewer pitched by 30 degrees gives a
  // helper pitched by -30.
  refl->transform()->setEulerAngles(Vector3(-e.x, e.y, e.z));
  refl->Render();
  ++reflectionRenders;
  GL::SetRevertBackfacing(false);
}

// ---- WaterTileRenderer ----

void WaterTileRenderer::Describe(TypeInfo<WaterTileRenderer>& t) {
  t.summary("Water made of cooperating parts on a water object and its tiles.");
  t.field("reflector", &WaterTileRenderer::reflector).doc("the PlanarReflector that draws this tile's reflection");
  t.field("surface", &WaterTileRenderer::surface).doc("the water surface whose material the tile uses");
}
ENGINE_REGISTER_TYPE(WaterTileRenderer)

void WaterTileRenderer::Start() {
  // Tiles normally hang under the water object, so the parts are sought on the parent; a tile
  // without a parent looks on itself. Either part may be missing, and the draw callback then skips
  // it.
  GameObject* owner = transform()->parent() ? transform()->parent()->gameObject() : gameObject();
  reflector = owner->GetComponent<PlanarReflector>();
  surface = owner->GetComponent<WaterSurface>();
}

void WaterTileRenderer::OnWillRenderObject() {
  if (reflector) reflector->WaterTileBeingRendered(transform(), Camera::current());
  if (surface) surface->WaterTileBeingRendered(transform(), Camera::current());
}

// ---- WaterLightDirection ----

void WaterLightDirection::Describe(TypeInfo<WaterLightDirection>& t) {
  t.summary("Water made of cooperating parts on a water object and its tiles.");
  t.field("lightSource", &WaterLightDirection::lightSource).doc("the light whose direction the water's material gets");
  t.field("surface", &WaterLightDirection::surface).doc("the water surface; none: the one on this object");
}
ENGINE_REGISTER_TYPE(WaterLightDirection)

void WaterLightDirection::Start() { surface = GetComponent<WaterSurface>(); }

void WaterLightDirection::Update() {
  // Tries again while no surface is known, so a WaterSurface added after start is still picked up.
  if (!surface) surface = GetComponent<WaterSurface>();
  if (lightSource && surface && surface->sharedMaterial) {
    const Vector3 f = lightSource->forward();
    // A w of 0 marks the vector as a direction, not a position. It is the light's forward axis, so
    // it points the way the light travels, not towards the light.
    surface->sharedMaterial->SetVector(literals::lightDirectionProperty, Vector4(f.x, f.y, f.z, 0));
  }
}

// ---- DisplacementToggle ----

void DisplacementToggle::Describe(TypeInfo<DisplacementToggle>& t) {
  t.summary("While enabled, switches its water surface's material to the variant whose vertices move with the waves.");
  t.field("surface", &DisplacementToggle::surface).doc("looked up on first use"); }
ENGINE_REGISTER_TYPE(DisplacementToggle)

WaterSurface* DisplacementToggle::Surface() {
  // The lookup is repeated until a surface is found and then remembered; the result is null while
  // the object has none.
  if (!surface) surface = GetComponent<WaterSurface>();
  return surface.get();
}

void DisplacementToggle::OnEnable() {
  // Acts on the keyword pair alone, without going through the surface, so it works even where no
  // WaterSurface is found. OnDisable sets the exact opposite.
  Shader::EnableKeyword(literals::displacementOnKeyword);
  Shader::DisableKeyword(literals::displacementOffKeyword);
}

void DisplacementToggle::OnDisable() {
  Shader::EnableKeyword(literals::displacementOffKeyword);
  Shader::DisableKeyword(literals::displacementOnKeyword);
}

void WaveDisplacementToggle::Describe(TypeInfo<WaveDisplacementToggle>& t) {
  t.summary("The same switch as DisplacementToggle, for a water tile that also moves its mesh's vertices.");
}
ENGINE_REGISTER_TYPE(WaveDisplacementToggle)

// ---- MeshVertexCache ----

MeshVertexCache::MeshVertexCache(std::shared_ptr<Mesh> m) : mesh(std::move(m)) {
  // Tests the member because the parameter has been moved from and is empty by now. With a null
  // mesh both arrays stay empty and Update does nothing.
  if (!mesh) return;
  vertices = mesh->vertices;
  normals = mesh->normals;
}

void MeshVertexCache::Update() {
  if (!mesh) return;
  // Edits to the cached arrays reach the mesh here and not before. The bounds are recomputed after
  // the vertices are written, since they depend on them; old bounds could cull a mesh whose waves
  // have moved outside them.
  mesh->vertices = vertices;
  mesh->normals = normals;
  mesh->RecalculateBounds();
  mesh->MarkChanged();
}

}  // namespace game
