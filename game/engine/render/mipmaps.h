#pragma once
// Mip levels of a filtered texture, made on the CPU. A software GL builds a shader of its own the
// first time it is asked for mipmaps, which costs more than a frame; our textures are small.
#include <vector>

#include "engine/math/color32.h"

namespace engine {

struct MipLevel {
  int width = 0, height = 0;
  std::vector<Color32> pixels;  // bottom row first, as textures keep them
};

// The level below one of width x height: each side halved and rounded down (at least 1), each
// texel the bilinear sample of the level above at its own centre, in 8-bit fixed point with
// rounding, as a GPU blit filters it.
MipLevel NextMipLevel(const std::vector<Color32>& pixels, int width, int height);

}  // namespace engine
