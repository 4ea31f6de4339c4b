/*
 * Owns the GL objects behind textures, meshes and the built-in vertex arrays, and puts draw calls
 * through them. Create builds the one current device and Destroy takes it down; a generation
 * number tells its objects from those of an earlier device. TextureOf and MeshOf upload on first
 * use and again when the source's version has changed, and the copies live in slots named by an id
 * kept with the source. Blend, depth, cull, program, viewport and vertex array state is remembered
 * to skip repeated GL calls, so code that changes such state directly must keep those members in
 * step.
 */
#include "engine/render/gl_device.h"

#include <algorithm>
#include <cstring>

#include <epoxy/gl.h>

#include "engine/core/screen_surface.h"
#include "engine/core/log.h"
#include "engine/input/screen.h"
#include "engine/render/mesh.h"
#include "engine/render/mipmaps.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture2d.h"

namespace engine {

// Caches the answer, including -1 for a name the program does not use, so GL is asked once per
// name. GL ignores uniform writes to location -1.
int GlProgram::Location(const std::string& name) {
  auto it = locations.find(name);
  if (it != locations.end()) return it->second;
  int loc = glGetUniformLocation(id, name.c_str());
  locations.emplace(name, loc);
  return loc;
}

int GlProgram::SamplerUnit(std::string_view name) const {
  for (const Sampler& s : samplers)
    if (s.name == name) return s.unit;
  return -1;
}

GlProgram::~GlProgram() {
  GlDevice* d = GlDevice::current();
  // After the device is gone or replaced, the same number may name another program in the new
  // context, so nothing is deleted unless the generation still matches.
  if (!id || !d || generation != GlDevice::generation()) return;
  d->Disown(this);
  glDeleteProgram(id);
}

bool GlDevice::Create() {
  if (epoxy_gl_version() < 33) return false;
  // Replacing the pointer destroys any earlier device first, while the generation is still the old
  // one; the count then moves on and ids from before stop matching.
  current_.reset(new GlDevice());
  ++generation_;
  GlDevice& d = *current_;
  // On OpenGL ES the shaders need another version line and explicit precisions, since ES has no
  // default precision for floats in fragment shaders or for several sampler types.
  if (const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION)); v && std::strncmp(v, "OpenGL ES", 9) == 0) {
    d.es_ = true;
    d.shaderHead_ =
        "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
        "precision highp sampler2DShadow;\nprecision highp sampler3D;\nprecision highp samplerCube;\n";
  }
  // One white texel stands in where there is no texture: multiplying by it changes nothing.
  glGenTextures(1, &d.white_);
  glBindTexture(GL_TEXTURE_2D, d.white_);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Two triangles over all of clip space, four floats per vertex: x, y, u, v. That makes a stride
  // of 16 bytes with the uv at byte 8.
  const float quad[] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, -1, 0, 0, 1, 1, 1, 1, -1, 1, 0, 1};
  glGenVertexArrays(1, &d.quadVao_);
  glGenBuffers(1, &d.quadVbo_);
  glBindVertexArray(d.quadVao_);
  glBindBuffer(GL_ARRAY_BUFFER, d.quadVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(kSlotPosition);
  glVertexAttribPointer(kSlotPosition, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
  glEnableVertexAttribArray(kSlotUV);
  glVertexAttribPointer(kSlotUV, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(8));
  // The quad's vertex array has no colour array, so its vertices read this constant white.
  glVertexAttrib4f(kSlotColor, 1, 1, 1, 1);
  glGenBuffers(1, &d.instanceVbo_);
  glGenVertexArrays(1, &d.immVao_);
  glGenBuffers(1, &d.immVbo_);
  glBindVertexArray(d.immVao_);
  glBindBuffer(GL_ARRAY_BUFFER, d.immVbo_);
  glEnableVertexAttribArray(kSlotPosition);
  // Nine floats per vertex: position 3, uv 2, colour 4. That is 36 bytes, with the uv at byte 12
  // and the colour at 20. DrawImmediate and DrawImmediateLines divide by the same 9.
  glVertexAttribPointer(kSlotPosition, 3, GL_FLOAT, GL_FALSE, 36, nullptr);
  glEnableVertexAttribArray(kSlotUV);
  glVertexAttribPointer(kSlotUV, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(kSlotColor);
  glVertexAttribPointer(kSlotColor, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(20));
  glGenVertexArrays(1, &d.imm2Vao_);
  glBindVertexArray(d.imm2Vao_);
  glBindBuffer(GL_ARRAY_BUFFER, d.immVbo_);
  // The layout with a second uv set: position at byte 0, uv at 12, uv2 at 20 and colour from 28 to
  // 44, which is 11 floats. It reads the same buffer as the layout above, so one Stream serves
  // both.
  constexpr int k2 = kImmediateFloats * 4;
  glEnableVertexAttribArray(kSlotPosition);
  glVertexAttribPointer(kSlotPosition, 3, GL_FLOAT, GL_FALSE, k2, nullptr);
  glEnableVertexAttribArray(kSlotUV);
  glVertexAttribPointer(kSlotUV, 2, GL_FLOAT, GL_FALSE, k2, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(kSlotUV2);
  glVertexAttribPointer(kSlotUV2, 2, GL_FLOAT, GL_FALSE, k2, reinterpret_cast<void*>(20));
  glEnableVertexAttribArray(kSlotColor);
  glVertexAttribPointer(kSlotColor, 4, GL_FLOAT, GL_FALSE, k2, reinterpret_cast<void*>(28));
  glGenVertexArrays(1, &d.emptyVao_);
  glBindVertexArray(0);
  // Points take their size from the vertex stage.
  glEnable(GL_PROGRAM_POINT_SIZE);
  // Meshes wind clockwise seen from the front, in a left-handed world.
  glFrontFace(GL_CW);
  // Rows are tightly packed; GL's default of 4 would misread rows whose byte length is not a
  // multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  return true;
}

void GlDevice::Destroy() {
  // Goes first, while there is still a current device.
  RenderTexture::DropPool();
  current_.reset();
}

template <class Copy>
Copy* GlDevice::Find(Slots<Copy>& s, const GpuId& id) const {
  // An id counts only if it comes from this device, its slot is in use and the use count agrees.
  // Slot 3 taken at use 0 and then freed has use 1, so an old id (3, 0) finds nothing even after
  // the slot is taken again.
  if (id.device != static_cast<uint64_t>(generation_) || id.slot >= s.slots.size()) return nullptr;
  auto& slot = s.slots[id.slot];
  return slot.held && slot.use == id.use ? &slot.copy : nullptr;
}

template <class Copy>
Copy& GlDevice::Take(Slots<Copy>& s, GpuId& id) {
  // Grows by one slot when none is free; otherwise the slot freed last is used again. The copy is
  // reset, so the caller sees no GL names from the previous holder.
  if (s.free.empty()) {
    s.free.push_back(static_cast<uint32_t>(s.slots.size()));
    s.slots.emplace_back();
  }
  id.slot = s.free.back();
  s.free.pop_back();
  auto& slot = s.slots[id.slot];
  slot.held = true;
  slot.copy = Copy{};
  id.device = static_cast<uint64_t>(generation_);
  id.use = slot.use;
  ++s.live;
  return slot.copy;
}

template <class Copy>
void GlDevice::Free(Slots<Copy>& s, GpuId& id) {
  // Deletes no GL objects: the caller must do that first, as the names are lost once the slot is
  // reused. The id must be one that Find accepts.
  auto& slot = s.slots[id.slot];
  slot.held = false;
  ++slot.use;  // the id that named it names nothing now
  s.free.push_back(id.slot);
  --s.live;
  id = GpuId{};
}

// Needs the GL context still current, as it deletes what the device made there. Programs and
// render textures belong to others and may outlive the device, so they are told that their GL side
// is gone.
GlDevice::~GlDevice() {
  for (GlProgram* p : programs_) {
    glDeleteProgram(p->id);
    p->generation = -1;  // of no device: neither used nor deleted again
  }
  for (RenderTexture* t : targets_) t->FreeGpu();
  for (auto& slot : textures_.slots)
    if (slot.held) glDeleteTextures(1, &slot.copy.id);
  for (auto& slot : meshes_.slots) {
    if (!slot.held) continue;
    glDeleteVertexArrays(1, &slot.copy.vao);
    glDeleteBuffers(1, &slot.copy.vbo);
    glDeleteBuffers(1, &slot.copy.ibo);
  }
  glDeleteTextures(1, &white_);
  glDeleteVertexArrays(1, &quadVao_);
  glDeleteBuffers(1, &quadVbo_);
  glDeleteVertexArrays(1, &immVao_);
  glDeleteVertexArrays(1, &imm2Vao_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteBuffers(1, &immVbo_);
  glDeleteBuffers(1, &instanceVbo_);
}

// Sends just the settings that differ from the last pass. The remembered values must match GL's
// real state, or a needed change would be skipped.
void GlDevice::ApplyPass(const ShaderPass& p) {
  int blend = static_cast<int>(p.blend);
  if (blend != blend_) {
    blend_ = blend;
    switch (p.blend) {
      case BlendMode::Off: glDisable(GL_BLEND); break;
      case BlendMode::Alpha:
        glEnable(GL_BLEND);
        // Alpha has factors of its own so that drawing on an opaque target leaves it opaque:
        // source 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.25 +
        // 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
      case BlendMode::Additive: glEnable(GL_BLEND); glBlendFunc(GL_SRC_ALPHA, GL_ONE); break;
      case BlendMode::Premultiplied: glEnable(GL_BLEND); glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
      case BlendMode::Multiply: glEnable(GL_BLEND); glBlendFunc(GL_DST_COLOR, GL_ZERO); break;
    }
  }
  if (int z = p.zwrite ? 1 : 0; z != zwrite_) {
    zwrite_ = z;
    glDepthMask(z ? GL_TRUE : GL_FALSE);
  }
  if (int t = static_cast<int>(p.ztest); t != ztest_) {
    ztest_ = t;
    // GL writes no depth while the test is disabled, so "Always" may switch it off only for a pass
    // that does not write depth.
    if (p.ztest == DepthTest::Always && !p.zwrite) {
      glDisable(GL_DEPTH_TEST);
    } else {
      glEnable(GL_DEPTH_TEST);
      // Indexed by the DepthTest value, so the order here must follow that enum.
      static const GLenum funcs[] = {GL_LESS, GL_LEQUAL, GL_ALWAYS, GL_GREATER};
      glDepthFunc(funcs[t]);
    }
  }
  if (int c = static_cast<int>(p.cull); c != cull_) {
    cull_ = c;
    if (p.cull == CullMode::Off) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(p.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
  }
  // "Always" may have switched the test off, depending on zwrite: decide it again next time.
  if (p.ztest == DepthTest::Always) ztest_ = -1;
}

void GlDevice::UseProgram(const GlProgram* p) {
  unsigned id = p ? p->id : 0;
  if (id != program_) {
    program_ = id;
    glUseProgram(id);
  }
}

void GlDevice::SetViewport(int x, int y, int w, int h) {
  if (x == vx_ && y == vy_ && w == vw_ && h == vh_) return;
  vx_ = x, vy_ = y, vw_ = w, vh_ = h;
  glViewport(x, y, w, h);
}

void GlDevice::GetViewport(int out[4]) const {
  out[0] = vx_, out[1] = vy_, out[2] = vw_, out[3] = vh_;
}

// Tries the format once and remembers the answer: negative means not asked yet, 0 no, 1 yes.
bool GlDevice::Supports(RenderTextureFormat format) {
  signed char& known = supports_[static_cast<int>(format)];
  if (known < 0) {
    // A small framebuffer of the format: complete or not is the answer.
    const bool depth = format == RenderTextureFormat::Depth;
    unsigned fbo = 0, tex = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    if (depth) {
      DepthStorage(24, 4, 4);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
      // With no colour attachment, the draw and read buffers must be none for the framebuffer to
      // count as complete.
      glDrawBuffer(GL_NONE);
      glReadBuffer(GL_NONE);
    } else {
      const bool half = format == RenderTextureFormat::ARGBHalf;
      glTexImage2D(GL_TEXTURE_2D, 0, half ? GL_RGBA16F : GL_RGBA8, 4, 4, 0, GL_RGBA, half ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE,
                   nullptr);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    }
    known = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE ? 1 : 0;
    glDeleteTextures(1, &tex);
    glDeleteFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target_ ? target_->framebuffer() : 0);
  }
  return known == 1;
}

// Allocates storage without contents for the texture bound to GL_TEXTURE_2D, so the caller binds
// it first. Any `bits` other than 16 gives 24.
void GlDevice::DepthStorage(int bits, int width, int height) const {
  const GLenum format = bits == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
  // ES takes depth texels only as unsigned integers of at least the format's width.
  const GLenum type = !es_ ? GL_FLOAT : bits == 16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, GL_DEPTH_COMPONENT, type, nullptr);
}

void GlDevice::SetFrontFaceReversed(bool reversed) {
  if (reversed == frontReversed_) return;
  frontReversed_ = reversed;
  // Meshes wind clockwise seen from the front; a mirrored view sees them the other way round.
  glFrontFace(reversed ? GL_CCW : GL_CW);
}

void GlDevice::SetScissor(bool on, int x, int y, int w, int h) {
  if (!on) {
    glDisable(GL_SCISSOR_TEST);
    return;
  }
  glEnable(GL_SCISSOR_TEST);
  // GL raises an error for a negative size; clamped to 0, an empty clip region draws nothing.
  glScissor(x, y, std::max(0, w), std::max(0, h));
}

// Recognises Mesa's software rasterizers by the renderer's name; with no name to read, the answer
// is false.
bool GlDevice::software() const {
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = r ? r : "";
  return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
         name.find("swrast") != std::string::npos;
}

int GlDevice::maxTargetSize() const {
  GLint viewport[2] = {0, 0}, renderbuffer = 0, texture = 0;
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  // A target has to fit as a viewport, a renderbuffer and a texture, so the smallest limit
  // decides.
  return std::min({viewport[0], viewport[1], renderbuffer, texture});
}

// Null selects the screen. `target_` must be set before the viewport, because targetWidth and
// targetHeight read it. The viewport is reset to the whole target, so a smaller one has to be set
// after this call.
void GlDevice::BindTarget(RenderTexture* t) {
  if (t && !t->IsCreated()) t->Create();
  target_ = t;
  glBindFramebuffer(GL_FRAMEBUFFER, t ? t->framebuffer() : ScreenSurface::framebuffer);
  SetViewport(0, 0, targetWidth(), targetHeight());
}

int GlDevice::targetWidth() const { return target_ ? target_->width() : Screen::width(); }
int GlDevice::targetHeight() const { return target_ ? target_->height() : Screen::height(); }

void GlDevice::Clear(bool color, bool depth, const Color& c) {
  GLbitfield bits = 0;
  if (color) {
    glClearColor(c.r, c.g, c.b, c.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth) {
    // glClear obeys the depth mask, so a pass that left depth writes off would leave the old depth
    // in place. The remembered value is updated with it, and the next ApplyPass sets the mask it
    // needs.
    if (zwrite_ != 1) {
      glDepthMask(GL_TRUE);
      zwrite_ = 1;
    }
    glClearDepth(1.0);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (bits) glClear(bits);
}

void GlDevice::CopyDepthTo(RenderTexture* to) {
  if (!target_ || !to) return;
  if (!to->IsCreated()) to->Create();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target_->framebuffer());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->framebuffer());
  // Depth can be blitted only with GL_NEAREST and between equal depth formats. Afterwards the
  // current target is bound again for both reading and drawing.
  glBlitFramebuffer(0, 0, target_->width(), target_->height(), 0, 0, to->width(), to->height(), GL_DEPTH_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, target_->framebuffer());
}

// Sampling a texture that is attached to the framebuffer being drawn into is undefined in GL; this
// lets a caller notice the case. Texture 0 never counts, as it means no attachment.
bool GlDevice::DrawsInto(unsigned texture) const {
  return target_ && texture != 0 && (texture == target_->colorTexture() || texture == target_->depthTexture());
}

void GlDevice::BindTexture(int unit, unsigned texture) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
}

// Returns the GL texture to sample for any kind of Texture, creating or uploading it when needed.
// An upload binds on unit 0 and leaves that unit active, so get the name before binding the
// textures of a draw.
unsigned GlDevice::TextureOf(const Texture* t) {
  if (!t) return white_;
  if (auto* dv = dynamic_cast<const DepthTextureView*>(t)) {
    if (!dv->of->IsCreated()) dv->of->Create();
    return dv->of->depthTexture() ? dv->of->depthTexture() : white_;
  }
  if (auto* rt = dynamic_cast<const RenderTexture*>(t)) {
    if (!rt->IsCreated()) const_cast<RenderTexture*>(rt)->Create();
    return rt->format() == RenderTextureFormat::Depth ? rt->depthTexture() : rt->colorTexture();
  }
  auto* t2 = dynamic_cast<const Texture2D*>(t);
  if (!t2) return white_;
  GpuTexture* held = Find(textures_, t2->gpuId());
  // The version is stored plus one, so a source at version 0 is kept as 1. Filter, wrap and
  // anisotropy are sent along with the pixels further down, so while the version stands still this
  // return leaves them as they were.
  if (held && held->version == t2->version() + 1) return held->id;
  GpuTexture& g = held ? *held : Take(textures_, t2->gpuId());
  if (!g.id) glGenTextures(1, &g.id);
  g.version = t2->version() + 1;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, g.id);
  // Pixels are stored bottom row first, which is GL's own order.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               t2->GetPixels32().data());
  // Filtered textures get mipmaps, so a floor far away greys out instead of shimmering.
  bool mip = t2->filterMode != FilterMode::Point && t2->mipmaps;
  if (mip) {
    MipLevel level{t2->width(), t2->height(), {}};
    const std::vector<Color32>* above = &t2->GetPixels32();
    // Runs down to 1 x 1, because GL treats a texture with a missing level as incomplete. For 8 x
    // 2 a full chain is 4 x 1, 2 x 1, 1 x 1.
    for (int i = 1; level.width > 1 || level.height > 1; ++i) {
      // `above` points into `level` from the second round on; the new level is finished before the
      // assignment replaces the old pixels.
      level = NextMipLevel(*above, level.width, level.height);
      above = &level.pixels;
      glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   level.pixels.data());
    }
  }
  GLint mag = t2->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  // Trilinear blends between two mip levels, other filtered modes use the nearest level, and a
  // texture without mipmaps must not ask for levels at all.
  GLint min = mip && t2->filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
              : mip                                   ? GL_LINEAR_MIPMAP_NEAREST
              : t2->filterMode == FilterMode::Point   ? GL_NEAREST
                                                      : GL_LINEAR;
  const int aniso = std::min(t2->anisoLevel, maxAnisotropy);
  if (aniso > 1 && mip && epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic"))
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<float>(aniso));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  GLint wrap = t2->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return g.id;
}

// Must run while the texture still holds its id; a texture that was never uploaded here is simply
// passed over.
void GlDevice::Forget(const Texture2D* t) {
  GpuTexture* g = Find(textures_, t->gpuId());
  if (!g) return;
  glDeleteTextures(1, &g->id);
  Free(textures_, t->gpuId());
}

namespace {
// Fills a buffer's store in place: a large mesh is written once instead of being built in memory
// and copied over. A store lost while mapped is filled again through a copy.
template <class Fill>
void Upload(GLenum target, size_t bytes, Fill fill) {
  glBufferData(target, static_cast<GLsizeiptr>(bytes), nullptr, GL_STATIC_DRAW);
  // Mapping a range of zero bytes is an error in GL.
  if (bytes == 0) return;
  if (void* mapped = glMapBufferRange(target, 0, static_cast<GLsizeiptr>(bytes),
                                      GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT)) {
    fill(mapped);
    // glUnmapBuffer returns false when the contents were lost. `fill` then runs a second time, so
    // it must write the same data on each call and never read from the memory it is given.
    if (glUnmapBuffer(target)) return;
  }
  std::vector<unsigned char> copy(bytes);
  fill(copy.data());
  glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), copy.data());
}
}  // namespace

// Returns the mesh's GPU copy, uploading it when missing or out of date, or null for a mesh
// without vertices. An update keeps the same vertex array and buffers and refills them.
GpuMesh* GlDevice::MeshOf(const Mesh* m) {
  if (!m || m->vertices.empty()) return nullptr;
  GpuMesh* held = Find(meshes_, m->gpuId());
  if (held && held->version == m->version() + 1) return held;
  GpuMesh& g = held ? *held : Take(meshes_, m->gpuId());
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.instance = m->GetInstanceID();
  g.version = m->version() + 1;
  // Interleaved: position 3, normal 3, tangent 4, uv 2, uv2 2, colour 4.
  constexpr int kFloats = 18;
  const size_t n = m->vertices.size();
  std::vector<std::vector<int>> lists;
  size_t indexCount = 0;
  g.ranges.clear();
  // The submeshes share one index buffer, laid end to end. Lists of 6 and 12 indices give ranges
  // starting at 0 and 6.
  for (int s = 0; s < m->subMeshCount(); ++s) {
    bool strip = m->GetTopology(s) == MeshTopology::TriangleStrip;
    lists.push_back(strip ? m->GetTriangleStrip(s) : m->GetTriangles(s));
    g.ranges.push_back({strip, static_cast<int>(indexCount), static_cast<int>(lists.back().size())});
    indexCount += lists.back().size();
  }
  // Must be bound before the index buffer and the attributes, since the vertex array records both;
  // a draw then binds just the vertex array.
  glBindVertexArray(g.vao);
  boundVao_ = g.vao;
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  Upload(GL_ARRAY_BUFFER, n * kFloats * sizeof(float), [&](void* out) {
    float* o = static_cast<float*>(out);
    for (size_t i = 0; i < n; ++i, o += kFloats) {
      const Vector3& p = m->vertices[i];
      o[0] = p.x, o[1] = p.y, o[2] = p.z;
      // Arrays shorter than the vertex list are filled with defaults: an upward normal, a tangent
      // along x and white. A missing uv2 repeats uv.
      Vector3 nn = i < m->normals.size() ? m->normals[i] : Vector3(0, 1, 0);
      o[3] = nn.x, o[4] = nn.y, o[5] = nn.z;
      Vector4 t = i < m->tangents.size() ? m->tangents[i] : Vector4(1, 0, 0, 1);
      o[6] = t.x, o[7] = t.y, o[8] = t.z, o[9] = t.w;
      Vector2 uv = i < m->uv.size() ? m->uv[i] : Vector2::zero();
      o[10] = uv.x, o[11] = uv.y;
      Vector2 uv2 = i < m->uv2.size() ? m->uv2[i] : uv;
      o[12] = uv2.x, o[13] = uv2.y;
      Color c = i < m->colors.size() ? m->colors[i] : Color::white();
      o[14] = c.r, o[15] = c.g, o[16] = c.b, o[17] = c.a;
    }
  });
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  Upload(GL_ELEMENT_ARRAY_BUFFER, indexCount * sizeof(uint32_t), [&](void* out) {
    auto* o = static_cast<uint32_t*>(out);
    for (const std::vector<int>& list : lists) o = std::copy(list.begin(), list.end(), o);
  });
  const int stride = kFloats * 4;
  // Offsets are counted in floats: the tangent at 6 starts at byte 24 of the 72 in a vertex.
  auto attrib = [&](int slot, int size, int offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(static_cast<intptr_t>(offset * 4)));
  };
  attrib(kSlotPosition, 3, 0);
  attrib(kSlotNormal, 3, 3);
  attrib(kSlotTangent, 4, 6);
  attrib(kSlotUV, 2, 10);
  attrib(kSlotUV2, 2, 12);
  attrib(kSlotColor, 4, 14);
  // Model matrices of instanced draws, one column per slot, read once per instance.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  for (int c = 0; c < 4; ++c) {
    glEnableVertexAttribArray(kSlotInstanceModel + c);
    // The vertex array remembers the buffer's name, not its storage, so DrawInstanced can grow the
    // buffer without setting up meshes again.
    glVertexAttribPointer(kSlotInstanceModel + c, 4, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<void*>(static_cast<intptr_t>(c * 16)));
    glVertexAttribDivisor(kSlotInstanceModel + c, 1);
  }
  return &g;
}

void GlDevice::Forget(const Mesh* m) {
  GpuMesh* g = Find(meshes_, m->gpuId());
  if (!g) return;
  // GL falls back to vertex array 0 when the bound one is deleted and may hand out the name again.
  // A stale value here would make a later draw skip its bind.
  if (boundVao_ == g->vao) boundVao_ = 0;
  glDeleteVertexArrays(1, &g->vao);
  glDeleteBuffers(1, &g->vbo);
  glDeleteBuffers(1, &g->ibo);
  Free(meshes_, m->gpuId());
}

// A submesh out of range or without indices draws nothing and is not counted.
void GlDevice::Draw(const GpuMesh& m, int submesh) {
  if (submesh < 0 || submesh >= static_cast<int>(m.ranges.size())) return;
  const GpuMesh::Range& r = m.ranges[static_cast<size_t>(submesh)];
  if (r.count == 0) return;
  if (boundVao_ != m.vao) {
    glBindVertexArray(m.vao);
    boundVao_ = m.vao;
  }
  // GL wants the start as a byte offset into the index buffer: first index 6 at 4 bytes each is
  // 24.
  glDrawElements(r.strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(static_cast<intptr_t>(r.first) * 4));
  ++drawCalls;
  // A strip of 5 indices makes 3 triangles; the max keeps strips of 1 or 2 from counting below
  // zero.
  triangles += r.strip ? std::max(0, r.count - 2) : r.count / 3;
}

void GlDevice::DrawInstanced(const GpuMesh& m, int submesh, const std::vector<Matrix4x4>& models) {
  if (submesh < 0 || submesh >= static_cast<int>(m.ranges.size()) || models.empty()) return;
  const GpuMesh::Range& r = m.ranges[static_cast<size_t>(submesh)];
  if (r.count == 0) return;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  size_t bytes = models.size() * sizeof(Matrix4x4);
  // At least doubles when it grows, so slowly rising counts do not reallocate each time: from room
  // for 10 matrices, 11 make it 20.
  if (bytes > instanceCapacity_) {
    instanceCapacity_ = std::max(bytes, instanceCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), models.data());
  if (boundVao_ != m.vao) {
    glBindVertexArray(m.vao);
    boundVao_ = m.vao;
  }
  glDrawElementsInstanced(r.strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, r.count, GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(static_cast<intptr_t>(r.first) * 4), static_cast<GLsizei>(models.size()));
  ++drawCalls;
  // Widened to 64 bits before multiplying, as many instances of a large mesh could overflow an
  // int.
  triangles += static_cast<int64_t>(r.strip ? std::max(0, r.count - 2) : r.count / 3) * static_cast<int64_t>(models.size());
}

void GlDevice::DrawFullscreenQuad() {
  glBindVertexArray(quadVao_);
  boundVao_ = quadVao_;
  glDrawArrays(GL_TRIANGLES, 0, 6);
  ++drawCalls;
}

// Points come without vertex data, so the vertex shader must place them by gl_VertexID. The core
// profile still demands a bound vertex array, hence the empty one.
void GlDevice::DrawPoints(int count) {
  if (count <= 0) return;
  if (boundVao_ != emptyVao_) {
    glBindVertexArray(emptyVao_);
    boundVao_ = emptyVao_;
  }
  glDrawArrays(GL_POINTS, 0, count);
  ++drawCalls;
}

float GlDevice::maxPointSize() {
  // Asked of GL once; zero or less means not asked yet. The result is never below 1.
  if (maxPointSize_ <= 0) {
    GLfloat range[2] = {1, 1};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    maxPointSize_ = range[1] > 1 ? range[1] : 1;
  }
  return maxPointSize_;
}

// Overwrites the shared buffer from the start, so its data serves the draw that follows at once.
// GL runs commands in order, so earlier draws still see their own vertices.
void GlDevice::Stream(const std::vector<float>& v) {
  glBindBuffer(GL_ARRAY_BUFFER, immVbo_);
  size_t bytes = v.size() * sizeof(float);
  if (bytes > immCapacity_) {
    immCapacity_ = std::max(bytes, immCapacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(immCapacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), v.data());
}

void GlDevice::DrawImmediate(const std::vector<float>& v) {
  if (v.empty()) return;
  glBindVertexArray(immVao_);
  boundVao_ = immVao_;
  Stream(v);
  // Takes nine floats per vertex, so 27 floats draw one triangle.
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 9));
  ++drawCalls;
}

void GlDevice::DrawImmediateLines(const std::vector<float>& v) {
  if (v.empty()) return;
  glBindVertexArray(immVao_);
  boundVao_ = immVao_;
  Stream(v);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(v.size() / 9));
  ++drawCalls;
}

void GlDevice::DrawImmediateTwoUV(const std::vector<float>& v) {
  if (v.empty()) return;
  glBindVertexArray(imm2Vao_);
  boundVao_ = imm2Vao_;
  Stream(v);
  // Needs the wider layout with uv2; data packed for DrawImmediate would be read out of step here.
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / kImmediateFloats));
  ++drawCalls;
}

}  // namespace engine
