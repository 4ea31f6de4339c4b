#pragma once
// Texture2D: an image kept on the CPU. Edits stay here until Apply(), which bumps version() so
// the renderer uploads the pixels again. A texture may be given a painter instead of pixels: it
// runs the first time anything reads or edits them, so a texture that is never drawn (a headless
// run) is never painted.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/color32.h"
#include "engine/render/texture.h"
#include "engine/render/gpu_id.h"

namespace engine {

class Texture2D : public Texture {
 public:
  static constexpr const char* kAssetKind = "texture";
  static constexpr int kMaxSize = 4096;

  // Width and height from 1 to kMaxSize (std::invalid_argument otherwise); all pixels start
  // transparent black.
  Texture2D(int width, int height);
  // Pixels made by `paint` when first needed; it returns exactly width * height of them (or
  // none, which leaves them transparent black).
  Texture2D(int width, int height, std::function<std::vector<Color32>()> paint);
  const char* kind() const override { return kAssetKind; }
  ~Texture2D() override;  // frees the GPU copy

  // Coordinates outside the texture wrap or clamp as wrapMode says.
  Color GetPixel(int x, int y) const;
  // Coordinates outside the texture are ignored.
  void SetPixel(int x, int y, const Color& color);
  // Row by row from the bottom row up, left to right.
  const std::vector<Color32>& GetPixels32() const {
    Paint();
    return pixels_;
  }
  // Needs exactly width * height pixels (std::invalid_argument otherwise).
  void SetPixels32(std::vector<Color32> pixels);
  // u, v from 0 to 1 across the texture; blends the four nearest texel centres.
  Color GetPixelBilinear(float u, float v) const;

  void Apply() { ++version_; }
  uint32_t version() const { return version_; }
  // Its copy on the GPU, kept by the device.
  GpuId& gpuId() const { return gpuId_; }
  // New size with every pixel transparent black; counts as a change to upload.
  void Resize(int width, int height);
  // Whether the pixels exist yet (a painter that has not run: no).
  bool painted() const { return !paint_; }

 private:
  int WrapX(int x) const;
  int WrapY(int y) const;
  void Paint() const {
    if (paint_) RunPainter();
  }
  void RunPainter() const;
  void DropPainter();
  mutable std::vector<Color32> pixels_;
  mutable std::function<std::vector<Color32>()> paint_;
  uint32_t version_ = 0;
  mutable GpuId gpuId_;
};

}  // namespace engine
