#pragma once
// RenderTexture: a texture the GPU draws into, with an optional depth buffer. Temporary ones
// come from a pool: GetTemporary hands back a released texture of the same size and format.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/color32.h"
#include "engine/render/texture.h"

namespace engine {

enum class RenderTextureFormat { ARGB32, ARGBHalf, Depth };

class RenderTexture : public Texture {
 public:
  static constexpr const char* kAssetKind = "rendertexture";
  const char* kind() const override { return kAssetKind; }

  // depthBits 0, 16 or 24; a Depth format keeps only a sampleable depth texture. With samples
  // above 1 the colour and depth are multisampled buffers that cannot be sampled: the picture is
  // read through ResolveTo.
  RenderTexture(int width, int height, int depthBits = 24, RenderTextureFormat format = RenderTextureFormat::ARGB32,
                int samples = 1);
  ~RenderTexture() override;

  int depth() const { return depthBits_; }
  int samples() const { return samples_; }
  // Made with multisampled buffers (false before Create, or where the device has none).
  bool multisampled() const { return IsCreated() && colorRb_ != 0; }
  // Asks for a power-of-two size where a device needs one; GL 3.3 takes any size, so it is kept
  // for scripts and changes nothing here.
  bool isPowerOfTwo = false;
  RenderTextureFormat format() const { return format_; }

  // Makes the GPU side (framebuffer, colour and depth); false without GL or when incomplete.
  bool Create();
  void Release();
  bool IsCreated() const;

  static RenderTexture* GetTemporary(int width, int height, int depthBits = 0,
                                     RenderTextureFormat format = RenderTextureFormat::ARGB32, int samples = 1);
  static void ReleaseTemporary(RenderTexture* rt);
  static void DropPool();  // frees every pooled texture of the current engine (each engine has its own pool)
  // Frees released textures no one asked for in the last kPoolKeepFrames frames, so sizes
  // that are no longer wanted (the screen's before a resize) do not stay; once a frame.
  static void TrimPool();
  static constexpr int kPoolKeepFrames = 30;
  static size_t pooledCount();
  static size_t temporariesInUse();  // handed out and not yet released
  // Temporaries handed out while a scope lives and not released by its end are released then,
  // so a pass that fails half-way (an image effect that throws) leaves none taken. Scopes nest.
  class TemporaryScope {
   public:
    TemporaryScope();
    ~TemporaryScope();
    TemporaryScope(const TemporaryScope&) = delete;
    TemporaryScope& operator=(const TemporaryScope&) = delete;

   private:
    uint64_t first_;
  };

  // The target of drawing (null: the screen).
  static RenderTexture* active();
  static void setActive(RenderTexture* rt);

  // Reads back the colour as RGBA rows from the bottom, or depth values 0..1 from the bottom.
  std::vector<Color32> ReadPixels() const;
  std::vector<float> ReadDepth() const;

  // Averages the samples of the colour (and copies the depth, which must have the same bits)
  // into a single-sampled texture of the same size; the bound target stays bound.
  void ResolveTo(RenderTexture* to, bool depth) const;

  unsigned framebuffer() const { return fbo_; }
  unsigned colorTexture() const { return color_; }
  unsigned depthTexture() const { return depthTex_; }

 private:
  bool Finish();  // checks the bound framebuffer and binds back the device's target
  int depthBits_;
  RenderTextureFormat format_;
  int samples_;
  unsigned fbo_ = 0, color_ = 0, colorRb_ = 0, depthRb_ = 0, depthTex_ = 0;
  friend class GlDevice;
  void FreeGpu();  // deletes the GL objects, whichever device is current
  int generation_ = 0;
};

// The depth of a render texture as a texture to sample, e.g. _CameraDepthTexture.
class DepthTextureView : public Texture {
 public:
  explicit DepthTextureView(RenderTexture* of_) : Texture(of_->width(), of_->height()), of(of_) {}
  const char* kind() const override { return RenderTexture::kAssetKind; }
  RenderTexture* of;
};

}  // namespace engine
