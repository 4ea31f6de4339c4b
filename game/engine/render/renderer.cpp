#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <epoxy/gl.h>

#include "engine/core/screen_surface.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/gui/gui.h"
#include "engine/gui/gui_skin.h"
#include "engine/render/mesh.h"
#include "engine/input/screen.h"
#include "engine/render/camera.h"
#include "engine/render/gl_device.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen_image.h"
#include "engine/render/skybox.h"
#include "engine/render/terrain.h"
#include "engine/render/texture2d.h"
#include "engine/io/assets.h"

namespace engine {

namespace {

// Points with a*x + b*y + c*z + d >= 0 lie on the inner side.
struct Plane {
  float a, b, c, d;
};

// A clip-space point is inside when -w <= x <= w, and likewise for y and z, so each plane is the
// last row of the matrix plus or minus another row. With the identity the first plane is (1, 0, 0,
// 1), that is x >= -1.
void FrustumPlanes(const Matrix4x4& m, Plane out[6]) {
  Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
  Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  for (int i = 0; i < 6; ++i) {
    // A normal of length 1 makes the plane equation give a distance in world units, which Cull
    // compares with a radius. A zero normal is divided by 1 instead.
    float len = std::sqrt(p[i].x * p[i].x + p[i].y * p[i].y + p[i].z * p[i].z);
    if (len <= 0) len = 1;
    out[i] = {p[i].x / len, p[i].y / len, p[i].z / len, p[i].w / len};
  }
}

void SetMatrix(int loc, const Matrix4x4& m) {
  // A location of -1 means the program has no such uniform. The matrix data is passed without a
  // transpose, so it has to be column by column.
  if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.data());
}

}  // namespace

RenderModule::RenderModule() = default;

RenderModule::~RenderModule() {
  // A renderer usually outlives its engine, and with it the engine's GUI state.
  if (EngineContext::current() && GUI::painter() == &guiPainter_) GUI::painter() = nullptr;
}

RenderModule* RenderModule::current() {
  Engine* e = Engine::current();
  return e ? e->FindModule<RenderModule>() : nullptr;
}

bool RenderModule::drawing() const { return GlDevice::current() != nullptr; }

Material* RenderModule::Builtin(const char* shader, const char* keyword) {
  const std::string key = keyword ? std::string(shader) + " " + keyword : std::string(shader);
  for (auto& [n, m] : builtins_)
    if (n == key) return m.get();
  auto sh = Shader::Find(shader);
  auto m = sh ? std::make_shared<Material>(sh) : nullptr;
  if (m && keyword) m->EnableKeyword(keyword);
  builtins_.emplace_back(key, std::move(m));
  return builtins_.back().second.get();
}

void RenderModule::Render() {
  const float dt = Time::deltaTime();
  std::vector<ParticleSystem*> systems = ParticleSystem::all();
  for (ParticleSystem* p : systems) p->Simulate(dt);
  // The GUI builds drawing only when something can draw it.
  GUI::painter() = drawing() ? &guiPainter_ : nullptr;
  if (!drawing()) return;
  RenderCameras();
  DrawScreenImages();
  RenderTexture::TrimPool();
}

// A software GL driver builds the machine code of a program for each set of states it meets
// (target, blending, depth test, texture formats and sampling, vertex layout) at the first draw
// that uses them, which can take a good part of a second for a scene's first frame. Drawing each
// material of a coming scene once, into the screen's target with every matrix zero, meets those
// states ahead, while nothing moves on the screen; nothing is drawn, as every vertex lies on
// the degenerate point (0, 0, 0, 0), which clipping discards.
void RenderModule::Preload(const std::vector<std::shared_ptr<Asset>>& assets) {
  GlDevice* d = GlDevice::current();
  if (!d) return;
  std::vector<const Material*> materials;
  std::vector<GpuMesh*> meshes;
  std::vector<const Texture*> textures;
  for (const std::shared_ptr<Asset>& a : assets) {
    if (auto* m = dynamic_cast<const Material*>(a.get())) materials.push_back(m);
    else if (auto* mesh = dynamic_cast<const Mesh*>(a.get())) { if (GpuMesh* g = d->MeshOf(mesh)) meshes.push_back(g); }
    else if (auto* t = dynamic_cast<const Texture2D*>(a.get())) textures.push_back(t);
  }
  if (meshes.empty())
    if (GpuMesh* g = d->MeshOf(Assets::Get<Mesh>("cube").get())) meshes.push_back(g);

  RenderTexture::setActive(nullptr);
  d->SetViewport(0, 0, d->targetWidth(), d->targetHeight());
  d->SetScissor(false);
  const Matrix4x4 zero = Matrix4x4::zero();
  const std::vector<Matrix4x4> zeroInstances(2, zero);
  for (const Material* m : materials) {
    const Shader* sh = m->shader() ? m->shader()->Effective() : nullptr;
    if (!sh) continue;
    const uint32_t keywords = sh->KeywordMask(m->keywords());
    const bool instanced = sh->instancing() && sh->passCount() == 1;
    for (uint32_t mask : {keywords, keywords | Shader::kInstancedVariant}) {
      if ((mask & Shader::kInstancedVariant) && !instanced) continue;
      for (int p = 0; p < sh->passCount(); ++p) {
        GlProgram* prog = sh->Program(p, mask);
        if (!prog) continue;
        d->ApplyPass(sh->pass(p));
        d->UseProgram(prog);
        m->Apply(*d, *prog);
        for (int loc : {prog->uModel, prog->uView, prog->uProjection, prog->uViewProjection, prog->uMVP}) SetMatrix(loc, zero);
        prog->stamp = 0;  // the next camera sends its own matrices again
        for (GpuMesh* g : meshes) {
          if (mask & Shader::kInstancedVariant) d->DrawInstanced(*g, 0, zeroInstances);
          else d->Draw(*g, 0);
        }
      }
    }
  }

  // The GUI's backgrounds and text of each skin, and a screen image of each picture, at no size.
  guiPainter_.Preload(assets);
  if (Material* img = textures.empty() ? nullptr : Builtin("screen_image")) {
    for (const Texture* t : textures) {
      img->SetTexture("_MainTex", const_cast<Texture*>(t));
      if (!img->SetPass(0)) break;
      GlProgram* prog = img->shader()->Effective()->Program(0, 0);
      SetMatrix(prog->uProjection, zero);
      prog->stamp = 0;
      scratch_.clear();
      GuiCanvas::AddQuad(scratch_, 0, 0, 0, 0, 0, 0, 1, 1, Color::white());
      d->DrawImmediate(scratch_);
    }
    img->SetTexture("_MainTex", static_cast<Texture*>(nullptr));
  }
  d->drawCalls = 0;
  d->triangles = 0;
}

void RenderModule::RenderCameras() {
  GlDevice* d = GlDevice::current();
  if (!d) return;
  stats_ = {};
  d->drawCalls = 0;
  d->triangles = 0;
  d->SetFrontFaceReversed(false);  // a script that reversed faces and failed leaves nothing behind
  for (MeshRenderer* r : MeshRenderer::all()) r->visible_ = false;
  std::vector<Camera*> cams = Camera::allCameras();
  std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  if (cams.empty()) {
    d->BindTarget(nullptr);
    d->SetScissor(false);
    d->Clear(true, true, Color::black());
  }
  for (Camera* c : cams) RenderCamera(*c);
  stats_.drawCalls = d->drawCalls;
}

RenderModule::View& RenderModule::ViewAt(int depth) {
  while (static_cast<int>(views_.size()) <= depth) views_.push_back(std::make_unique<View>());
  return *views_[static_cast<size_t>(depth)];
}

void RenderModule::SetUpView(View& v, Camera& cam) {
  v.camera = &cam;
  v.view = cam.worldToCameraMatrix();
  v.proj = cam.projectionMatrix();
  v.viewProj = v.proj * v.view;
  v.cameraPosition = cam.transform()->position();
  v.stamp = ++frameStamp_;
  active_ = &v;
}

RenderModule::View& RenderModule::PushView(Camera& cam) {
  View& v = ViewAt(depth_);
  // A render inside another must leave the outer one's material globals (its depth texture) as
  // they were.
  v.savedGlobals = depth_ > 0;
  if (v.savedGlobals) Material::PushGlobals();
  ++depth_;
  v.outerCamera = Camera::views().current;
  v.outerTarget = RenderTexture::active();
  GlDevice::current()->GetViewport(v.viewport);
  SetUpView(v, cam);
  Camera::views().current = &cam;
  return v;
}

void RenderModule::PopView() {
  View& v = *views_[static_cast<size_t>(--depth_)];
  Camera::views().current = v.outerCamera;
  if (v.savedGlobals) Material::PopGlobals();
  GlDevice* d = GlDevice::current();
  RenderTexture::setActive(v.outerTarget);
  // A view pushed before anything set a viewport has none to give back (-1s, which GL refuses).
  if (v.viewport[2] >= 0 && v.viewport[3] >= 0) d->SetViewport(v.viewport[0], v.viewport[1], v.viewport[2], v.viewport[3]);
  if (depth_ > 0) {
    // Back to the outer view: its matrices, and its uniforms sent again to every program.
    View& outer = *views_[static_cast<size_t>(depth_ - 1)];
    outer.stamp = ++frameStamp_;
    active_ = &outer;
    GL::SetCameraMatrices(outer.view, outer.proj);
  }
}

void RenderModule::RenderCamera(Camera& cam) {
  GlDevice* d = GlDevice::current();
  if (!d) return;
  if (depth_ >= kMaxNestedViews) {
    if (!warnedDepth_) Log::Error("camera renders nested deeper than " + std::to_string(kMaxNestedViews) + ": skipped");
    warnedDepth_ = true;
    return;
  }
  // Whatever this render takes from the pool goes back when it ends, however it ends.
  RenderTexture::TemporaryScope temporaries;
  View& v = PushView(cam);
  // Culling first, with OnWillRenderObject, so helper cameras rendered from there are done
  // before this view binds its target.
  Cull(v, cam);

  RenderTexture* final = cam.targetTexture.get();
  const Rect pr = cam.pixelRect();
  const int w = std::max(1, static_cast<int>(pr.width)), h = std::max(1, static_cast<int>(pr.height));

  // Checked handles: an effect may destroy another, or its own camera object, while it runs.
  std::vector<Ref<ScriptComponent>> effects;
  for (Component* c : cam.gameObject()->components())
    if (c->type().imageEffect) {
      auto* s = static_cast<ScriptComponent*>(c);
      if (s->isActiveAndEnabled()) effects.emplace_back(s);
    }
  const RenderTextureFormat format = cam.hdr && GlDevice::current()->Supports(RenderTextureFormat::ARGBHalf)
                                         ? RenderTextureFormat::ARGBHalf
                                         : RenderTextureFormat::ARGB32;

  RenderTexture* work = nullptr;
  bool workIsTemp = false;
  if (cam.depthTextureMode == DepthTextureMode::Depth) {
    // The camera keeps its own target, so the depth stays readable after the frame.
    auto& own = cam.ownedDepthTarget_;
    if (!own || own->width() != w || own->height() != h || own->format() != format) {
      own = std::make_unique<RenderTexture>(w, h, 24, format);
      // Materials sample the depth through the view while this render draws: it must not
      // name the target just freed.
      if (cam.depthView_) cam.depthView_->of = own.get();
    }
    work = own.get();
    cam.depthTexture_ = work;
  } else if (!effects.empty()) {
    work = RenderTexture::GetTemporary(w, h, 24, format);
    workIsTemp = true;
  }

  // While the scene draws, its depth is read from the copy made after the opaque pass (the
  // last frame's until then, the far plane at first); the image effects afterwards read the
  // target's own.
  if (cam.depthTextureMode == DepthTextureMode::Depth) {
    auto& copy = cam.depthCopy_;
    if (!copy || copy->width() != w || copy->height() != h) {
      copy = std::make_unique<RenderTexture>(w, h, 24, RenderTextureFormat::Depth);
      RenderTexture::setActive(copy.get());
      d->SetScissor(false);
      d->Clear(false, true, Color::black());
    }
    if (!cam.depthView_) cam.depthView_ = std::make_unique<DepthTextureView>(copy.get());
    cam.depthView_->of = copy.get();
    Material::SetGlobalTexture("_CameraDepthTexture", cam.depthView_.get());
  }

  // A picture that goes through a texture first is drawn with as many samples as the target it
  // ends in, then resolved, so effects and the depth it exposes see the antialiased scene. Where
  // multisampled targets cannot be made, it is drawn into the texture itself.
  RenderTexture* drawn = work;
  const int samples = final ? final->samples() : ScreenSurface::samples;
  if (work && samples > 1) {
    RenderTexture* ms = RenderTexture::GetTemporary(w, h, work->depth(), format, samples);
    if (ms->Create() && ms->multisampled()) drawn = ms;
    else RenderTexture::ReleaseTemporary(ms);
  }

  RenderTexture::setActive(drawn ? drawn : final);
  if (drawn) d->SetViewport(0, 0, w, h);
  else d->SetViewport(static_cast<int>(pr.x), static_cast<int>(pr.y), w, h);
  const bool partial = !drawn && (pr.x > 0 || pr.y > 0 || w < d->targetWidth() || h < d->targetHeight());
  if (partial) d->SetScissor(true, static_cast<int>(pr.x), static_cast<int>(pr.y), w, h);
  else d->SetScissor(false);

  DrawScene(v, cam);
  d->SetScissor(false);

  if (drawn != work) {
    drawn->ResolveTo(work, cam.depthTextureMode == DepthTextureMode::Depth);
    RenderTexture::ReleaseTemporary(drawn);
  }

  if (work) {
    if (cam.depthTextureMode == DepthTextureMode::Depth) {
      cam.depthView_->of = work;
      Material::SetGlobalTexture("_CameraDepthTexture", cam.depthView_.get());
    }
    RenderTexture* src = work;
    for (size_t i = 0; i < effects.size(); ++i) {
      ScriptComponent* s = effects[i].get();
      if (!s) continue;
      const bool last = std::none_of(effects.begin() + static_cast<std::ptrdiff_t>(i) + 1, effects.end(),
                                     [](const Ref<ScriptComponent>& e) { return static_cast<bool>(e); });
      RenderTexture* dst = last ? final : RenderTexture::GetTemporary(w, h, 0, format);
      Engine::Guard(s, "OnRenderImage", [&] { s->OnRenderImage(src, dst); });
      if (src != work) RenderTexture::ReleaseTemporary(src);
      src = dst;
    }
    if (src != final) {
      // No effect, or the last ones went during the chain: straight onto the camera's rect.
      Material* copy = Builtin("blit");
      RenderTexture::setActive(final);
      d->SetViewport(static_cast<int>(pr.x), static_cast<int>(pr.y), w, h);
      if (copy) {
        copy->SetTexture("_MainTex", src);
        if (copy->SetPass(0)) d->DrawFullscreenQuad();
        copy->SetTexture("_MainTex", static_cast<Texture*>(nullptr));
      }
      if (src != work) RenderTexture::ReleaseTemporary(src);
    }
    if (workIsTemp) RenderTexture::ReleaseTemporary(work);
  }
  PopView();
}

void RenderModule::ClearWithSkybox(bool clearDepth, Camera& cam) {
  GlDevice* d = GlDevice::current();
  if (!d || depth_ >= kMaxNestedViews) return;
  PushView(cam);
  if (clearDepth) d->Clear(false, true, Color::black());
  // Into whatever target is active, where depth is still at the far plane.
  DrawSky(cam);
  PopView();
}

void RenderModule::SetFrameUniforms(GlProgram& p) {
  if (!active_ || p.stamp == active_->stamp) return;
  const View& v = *active_;
  p.stamp = v.stamp;
  SetMatrix(p.uView, v.view);
  SetMatrix(p.uProjection, v.proj);
  SetMatrix(p.uViewProjection, v.viewProj);
  if (p.uInverseViewProjection >= 0) SetMatrix(p.uInverseViewProjection, v.viewProj.inverse());
  Light* light = Light::main();
  if (p.uLightDirection >= 0) {
    Vector3 toLight = light ? -light->transform()->forward() : Vector3(0, 1, 0);
    glUniform3f(p.uLightDirection, toLight.x, toLight.y, toLight.z);
  }
  if (p.uLightColor >= 0) {
    Color c = light ? light->color * light->intensity : Color::black();
    glUniform3f(p.uLightColor, c.r, c.g, c.b);
  }
  if (p.uAmbient >= 0) {
    const Color& a = RenderSettings::ambientLight();
    glUniform3f(p.uAmbient, a.r, a.g, a.b);
  }
  if (p.uTime >= 0) glUniform1f(p.uTime, Time::time());
  if (p.uCameraPosition >= 0) glUniform3f(p.uCameraPosition, v.cameraPosition.x, v.cameraPosition.y, v.cameraPosition.z);
  if (p.uScreenParams >= 0) {
    GlDevice* d = GlDevice::current();
    float w = static_cast<float>(d->targetWidth()), h = static_cast<float>(d->targetHeight());
    glUniform4f(p.uScreenParams, w, h, 1 / w, 1 / h);
  }
}

namespace {
bool Seen(const Camera& cam, const GameObject* go) {
  return ((static_cast<unsigned>(cam.cullingMask) >> (go->layer & 31)) & 1u) != 0;
}
bool DrawsParticles(const Camera& cam, const ParticleSystem& ps) { return !ps.particles().empty() && Seen(cam, ps.gameObject()); }
}  // namespace

void RenderModule::DrawScene(View& v, Camera& cam) {
  GlDevice* d = GlDevice::current();
  GL::SetCameraMatrices(v.view, v.proj);

  switch (cam.clearFlags) {
    case CameraClearFlags::Skybox: d->Clear(true, true, cam.backgroundColor); break;
    case CameraClearFlags::SolidColor: d->Clear(true, true, cam.backgroundColor); break;
    case CameraClearFlags::Depth: d->Clear(false, true, cam.backgroundColor); break;
    case CameraClearFlags::Nothing: break;
  }

  DrawItems(v, v.opaque);
  // After the opaque geometry, at the far plane: only what nothing covers is shaded.
  if (cam.clearFlags == CameraClearFlags::Skybox) DrawSky(cam);
  if (cam.depthCopy_ && cam.depthTextureMode == DepthTextureMode::Depth) {
    const bool particles = std::any_of(ParticleSystem::all().begin(), ParticleSystem::all().end(),
                                       [&](const ParticleSystem* ps) { return DrawsParticles(cam, *ps); });
    if (!v.transparent.empty() || particles) d->CopyDepthTo(cam.depthCopy_.get());
  }
  DrawParticles(v, cam);
  DrawItems(v, v.transparent);
}

void RenderModule::PrepareCamera(Camera& cam) { SetUpView(ViewAt(depth_), cam); }

void RenderModule::Collect(Camera& cam) { Cull(ViewAt(depth_), cam); }

namespace {
struct Sphere {
  Vector3 centre;
  float radius;
};

// A mesh's bounds drawn with `model`, as a sphere round the box.
Sphere WorldSphere(const Matrix4x4& model, const Bounds& b) {
  const float scale = std::max({Vector3(model.e[0], model.e[1], model.e[2]).magnitude(),
                                Vector3(model.e[4], model.e[5], model.e[6]).magnitude(),
                                Vector3(model.e[8], model.e[9], model.e[10]).magnitude()});
  return {model.MultiplyPoint3x4(b.center), b.extents.magnitude() * scale};
}

// Opaque draws go near to far, so the depth test turns away the pixels of what lies behind before
// they are shaded: a software rasteriser pays for every shaded pixel, and a backdrop drawn first
// is shaded under everything that later covers it. Runs of one material and mesh stay together
// (they draw as one instanced call, and state changes stay few): sorted by state first, each run
// takes the distance of its nearest member, then runs go by queue, terrains after the rest of
// their queue, and near to far.
}  // namespace

void RenderModule::OrderOpaque(View& v) {
  using Item = DrawItem;
  std::vector<Item>& items = v.opaque;
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
  // Blocks of one state, one distance and one side of the backdrop line keep their inner order,
  // so ordering the blocks is ordering the items, and the blocks are few.
  std::vector<OpaqueBlock>& blocks = v.opaqueBlocks;
  blocks.clear();
  for (size_t i = 0; i < items.size();) {
    size_t end = i + 1;
    float nearest = items[i].distance;
    while (end < items.size() && items[end].material == items[i].material && items[end].mesh == items[i].mesh &&
           items[end].submesh == items[i].submesh)
      nearest = std::min(nearest, items[end++].distance);
    for (size_t k = i; k < end;) {
      size_t stop = k + 1;
      while (stop < end && items[stop].backdrop == items[k].backdrop) ++stop;
      blocks.push_back({items[k].key >> 52, nearest, items[k].backdrop, k, stop});
      k = stop;
    }
    for (; i < end; ++i) items[i].distance = nearest;
  }
  auto before = [](const OpaqueBlock& a, const OpaqueBlock& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    if (a.backdrop != b.backdrop) return b.backdrop;
    return a.distance < b.distance;
  };
  if (std::is_sorted(blocks.begin(), blocks.end(), before)) return;
  std::stable_sort(blocks.begin(), blocks.end(), before);
  std::vector<Item>& ordered = v.opaqueOrdered;
  ordered.clear();
  for (const OpaqueBlock& b : blocks)
    ordered.insert(ordered.end(), items.begin() + static_cast<std::ptrdiff_t>(b.begin),
                   items.begin() + static_cast<std::ptrdiff_t>(b.end));
  items.swap(ordered);
}

namespace {
uint64_t OpaqueKey(const Material* m, const GpuMesh* g) {
  return (static_cast<uint64_t>(m->renderQueue()) << 52) | (static_cast<uint64_t>(m->shader()->shaderId() & 0xFFF) << 40) |
         (static_cast<uint64_t>(m->GetInstanceID() & 0xFFFFF) << 20) | static_cast<uint64_t>(g->instance & 0xFFFFF);
}
}  // namespace

void RenderModule::Cull(View& v, Camera& cam) {
  GlDevice* d = GlDevice::current();
  Plane planes[6];
  FrustumPlanes(v.viewProj, planes);
  v.visible.clear();
  v.opaque.clear();
  v.transparent.clear();
  bool scripted = false;
  for (MeshRenderer* r : MeshRenderer::all()) {
    GameObject* go = r->gameObject();
    if (!Seen(cam, go)) continue;
    const auto& scripts = r->Scripts();
    MeshFilter* f = r->filter_;
    if (!f || !f->mesh || r->sharedMaterials().empty()) continue;
    const auto [c, radius] = WorldSphere(go->transform()->localToWorldMatrix(), f->mesh->bounds());
    bool outside = false;
    for (const Plane& p : planes)
      if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -radius) {
        outside = true;
        break;
      }
    if (outside) continue;
    r->visible_ = true;
    r->cullRadius_ = radius;
    scripted = scripted || !scripts.empty();
    v.visible.push_back(r);
  }

  if (scripted) {
    // Each visible renderer's scripts hear that this camera is about to draw it. They may render
    // other cameras (pushing views of their own) or destroy renderers: what is gone by the end
    // is not drawn.
    // Renderers are matched by address, never read, once any has left the list.
    uint64_t seen = MeshRenderer::list().removals;
    const uint64_t before = seen;
    std::unordered_set<const MeshRenderer*> live;
    auto gone = [&](const MeshRenderer* r) {
      if (MeshRenderer::list().removals == before) return false;
      if (MeshRenderer::list().removals != seen || live.empty()) {
        live.clear();
        live.insert(MeshRenderer::all().begin(), MeshRenderer::all().end());
        seen = MeshRenderer::list().removals;
      }
      return !live.count(r);
    };
    for (size_t i = 0; i < v.visible.size(); ++i) {
      MeshRenderer* r = v.visible[i];
      for (size_t k = 0; !gone(r) && k < r->Scripts().size(); ++k) {
        ScriptComponent* s = r->Scripts()[k];
        if (s->isActiveAndEnabled()) Engine::Guard(s, "OnWillRenderObject", [s] { s->OnWillRenderObject(); });
      }
    }
    if (MeshRenderer::list().removals != before) std::erase_if(v.visible, gone);
  }

  const Vector3 eye = v.cameraPosition;
  for (MeshRenderer* r : v.visible) {
    ++stats_.visible;
    MeshFilter* f = r->filter_;
    if (!f || !f->mesh || r->sharedMaterials().empty()) continue;
    const Mesh* mesh = f->mesh.get();
    GpuMesh* g = d ? d->MeshOf(mesh) : nullptr;
    if (!g) continue;
    const Matrix4x4& model = r->transform()->localToWorldMatrix();
    const Vector3 c = model.MultiplyPoint3x4(mesh->bounds().center);
    const float nearSide = std::max(0.0f, (c - eye).magnitude() - r->cullRadius_);
    const int subs = std::max(1, mesh->subMeshCount());
    for (int sub = 0; sub < subs; ++sub) {
      const auto& materials = r->sharedMaterials();
      Material* m =
          materials[static_cast<size_t>(std::min<int>(sub, static_cast<int>(materials.size()) - 1))]
              .get();
      if (!m || !m->shader()) continue;
      int queue = m->renderQueue();
      DrawItem item{0, 0, &model, g, sub, m};
      if (queue >= static_cast<int>(RenderQueue::Transparent)) {
        item.distance = (c - eye).sqrMagnitude();
        item.key = static_cast<uint64_t>(queue);
        v.transparent.push_back(item);
      } else {
        item.key = OpaqueKey(m, g);
        item.distance = nearSide;
        v.opaque.push_back(item);
      }
    }
  }
  // Terrains are few and large: drawn without culling.
  for (Terrain* t : Terrain::all()) {
    GameObject* go = t->gameObject();
    if (!Seen(cam, go)) continue;
    Material* m = t->material.get();
    if (!t->mesh() || !m || !m->shader()) continue;
    GpuMesh* g = d ? d->MeshOf(t->mesh().get()) : nullptr;
    if (!g) continue;
    const Matrix4x4& model = go->transform()->localToWorldMatrix();
    const auto [c, radius] = WorldSphere(model, t->mesh()->bounds());
    DrawItem item{OpaqueKey(m, g), std::max(0.0f, (c - eye).magnitude() - radius), &model, g, 0, m, true};
    v.opaque.push_back(item);
    ++stats_.visible;
  }
  OrderOpaque(v);
  std::sort(v.transparent.begin(), v.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
    return a.key != b.key ? a.key < b.key : a.distance > b.distance;
  });
}

void RenderModule::DrawItems(View& v, std::vector<DrawItem>& items) {
  GlDevice* d = GlDevice::current();
  const Material* lastMaterial = nullptr;
  const GlProgram* lastProgram = nullptr;
  for (size_t i = 0; i < items.size();) {
    const DrawItem& it = items[i];
    const Shader* sh = it.material->shader()->Effective();
    if (!sh) {
      ++i;
      continue;
    }
    // A run of the same mesh and material becomes one instanced draw where the shader allows.
    size_t run = 1;
    if (sh->instancing() && sh->passCount() == 1)
      while (i + run < items.size() && items[i + run].material == it.material && items[i + run].mesh == it.mesh &&
             items[i + run].submesh == it.submesh)
        ++run;
    uint32_t mask = it.material->keywords().empty() && sh->keywords().empty()
                        ? 0 : sh->KeywordMask(it.material->keywords());
    if (run > 1) mask |= Shader::kInstancedVariant;
    for (int p = 0; p < sh->passCount(); ++p) {
      GlProgram* prog = sh->Program(p, mask);
      if (!prog) continue;
      d->ApplyPass(sh->pass(p));
      if (prog != lastProgram) {
        d->UseProgram(prog);
        ++stats_.programChanges;
      }
      SetFrameUniforms(*prog);
      if (it.material != lastMaterial || prog != lastProgram) {
        it.material->Apply(*d, *prog);
        ++stats_.materialChanges;
      }
      lastProgram = prog;
      lastMaterial = it.material;
      if (run > 1) {
        instanceModels_.clear();
        for (size_t k = 0; k < run; ++k) instanceModels_.push_back(*items[i + k].model);
        d->DrawInstanced(*it.mesh, it.submesh, instanceModels_);
      } else {
        SetMatrix(prog->uModel, *it.model);
        if (prog->uMVP >= 0) SetMatrix(prog->uMVP, v.viewProj * *it.model);
        d->Draw(*it.mesh, it.submesh);
      }
    }
    i += run;
  }
}

void RenderModule::DrawSky(Camera& cam) {
  // A Skybox component on the camera brings its own material; otherwise the gradient.
  Material* sky = nullptr;
  if (Skybox* box = cam.GetComponent<Skybox>(); box && box->enabled() && box->material) sky = box->material.get();
  if (!sky) {
    sky = Builtin("skybox");
    if (!sky) return;
    sky->SetColor("_SkyTop", RenderSettings::skyTop());
    sky->SetColor("_SkyHorizon", RenderSettings::skyHorizon());
    sky->SetColor("_SkyBottom", RenderSettings::skyBottom());
  }
  if (!sky->SetPass(0)) return;
  GlDevice* d = GlDevice::current();
  // SetPass chose the program; the frame uniforms give it the view ray.
  const Shader* sh = sky->shader()->Effective();
  if (GlProgram* p = sh ? sh->Program(0, sh->KeywordMask(sky->keywords())) : nullptr) SetFrameUniforms(*p);
  d->DrawFullscreenQuad();
}

void RenderModule::DrawParticles(View& v, Camera& cam) {
  GlDevice* d = GlDevice::current();
  const Matrix4x4& view = v.view;
  const Vector3 right(view.m(0, 0), view.m(0, 1), view.m(0, 2));
  const Vector3 up(view.m(1, 0), view.m(1, 1), view.m(1, 2));
  for (ParticleSystem* ps : ParticleSystem::all()) {
    if (!DrawsParticles(cam, *ps)) continue;
    Material* m = ps->sharedMaterial() ? ps->sharedMaterial() : Builtin("particles");
    if (!m || !m->SetPass(0)) continue;
    const Shader* sh = m->shader()->Effective();
    GlProgram* prog = sh->Program(0, sh->KeywordMask(m->keywords()));
    if (!prog) continue;
    SetFrameUniforms(*prog);
    SetMatrix(prog->uModel, Matrix4x4::identity());
    SetMatrix(prog->uMVP, v.viewProj);
    scratch_.clear();
    for (const ParticleSystem::Particle& p : ps->particles()) {
      float t = p.lifetime > 0 ? p.age / p.lifetime : 1;
      float half = 0.5f * (ps->startSize + (ps->endSize - ps->startSize) * t);
      Color c = Color::Lerp(ps->startColor, ps->endColor, t);
      Vector3 rr = right * half, uu = up * half;
      Vector3 corner[4] = {p.position - rr - uu, p.position + rr - uu, p.position + rr + uu, p.position - rr + uu};
      const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      const int order[6] = {0, 1, 2, 0, 2, 3};
      for (int k : order) {
        const float v[9] = {corner[k].x, corner[k].y, corner[k].z, uv[k][0], uv[k][1], c.r, c.g, c.b, c.a};
        scratch_.insert(scratch_.end(), v, v + 9);
      }
    }
    d->DrawImmediate(scratch_);
  }
}

void RenderModule::DrawScreenImages() {
  GlDevice* d = GlDevice::current();
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // Only what can be seen: an image with no opacity or wholly off the screen costs nothing.
  std::vector<ScreenImage*>& images = screenImages_;
  images.clear();
  for (ScreenImage* img : ScreenImage::all()) {
    if (!(img->color.a > 0)) continue;
    const Rect r = img->GetScreenRect();
    if (r.xMax() <= 0 || r.yMax() <= 0 || r.x >= w || r.y >= h || r.width <= 0 || r.height <= 0) continue;
    images.push_back(img);
  }
  if (images.empty()) return;
  Material* m = Builtin("screen_image");
  if (!m) return;
  // Higher z on top; images at the same z in the order they were made.
  std::sort(images.begin(), images.end(), [](ScreenImage* a, ScreenImage* b) {
    const float za = a->transform()->position().z, zb = b->transform()->position().z;
    return za != zb ? za < zb : a->GetInstanceID() < b->GetInstanceID();
  });
  RenderTexture::setActive(nullptr);
  d->SetScissor(false);
  for (ScreenImage* img : images) {
    m->SetTexture("_MainTex", img->texture);
    m->SetColor("_Color", img->color);
    if (!m->SetPass(0)) continue;
    const Shader* sh = m->shader()->Effective();
    GlProgram* prog = sh->Program(0, 0);
    SetMatrix(prog->uProjection, Matrix4x4::Ortho(0, w, 0, h, -1, 1));
    prog->stamp = 0;
    // Clipped to the screen, the texture coordinates cut with it.
    const Rect r = img->GetScreenRect();
    const float x0 = std::max(0.0f, r.x), y0 = std::max(0.0f, r.y);
    const float x1 = std::min(w, r.xMax()), y1 = std::min(h, r.yMax());
    scratch_.clear();
    GuiCanvas::AddQuad(scratch_, x0, y0, x1, y1, (x0 - r.x) / r.width, (y0 - r.y) / r.height, (x1 - r.x) / r.width,
         (y1 - r.y) / r.height, Color::white());
    d->DrawImmediate(scratch_);
  }
  m->SetTexture("_MainTex", static_cast<Texture*>(nullptr));
}

Vector2 RenderModule::ScreenSize() const {
  return Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

GuiCanvas::Picture RenderModule::MakePicture(int width, int height, std::vector<Color32> pixels, bool sharp) {
  auto t = std::make_shared<Texture2D>(width, height);
  t->SetPixels32(std::move(pixels));
  if (sharp) t->filterMode = FilterMode::Point;
  t->wrapMode = TextureWrapMode::Clamp;
  // The GUI draws its pictures at their size or stretched, never shrunk much: mip levels would
  // only cost the level choice at every pixel of every panel.
  t->mipmaps = false;
  t->Apply();
  const void* handle = static_cast<const Texture*>(t.get());
  return Picture{std::move(t), handle};
}

bool RenderModule::Begin() {
  if (!GlDevice::current() || !Builtin("gui") || !Builtin("gui", "TEXT")) return false;
  RenderTexture::setActive(nullptr);
  const Vector2 size = ScreenSize();
  guiProjection_ = Matrix4x4::Ortho(0, size.x, size.y, 0, -1, 1);  // y down, like GUI rects
  return true;
}

bool RenderModule::Use(Shading shading) {
  Material* m = shading == Shading::Text ? Builtin("gui", "TEXT") : Builtin("gui");
  if (!m || !m->SetPass(0)) return false;
  const Shader* sh = m->shader()->Effective();
  GlProgram* prog = sh->Program(0, sh->KeywordMask(m->keywords()));
  SetMatrix(prog->uProjection, guiProjection_);
  guiTextureUnit_ = prog->SamplerUnit("_MainTex");
  prog->stamp = 0;
  return true;
}

unsigned RenderModule::TextureName(const void* handle) {
  return GlDevice::current()->TextureOf(static_cast<const Texture*>(handle));
}

void RenderModule::BindTexture(unsigned name) {
  if (guiTextureUnit_ >= 0) GlDevice::current()->BindTexture(guiTextureUnit_, name);
}

void RenderModule::SetScissor(bool on, int x, int y, int width, int height) {
  GlDevice::current()->SetScissor(on, x, y, width, height);
}

void RenderModule::Draw(const std::vector<float>& vertices) { GlDevice::current()->DrawImmediate(vertices); }

}  // namespace engine
