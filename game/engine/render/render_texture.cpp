/*
 * Makes and frees the GL framebuffers behind drawable textures, resolves and reads them back, and
 * lends temporaries from a pool. GL objects are made by Create() and count only while the device
 * generation they were made under is the present one. The pool and the active target belong to the
 * current engine, through Targets. Create(), ResolveTo() and the read-backs bind framebuffers of
 * their own, then bind the device's target again, or the screen's when there is none.
 */
#include "engine/render/render_texture.h"

#include <algorithm>

#include <epoxy/gl.h>

#include "engine/core/engine_context.h"
#include "engine/core/screen_surface.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/gl_device.h"

namespace engine {

namespace {
struct PoolEntry {
  // Held by pointer, so the addresses GetTemporary() hands out stay valid when the vector grows or
  // loses other entries.
  std::unique_ptr<RenderTexture> rt;
  bool inUse = false;
  int lastUsedFrame = 0;
  uint64_t handout = 0;  // when it was last handed out, in handouts
};
// One engine's temporaries and its target of drawing.
struct Targets {
  std::vector<PoolEntry> pool;
  uint64_t handouts = 0;
  RenderTexture* active = nullptr;
};
Targets& targets() { return EngineContext::Current<Targets>(); }
std::vector<PoolEntry>& pool() { return targets().pool; }
}  // namespace

// Sizes and sample counts below 1 become 1. A Depth format has one sample, because it is kept as a
// texture to sample.
RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format, int samples)
    : Texture(std::max(1, width), std::max(1, height)),
      depthBits_(depthBits),
      format_(format),
      samples_(format == RenderTextureFormat::Depth ? 1 : std::max(1, samples)) {
  wrapMode = TextureWrapMode::Clamp;
}

RenderTexture::~RenderTexture() {
  // While an engine's states go (its pool among them), none is current and none is reached.
  if (EngineContext::current() && targets().active == this) targets().active = nullptr;
  // The device must not keep drawing into, or binding back, a target that is gone.
  if (GlDevice* d = GlDevice::current(); d && d->target() == this) d->BindTarget(nullptr);
  Release();
}

// A nonzero name is not enough: one made under an earlier generation means nothing to the present
// device.
bool RenderTexture::IsCreated() const { return fbo_ != 0 && generation_ == GlDevice::generation() && GlDevice::current(); }

bool RenderTexture::Create() {
  if (IsCreated()) return true;
  // Names left from an earlier generation are forgotten, not deleted: in the present context the
  // same numbers may belong to other objects.
  fbo_ = color_ = colorRb_ = depthTex_ = depthRb_ = 0;
  if (!GlDevice::current()) return false;
  generation_ = GlDevice::generation();
  GlDevice::current()->Adopt(this);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  const GLenum depthFormat = depthBits_ == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
  GLint most = 0;
  if (samples_ > 1) glGetIntegerv(GL_MAX_SAMPLES, &most);
  // Where the device offers no multisampling, this falls through to the plain textures below, and
  // multisampled() stays false. Otherwise the count is capped: 8 asked for with a limit of 4 gives
  // 4.
  if (samples_ > 1 && most > 1) {
    // Renderbuffers of the same formats as a plain target's, so a blit can resolve into one.
    const int n = std::min(samples_, static_cast<int>(most));
    glGenRenderbuffers(1, &colorRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, format_ == RenderTextureFormat::ARGBHalf ? GL_RGBA16F : GL_RGBA8,
                                     width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    if (depthBits_ > 0) {
      glGenRenderbuffers(1, &depthRb_);
      glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, depthFormat, width_, height_);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // color_ and depthTex_ are still 0 on this path, so ReadPixels() and ReadDepth() return
    // nothing for a multisampled target.
    return Finish();
  }
  GLint filter = filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  auto params = [&] {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  };
  if (format_ != RenderTextureFormat::Depth) {
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    if (format_ == RenderTextureFormat::ARGBHalf)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width_, height_, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    params();
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  } else {
    // Without a colour attachment, the draw and read buffers must be off for GL 3.3 to call the
    // framebuffer complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  if (depthBits_ > 0 || format_ == RenderTextureFormat::Depth) {
    // A texture rather than a renderbuffer, so the depth can be sampled and read back.
    glGenTextures(1, &depthTex_);
    glBindTexture(GL_TEXTURE_2D, depthTex_);
    // Anything but 16 becomes 24, so a Depth format made with depthBits 0 still gets a 24-bit
    // texture.
    GlDevice::current()->DepthStorage(depthBits_ == 16 ? 16 : 24, width_, height_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTex_, 0);
  }
  return Finish();
}

bool RenderTexture::Finish() {
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  GlDevice* d = GlDevice::current();
  // If the device's target is this very texture, the screen's framebuffer is bound instead.
  glBindFramebuffer(GL_FRAMEBUFFER, d->target() && d->target() != this ? d->target()->framebuffer() : ScreenSurface::framebuffer);
  if (!ok) {
    Log::Error("RenderTexture " + std::to_string(width_) + "x" + std::to_string(height_) + ": framebuffer incomplete");
    // Frees the half-made objects and sets fbo_ back to 0, so IsCreated() is false and a later
    // Create() tries again.
    Release();
  }
  return ok;
}

void RenderTexture::Release() {
  if (!IsCreated()) {
    fbo_ = color_ = colorRb_ = depthTex_ = depthRb_ = 0;
    return;
  }
  // Undoes the Adopt() of Create() while the GL objects still exist.
  GlDevice::current()->Disown(this);
  FreeGpu();
}

void RenderTexture::FreeGpu() {
  glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depthTex_) glDeleteTextures(1, &depthTex_);
  if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
  if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  // Zeroed names make a later Release() take its early way out, so nothing is deleted twice.
  fbo_ = color_ = colorRb_ = depthTex_ = depthRb_ = 0;
}

void RenderTexture::ResolveTo(RenderTexture* to, bool depth) const {
  if (!to || !IsCreated()) return;
  if (!to->IsCreated()) to->Create();
  GLbitfield bits = GL_COLOR_BUFFER_BIT;
  // GL rejects the whole blit, colour included, if the depth formats differ, so depth joins in
  // only when both sides have it with equal bits.
  if (depth && depthRb_ && to->depthTexture() && to->depth() == depthBits_) bits |= GL_DEPTH_BUFFER_BIT;
  GlDevice* d = GlDevice::current();
  // The scissor test clips blits too, and would leave part of the destination untouched.
  d->SetScissor(false);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->framebuffer());
  // GL allows no filter but GL_NEAREST when depth is among the bits.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, to->width(), to->height(), bits, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, d->target() ? d->target()->framebuffer() : ScreenSurface::framebuffer);
}

// A reused texture still holds what was last drawn into it, as nothing here clears it.
RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBits, RenderTextureFormat format, int samples) {
  samples = std::max(1, samples);
  for (PoolEntry& e : pool())
    if (!e.inUse && e.rt->width() == width && e.rt->height() == height && e.rt->depth() == depthBits &&
        e.rt->format() == format && e.rt->samples() == samples) {
      e.inUse = true;
      e.lastUsedFrame = Time::frameCount();
      // Reuse takes a new number as well, which lets a TemporaryScope tell this loan from an
      // earlier one of the same texture.
      e.handout = ++targets().handouts;
      return e.rt.get();
    }
  pool().push_back({std::make_unique<RenderTexture>(width, height, depthBits, format, samples), true,
                    Time::frameCount(), ++targets().handouts});
  return pool().back().rt.get();
}

// After 7 handouts first_ is 8: loans 8 and later end with the scope, while 7 and earlier stay
// with whoever took them.
RenderTexture::TemporaryScope::TemporaryScope() : first_(targets().handouts + 1) {}
RenderTexture::TemporaryScope::~TemporaryScope() {
  for (PoolEntry& e : pool())
    if (e.inUse && e.handout >= first_) e.inUse = false;
}

// The texture stays in the pool with its GL objects, ready for reuse. A null or a texture from
// elsewhere matches no entry.
void RenderTexture::ReleaseTemporary(RenderTexture* rt) {
  for (PoolEntry& e : pool())
    if (e.rt.get() == rt) e.inUse = false;
}

void RenderTexture::TrimPool() {
  // The age counts from the last handout, not from the release: a texture handed out in frame 100
  // and since released stays through frame 130 and goes in 131.
  std::erase_if(pool(), [](const PoolEntry& e) { return !e.inUse && Time::frameCount() - e.lastUsedFrame > kPoolKeepFrames; });
}

void RenderTexture::DropPool() {
  // Entries in use go as well, so no pointer from GetTemporary() may be used after this.
  if (EngineContext::current()) pool().clear();
}
size_t RenderTexture::pooledCount() { return EngineContext::Peek<Targets>().pool.size(); }
size_t RenderTexture::temporariesInUse() {
  size_t n = 0;
  for (const PoolEntry& e : EngineContext::Peek<Targets>().pool) n += e.inUse ? 1 : 0;
  return n;
}

RenderTexture* RenderTexture::active() { return EngineContext::Peek<Targets>().active; }
void RenderTexture::setActive(RenderTexture* rt) {
  // Recorded even without a device, so active() still reports the choice.
  targets().active = rt;
  if (GlDevice* d = GlDevice::current()) d->BindTarget(rt);
}

std::vector<Color32> RenderTexture::ReadPixels() const {
  std::vector<Color32> px;
  // A Depth format has no colour, so the result is empty, as it is before Create().
  if (!IsCreated() || !color_) return px;
  px.resize(static_cast<size_t>(width_) * height_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  // GL converts to bytes, so ARGBHalf values outside 0..1 are clamped.
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  GlDevice* d = GlDevice::current();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d && d->target() ? d->target()->framebuffer() : ScreenSurface::framebuffer);
  return px;
}

std::vector<float> RenderTexture::ReadDepth() const {
  std::vector<float> depth;
  // Needs the depth texture; a target made with depthBits 0 has none unless its format is Depth.
  if (!IsCreated() || !depthTex_) return depth;
  depth.resize(static_cast<size_t>(width_) * height_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glReadPixels(0, 0, width_, height_, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
  GlDevice* d = GlDevice::current();
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d && d->target() ? d->target()->framebuffer() : ScreenSurface::framebuffer);
  return depth;
}

}  // namespace engine
