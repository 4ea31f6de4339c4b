/*
 * Keeps an image's pixels in memory, row by row, and creates them late when a painter was given.
 * Reads and single-pixel edits run the painter first; replacing all pixels or resizing discards it
 * unrun. Setting pixels leaves version() alone, so a batch of edits needs one Apply() at the end.
 */
#include "engine/render/texture2d.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/render/gl_device.h"

namespace engine {

namespace {
void CheckSize(int width, int height) {
  if (width < 1 || height < 1 || width > Texture2D::kMaxSize || height > Texture2D::kMaxSize)
    throw std::invalid_argument("texture size " + std::to_string(width) + "x" + std::to_string(height) +
                                " is outside 1.." + std::to_string(Texture2D::kMaxSize));
}
// Rounds to the nearest step after clamping: 0.5 * 255 = 127.5 becomes 128.
uint8_t ToByte(float f) { return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); }
float ToFloat(uint8_t b) { return static_cast<float>(b) / 255.0f; }
int Wrap(int i, int n, TextureWrapMode mode) {
  if (mode == TextureWrapMode::Clamp) return std::clamp(i, 0, n - 1);
  int m = i % n;
  // The remainder keeps the sign of i, so negatives are shifted up: -1 in a width of 4 becomes 3.
  return m < 0 ? m + n : m;
}
}  // namespace

Texture2D::~Texture2D() {
  if (GlDevice* d = GlDevice::current()) d->Forget(this);
}

Texture2D::Texture2D(int width, int height) : Texture(width, height) {
  CheckSize(width, height);
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{0, 0, 0, 0});
}

Texture2D::Texture2D(int width, int height, std::function<std::vector<Color32>()> paint)
    : Texture(width, height), paint_(std::move(paint)) {
  CheckSize(width, height);
}

void Texture2D::RunPainter() const {
  // Cleared before the call, so the painter runs at most once and reading this texture from inside
  // it does not start it again.
  const auto paint = std::exchange(paint_, nullptr);
  std::vector<Color32> px = paint();
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  if (px.size() == n) pixels_ = std::move(px);
  else pixels_.assign(n, Color32{0, 0, 0, 0});
}

// Pixels about to be replaced whole need no painting.
void Texture2D::DropPainter() { paint_ = nullptr; }

int Texture2D::WrapX(int x) const { return Wrap(x, width_, wrapMode); }
int Texture2D::WrapY(int y) const { return Wrap(y, height_, wrapMode); }

Color Texture2D::GetPixel(int x, int y) const {
  Paint();
  const Color32& p = pixels_[static_cast<size_t>(WrapY(y)) * static_cast<size_t>(width_) + static_cast<size_t>(WrapX(x))];
  return Color{ToFloat(p.r), ToFloat(p.g), ToFloat(p.b), ToFloat(p.a)};
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  // Tested before Paint(), so an ignored edit does not run the painter.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  Paint();
  pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
      Color32{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

void Texture2D::SetPixels32(std::vector<Color32> pixels) {
  if (pixels.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_))
    throw std::invalid_argument("SetPixels32: " + std::to_string(pixels.size()) + " pixels for a " +
                                std::to_string(width_) + "x" + std::to_string(height_) + " texture");
  // After the size check, so a refused call keeps the painter and the old pixels.
  DropPainter();
  pixels_ = std::move(pixels);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
  // Texel centres sit at half-texel offsets.
  float fx = u * static_cast<float>(width_) - 0.5f;
  // In a height of 4, v = 0.5 gives 1.5, an even blend of rows 1 and 2. At v = 0 it is -0.5, so
  // rows -1 and 0 blend, and GetPixel wraps or clamps the -1.
  float fy = v * static_cast<float>(height_) - 0.5f;
  float x0f = std::floor(fx), y0f = std::floor(fy);
  float tx = fx - x0f, ty = fy - y0f;
  int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
  Color c00 = GetPixel(x0, y0), c10 = GetPixel(x0 + 1, y0);
  Color c01 = GetPixel(x0, y0 + 1), c11 = GetPixel(x0 + 1, y0 + 1);
  auto mix = [&](float a, float b, float c, float d) {
    return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
  };
  return Color{mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
               mix(c00.a, c10.a, c01.a, c11.a)};
}

void Texture2D::Resize(int width, int height) {
  CheckSize(width, height);
  DropPainter();
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), Color32{0, 0, 0, 0});
  // Raised here, so a resize needs no Apply().
  ++version_;
}

}  // namespace engine
