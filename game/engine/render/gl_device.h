#pragma once
// The GL side of rendering: one context, its state kept in a cache so a draw changes only what
// differs, and the GPU copies of textures and meshes, uploaded again when their version moves.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/gpu_id.h"
#include "engine/render/shader.h"

namespace engine {

class Texture;
class Texture2D;
class Mesh;
class RenderTexture;
enum class RenderTextureFormat;

struct GlProgram {
  unsigned id = 0;        // 0: the variant failed to build
  int generation = 0;     // the context it belongs to
  uint64_t stamp = 0;     // the camera pass whose uniforms it holds
  // Built-in uniforms, -1 when the program does not use them.
  int uModel = -1, uView = -1, uProjection = -1, uViewProjection = -1, uMVP = -1;
  int uLightDirection = -1, uLightColor = -1, uAmbient = -1, uTime = -1, uCameraPosition = -1,
      uScreenParams = -1, uInverseViewProjection = -1;
  std::unordered_map<std::string, int> locations;
  // Every sampler the program declares, each given its own unit (from 1) when it links, so a
  // draw only binds textures. Unit 0 is left to uploads.
  struct Sampler {
    std::string name;
    int unit;
  };
  static constexpr int kMaxSamplers = 16;
  std::vector<Sampler> samplers;
  const void* valuesOf = nullptr;  // the material whose values it took last
  static inline uint64_t lastSerial = 0;
  uint64_t serial = ++lastSerial;  // unique in the process, for caches keyed by program
  int Location(const std::string& name);
  int SamplerUnit(std::string_view name) const;  // -1 when the program has no such sampler
  ~GlProgram();
};

// Vertex input slots, bound by name when a program links.
enum VertexSlot { kSlotPosition = 0, kSlotNormal, kSlotTangent, kSlotUV, kSlotUV2, kSlotColor, kSlotInstanceModel };

struct GpuMesh {
  unsigned vao = 0, vbo = 0, ibo = 0;
  uint32_t version = 0;  // the mesh's version + 1 when it was uploaded
  int instance = 0;      // the mesh's instance id, which orders draws of one material
  struct Range {
    bool strip;
    int first, count;
  };
  std::vector<Range> ranges;
};

class GlDevice {
 public:
  // The device of the current context; null when running without GL.
  static GlDevice* current() { return current_.get(); }
  // Makes the device for a context that was just made current; false if GL is unusable.
  static bool Create();
  static void Destroy();
  // Counts contexts, so GPU objects made for an older one are known to be gone.
  static int generation() { return generation_; }
  // The most anisotropic filtering any texture gets (1: none), whatever its own level asks.
  int maxAnisotropy = 1;

  // The context is drawn by the CPU (Mesa's llvmpipe, softpipe or swrast).
  bool software() const;
  // What every shader's source starts with: its language version, and on OpenGL ES (WebGL 2)
  // the default precisions ES asks for, so one source serves both.
  const std::string& shaderHead() const { return shaderHead_; }
  // The context is OpenGL ES (WebGL 2 in a browser), which takes fewer texture format triples.
  bool es() const { return es_; }
  // Gives the bound 2D texture depth storage of 16 or 24 bits, in a triple the context accepts.
  void DepthStorage(int bits, int width, int height) const;
  // The widest and tallest picture the device can draw into (viewport, render buffers, textures).
  int maxTargetSize() const;

  void ApplyPass(const ShaderPass& pass);
  void UseProgram(const GlProgram* p);
  void SetViewport(int x, int y, int w, int h);
  void GetViewport(int out[4]) const;
  void SetScissor(bool on, int x = 0, int y = 0, int w = 0, int h = 0);
  // Binds a render texture's framebuffer (null: the back buffer) and sets its full viewport.
  void BindTarget(RenderTexture* target);
  RenderTexture* target() const { return target_; }
  int targetWidth() const;
  int targetHeight() const;
  void Clear(bool color, bool depth, const Color& c);
  // Copies the depth of the bound target into another target of the same size and depth format;
  // the bound target stays bound.
  void CopyDepthTo(RenderTexture* to);
  // Whether a texture is drawn into by the bound target, so sampling it would read what is being
  // written.
  bool DrawsInto(unsigned texture) const;

  unsigned TextureOf(const Texture* t);  // uploads when new or changed; a white texel for null
  unsigned whiteTexture() const { return white_; }
  void BindTexture(int unit, unsigned texture);
  GpuMesh* MeshOf(const Mesh* m);
  void Draw(const GpuMesh& m, int submesh);
  // One draw of a sub-mesh per model matrix, for programs built INSTANCED.
  void DrawInstanced(const GpuMesh& m, int submesh, const std::vector<Matrix4x4>& models);
  // Two triangles over clip space with uv from 0 to 1.
  void DrawFullscreenQuad();
  // `count` points with no vertex inputs: the vertex stage places each from gl_VertexID and
  // sizes it with gl_PointSize.
  void DrawPoints(int count);
  // The widest point gl_PointSize may ask for, in pixels (probed once).
  float maxPointSize();
  // Streams vertices (x y z, u v, r g b a) and draws them as triangles.
  void DrawImmediate(const std::vector<float>& vertices);
  // The same vertices drawn as lines, two a line.
  void DrawImmediateLines(const std::vector<float>& vertices);
  // The same with a second uv set: x y z, u v, u2 v2, r g b a.
  static constexpr size_t kImmediateFloats = 11;
  void DrawImmediateTwoUV(const std::vector<float>& vertices);
  // Frees the GPU copy of a texture or mesh that is going away.
  void Forget(const Texture2D* t);
  void Forget(const Mesh* m);
  // Programs and render targets made on this device, freed with it if they are still there: an
  // engine whose assets outlive the device leaves nothing behind in the context.
  void Adopt(GlProgram* p) { programs_.push_back(p); }
  void Adopt(RenderTexture* t) { targets_.push_back(t); }
  void Disown(const GlProgram* p) { std::erase(programs_, p); }
  void Disown(const RenderTexture* t) { std::erase(targets_, t); }
  size_t gpuTextureCount() const { return textures_.live; }
  size_t gpuMeshCount() const { return meshes_.live; }

  // Whether this context can draw into a render texture of a format (probed once).
  bool Supports(RenderTextureFormat format);
  // Swaps which winding counts as the front, for mirrored views (reflections).
  void SetFrontFaceReversed(bool reversed);
  bool frontFaceReversed() const { return frontReversed_; }

  int drawCalls = 0;  // since the counter was last cleared
  int feedbackReads = 0;  // textures sampled while the bound target drew into them
  int64_t triangles = 0;  // of the meshes drawn since the counter was last cleared

 private:
  std::string shaderHead_ = "#version 330 core\n";
  bool es_ = false;
  GlDevice() = default;
  static inline std::unique_ptr<GlDevice> current_;
  static inline int generation_ = 0;

  struct GpuTexture {
    unsigned id = 0;
    uint32_t version = 0;  // the texture's version + 1 when it was uploaded
  };
  // GPU copies by GpuId slot; a deque, so a copy handed out stays where it is as others are added.
  template <class Copy>
  struct Slots {
    struct Slot {
      Copy copy;
      uint32_t use = 0;
      bool held = false;
    };
    std::deque<Slot> slots;
    std::vector<uint32_t> free;
    size_t live = 0;
  };
  // The copy `id` names, or null when it names none of this device's.
  template <class Copy>
  Copy* Find(Slots<Copy>& s, const GpuId& id) const;
  // A slot for a new copy, named in `id` from now on.
  template <class Copy>
  Copy& Take(Slots<Copy>& s, GpuId& id);
  template <class Copy>
  void Free(Slots<Copy>& s, GpuId& id);
  Slots<GpuTexture> textures_;
  Slots<GpuMesh> meshes_;
  std::vector<GlProgram*> programs_;
  std::vector<RenderTexture*> targets_;
  unsigned white_ = 0;
  unsigned quadVao_ = 0, quadVbo_ = 0;
  unsigned immVao_ = 0, immVbo_ = 0, imm2Vao_ = 0;
  unsigned emptyVao_ = 0;  // for draws whose vertex stage reads no inputs
  float maxPointSize_ = 0;
  void Stream(const std::vector<float>& v);
  unsigned instanceVbo_ = 0;
  size_t instanceCapacity_ = 0;
  size_t immCapacity_ = 0;
  // Cached state; -1 means unknown.
  int blend_ = -1, zwrite_ = -1, ztest_ = -1, cull_ = -1;
  unsigned program_ = 0;
  int vx_ = -1, vy_ = -1, vw_ = -1, vh_ = -1;
  unsigned boundVao_ = 0;
  RenderTexture* target_ = nullptr;
  bool frontReversed_ = false;
  signed char supports_[3] = {-1, -1, -1};  // per format: unknown, no, yes

 public:
  ~GlDevice();
};

}  // namespace engine
