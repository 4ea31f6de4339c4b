/*
 * Immediate drawing on top of the device: a pass is made current, matrices and vertices are set,
 * and a draw call sends them at once. SetPass leaves its program in one shared state, where
 * DrawMeshNow, DrawPointsNow and End pick it up; without one they draw nothing. Blit runs SetPass
 * for its own material, so a caller that goes on drawing afterwards must set its pass again.
 */
#include "engine/render/graphics.h"

#include <string>

#include <epoxy/gl.h>

#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/render/gl_device.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

namespace {

struct Immediate {
  Material* material = nullptr;  // the pass made current by SetPass
  int pass = 0;
  GlProgram* program = nullptr;
  Matrix4x4 modelView = Matrix4x4::identity();
  Matrix4x4 projection = Matrix4x4::identity();
  std::vector<Matrix4x4> stack;
  GL::Mode mode = GL::TRIANGLES;
  bool open = false;
  // Current attributes, copied into each vertex as it is added. Begin does not reset them, so they
  // carry over from one primitive to the next.
  float u = 0, v = 0, u2 = 0, v2 = 0;
  engine::Color color = engine::Color::white();
  std::vector<float> vertices;  // x y z, u v, u2 v2, r g b a
  // Vertices since the last whole quad, 0 to 3 between calls; counted only in QUADS mode.
  int inPrimitive = 0;
};
Immediate& imm() {
  static Immediate s;
  return s;
}

// The model-view goes out whole as the model matrix and the view as identity, so what a shader
// takes for world space is view space once SetCameraMatrices has run. The frame uniforms go first,
// so the matrices here win where both set the same one.
void SendMatrices(GlProgram& p, const Matrix4x4& model) {
  Immediate& s = imm();
  if (RenderModule* r = RenderModule::current()) r->SetFrameUniforms(p);
  if (p.uModel >= 0) glUniformMatrix4fv(p.uModel, 1, GL_FALSE, model.data());
  if (p.uView >= 0) glUniformMatrix4fv(p.uView, 1, GL_FALSE, Matrix4x4::identity().data());
  if (p.uProjection >= 0) glUniformMatrix4fv(p.uProjection, 1, GL_FALSE, s.projection.data());
  Matrix4x4 vp = s.projection;
  if (p.uViewProjection >= 0) glUniformMatrix4fv(p.uViewProjection, 1, GL_FALSE, vp.data());
  if (p.uMVP >= 0) glUniformMatrix4fv(p.uMVP, 1, GL_FALSE, (vp * model).data());
}

}  // namespace

// Only types that declare their own are put in a camera's image chain; this one copies.
void ScriptComponent::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Graphics::Blit(source, destination);
}

bool Material::SetPass(int pass) {
  Immediate& s = imm();
  // Cleared before anything can fail, so a failed SetPass leaves no program and later draws are
  // skipped instead of using the previous pass.
  s.material = nullptr;
  s.program = nullptr;
  GlDevice* d = GlDevice::current();
  const Shader* sh = shader_ ? shader_->Effective() : nullptr;
  if (!d || !sh || pass < 0 || pass >= sh->passCount()) return false;
  GlProgram* p = sh->Program(pass, sh->KeywordMask(keywords_));
  if (!p) return false;
  d->ApplyPass(sh->pass(pass));
  // Bound before Apply, since GL writes uniforms to the program in use.
  d->UseProgram(p);
  Apply(*d, *p);
  s.material = this;
  s.pass = pass;
  s.program = p;
  return true;
}

void Graphics::Blit(Texture* source, RenderTexture* dest, Material* material, int pass) {
  GlDevice* d = GlDevice::current();
  if (!d) return;
  static std::shared_ptr<Material> copy;
  if (!material) {
    // Made on first need and kept; if the shader is not found nothing is stored, so the next call
    // looks again.
    if (!copy) {
      auto sh = Shader::Find("blit");
      if (!sh) return;
      copy = std::make_shared<Material>(sh);
    }
    material = copy.get();
  }
  RenderTexture::setActive(dest);
  d->SetScissor(false);
  material->SetTexture("_MainTex", source);
  // A negative pass means all of them in order: with 3 passes, 0 to 2. Each reads the same source
  // and draws into the same dest.
  int first = pass < 0 ? 0 : pass, last = pass < 0 ? material->passCount() - 1 : pass;
  for (int p = first; p <= last; ++p) {
    if (!material->SetPass(p)) continue;
    d->DrawFullscreenQuad();
  }
  // The material may outlive the source, so it must not go on naming it.
  material->SetTexture("_MainTex", static_cast<Texture*>(nullptr));
}

void Graphics::BlitMultiTap(Texture* source, RenderTexture* dest, Material* material,
                            std::initializer_list<Vector2> offsets) {
  if (!material || !source) return;
  const Vector2 texel = source->texelSize();
  int i = 0;
  for (const Vector2& o : offsets) {
    // Offsets past kMaxTaps are dropped. They come in texels and are scaled to uv: (2, 0) becomes
    // (2 * texel.x, 0).
    if (i == kMaxTaps) break;
    material->SetVector("_TapOffset" + std::to_string(i++), Vector4(o.x * texel.x, o.y * texel.y, 0, 0));
  }
  material->SetFloat("_TapCount", static_cast<float>(i));
  Blit(source, dest, material);
}

void Graphics::DrawMeshNow(const Mesh& mesh, const Matrix4x4& matrix, int submesh) {
  Immediate& s = imm();
  GlDevice* d = GlDevice::current();
  if (!d || !s.program) return;
  GpuMesh* g = d->MeshOf(&mesh);
  if (!g) return;
  // Another draw may have changed the program since SetPass. Only the program is bound again here,
  // not the pass's blend and depth state.
  d->UseProgram(s.program);
  SendMatrices(*s.program, s.modelView * matrix);
  d->Draw(*g, submesh);
}

void Graphics::DrawPointsNow(int count) {
  Immediate& s = imm();
  GlDevice* d = GlDevice::current();
  if (!d || !s.program) return;
  d->UseProgram(s.program);
  SendMatrices(*s.program, s.modelView);
  d->DrawPoints(count);
}

float Graphics::MaxPointSize() {
  GlDevice* d = GlDevice::current();
  return d ? d->maxPointSize() : 0.0f;
}

void GL::SetCameraMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
  imm().modelView = view;
  imm().projection = projection;
}
const Matrix4x4& GL::modelView() { return imm().modelView; }
const Matrix4x4& GL::projection() { return imm().projection; }

void GL::PushMatrix() {
  Immediate& s = imm();
  s.stack.push_back(s.modelView);
  s.stack.push_back(s.projection);
}
void GL::PopMatrix() {
  Immediate& s = imm();
  // One push holds two entries, the projection on top, so they come off in reverse order.
  if (s.stack.size() < 2) {
    Log::Error("GL::PopMatrix without a matching PushMatrix");
    return;
  }
  s.projection = s.stack.back();
  s.stack.pop_back();
  s.modelView = s.stack.back();
  s.stack.pop_back();
}
void GL::LoadIdentity() { imm().modelView = Matrix4x4::identity(); }
void GL::LoadOrtho() {
  imm().modelView = Matrix4x4::identity();
  imm().projection = Matrix4x4::Ortho(0, 1, 0, 1, -1, 100);
}
// One unit is one pixel of the target bound at the time of the call, so bind the target first and
// load again after changing it.
void GL::LoadPixelMatrix() {
  GlDevice* d = GlDevice::current();
  float w = d ? static_cast<float>(d->targetWidth()) : 1, h = d ? static_cast<float>(d->targetHeight()) : 1;
  imm().modelView = Matrix4x4::identity();
  imm().projection = Matrix4x4::Ortho(0, w, 0, h, -1, 100);
}
void GL::MultMatrix(const Matrix4x4& m) { imm().modelView = imm().modelView * m; }
void GL::LoadProjectionMatrix(const Matrix4x4& m) { imm().projection = m; }

void GL::Begin(Mode mode) {
  Immediate& s = imm();
  s.mode = mode;
  s.open = true;
  s.vertices.clear();
  s.inPrimitive = 0;
}
void GL::TexCoord2(float u, float v) {
  imm().u = u;
  imm().v = v;
}
void GL::MultiTexCoord2(int unit, float u, float v) {
  if (unit == 0) {
    TexCoord2(u, v);
  } else if (unit == 1) {
    imm().u2 = u;
    imm().v2 = v;
  }
}
void GL::Color(const engine::Color& c) { imm().color = c; }
// Takes the uv and color set so far, so those calls come before the vertex they belong to.
void GL::Vertex3(float x, float y, float z) {
  Immediate& s = imm();
  if (!s.open) return;
  constexpr size_t K = GlDevice::kImmediateFloats;
  const float vert[K] = {x, y, z, s.u, s.v, s.u2, s.v2, s.color.r, s.color.g, s.color.b, s.color.a};
  s.vertices.insert(s.vertices.end(), vert, vert + K);
  if (s.mode == QUADS && ++s.inPrimitive == 4) {
    // a b c d -> a b c, a c d
    s.inPrimitive = 0;
    const size_t a = s.vertices.size() - 4 * K;
    s.vertices.resize(s.vertices.size() + 2 * K);
    float* q = s.vertices.data() + a;
    // The order matters: d must leave the fourth place before a is written there. The six places
    // end as a b c a c d.
    std::copy(q + 3 * K, q + 4 * K, q + 5 * K);  // d
    std::copy(q + 2 * K, q + 3 * K, q + 4 * K);  // c
    std::copy(q, q + K, q + 3 * K);              // a
  }
}
void GL::End() {
  Immediate& s = imm();
  s.open = false;
  GlDevice* d = GlDevice::current();
  if (!d || !s.program) {
    s.vertices.clear();
    return;
  }
  constexpr size_t K = GlDevice::kImmediateFloats;
  // Leftover vertices of an unfinished primitive are cut off: 7 triangle vertices are 77 floats,
  // of which 66 stay.
  const size_t whole = (s.mode == QUADS ? 6 : 3) * K;  // a quad is two triangles by now
  s.vertices.resize(s.vertices.size() / whole * whole);
  d->UseProgram(s.program);
  SendMatrices(*s.program, s.modelView);
  d->DrawImmediateTwoUV(s.vertices);
  s.vertices.clear();
}

// The device takes color before depth, the reverse of the order here.
void GL::Clear(bool clearDepth, bool clearColor, const engine::Color& color) {
  if (GlDevice* d = GlDevice::current()) d->Clear(clearColor, clearDepth, color);
}

void GL::ClearWithSkybox(bool clearDepth, Camera& camera) {
  if (RenderModule* r = RenderModule::current()) r->ClearWithSkybox(clearDepth, camera);
}

void GL::SetRevertBackfacing(bool revert) {
  if (GlDevice* d = GlDevice::current()) d->SetFrontFaceReversed(revert);
}

}  // namespace engine
