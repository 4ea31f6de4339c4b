#pragma once
// Texture: what every texture has, whatever holds its pixels.
#include "engine/math/vector2.h"
#include "engine/io/asset.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture : public Asset {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  Vector2 texelSize() const { return Vector2{1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_)}; }

  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;
  int anisoLevel = 1;
  bool mipmaps = true;  // a filtered texture samples mip levels unless this is off
  // Colour encoded as sRGB (pictures) rather than data (normal maps, masks). The renderer
  // shades in gamma space, where colour is taken as it is encoded and data as it is stored, so
  // both upload, filter, mipmap and sample alike: the flag tells code which one it holds.
  bool sRGB = true;

 protected:
  Texture(int width, int height) : width_(width), height_(height) {}
  int width_;
  int height_;
};

}  // namespace engine
