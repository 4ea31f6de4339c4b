/*
 * Halves an image by bilinear sampling in integer arithmetic. Taps works out, once per axis, which
 * two source texels each output texel blends and by how much; NextMipLevel then mixes along x and
 * afterwards along y. The pixels must hold width * height texels, row by row.
 */
#include "engine/render/mipmaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

struct Tap {
  int first, second;  // texels on either side of the sample
  int weight;         // of the second, in 256ths
};

std::vector<Tap> Taps(int from, int to) {
  std::vector<Tap> taps(static_cast<size_t>(to));
  for (int i = 0; i < to; ++i) {
    // The centre of texel i below, in 256ths of a texel above, from the first texel's centre.
    const float s = (static_cast<float>(i) + 0.5f) / static_cast<float>(to);
    // Going from 5 texels to 2, i = 1 gives 960 - 128 = 832: texel 3, with weight 64 for texel 4.
    const int f = static_cast<int>(std::nearbyint(s * static_cast<float>(from) * 256.0f)) - 128;
    const int left = std::max(0, f) >> 8;
    // The clamps keep both taps inside the image; a side of 1 reads texel 0 twice.
    taps[static_cast<size_t>(i)] = {std::min(left, from - 1), std::min(left + 1, from - 1), std::max(0, f) & 255};
  }
  return taps;
}

// Adding 128 rounds to nearest: 10 and 11 at weight 128 give 2816 >> 8 = 11.
int Lerp(int a, int b, int w) { return (a * (256 - w) + b * w + 128) >> 8; }

}  // namespace

MipLevel NextMipLevel(const std::vector<Color32>& pixels, int width, int height) {
  MipLevel out;
  out.width = std::max(1, width / 2);
  out.height = std::max(1, height / 2);
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  const std::vector<Tap> xs = Taps(width, out.width), ys = Taps(height, out.height);
  auto at = [&](int x, int y) -> const Color32& { return pixels[static_cast<size_t>(y) * width + x]; };
  for (int y = 0; y < out.height; ++y) {
    const Tap& ty = ys[static_cast<size_t>(y)];
    for (int x = 0; x < out.width; ++x) {
      const Tap& tx = xs[static_cast<size_t>(x)];
      const Color32 &p00 = at(tx.first, ty.first), &p10 = at(tx.second, ty.first);
      const Color32 &p01 = at(tx.first, ty.second), &p11 = at(tx.second, ty.second);
      Color32& o = out.pixels[static_cast<size_t>(y) * out.width + x];
      for (uint8_t Color32::*c : {&Color32::r, &Color32::g, &Color32::b, &Color32::a})
        o.*c = static_cast<uint8_t>(
            Lerp(Lerp(p00.*c, p10.*c, tx.weight), Lerp(p01.*c, p11.*c, tx.weight), ty.weight));
    }
  }
  return out;
}

}  // namespace engine
