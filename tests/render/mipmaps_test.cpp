// Mip levels made on the CPU: sizes, the bilinear taps and their rounding.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/mipmaps.h"

namespace engine {
namespace {

std::vector<Color32> Grey(const std::vector<int>& values) {
  std::vector<Color32> px;
  for (int v : values) px.emplace_back(static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 255);
  return px;
}

TEST(Mipmaps, EachSideHalvesRoundingDownUntilOneTexel) {
  std::vector<std::pair<int, int>> sizes;
  MipLevel level{18, 5, std::vector<Color32>(18 * 5)};
  while (level.width > 1 || level.height > 1) {
    level = NextMipLevel(level.pixels, level.width, level.height);
    ASSERT_EQ(level.pixels.size(), static_cast<size_t>(level.width * level.height));
    sizes.emplace_back(level.width, level.height);
  }
  EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{9, 2}, {4, 1}, {2, 1}, {1, 1}}));
}

TEST(Mipmaps, TexelsAreBilinearTapsAtTheirCentresRoundedAtEachStep) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<int> above, below;
  } cases[] = {
      // Halves round up, across then along: 0.25 is no plain average's 0.
      {"a quarter", 2, 2, {0, 1, 0, 0}, {1}},
      {"two halves rounded", 2, 2, {100, 83, 162, 239}, {147}},
      {"odd width: the middle texel alone", 3, 1, {10, 200, 30}, {200}},
      // Five to two: centres at 1.25 and 3.25 texels, a quarter and three quarters of the way.
      {"odd width: uneven taps", 5, 1, {0, 255, 0, 0, 0}, {191, 0}},
      {"the mirror image", 5, 1, {0, 0, 0, 255, 0}, {0, 191}},
      // Seven to three: the first centre lies 298.67 256ths in, taken as 299.
      {"taps to the nearest 256th", 7, 1, {0, 255, 0, 0, 0, 0, 0}, {170, 0, 0}},
      {"a column", 1, 2, {255, 0}, {128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MipLevel level = NextMipLevel(Grey(c.above), c.width, c.height);
    EXPECT_EQ(level.pixels, Grey(c.below));
  }
}

TEST(Mipmaps, AnEvenColourStaysEvenAtEveryLevel) {
  MipLevel level{37, 13, std::vector<Color32>(37 * 13, Color32(7, 128, 250, 3))};
  while (level.width > 1 || level.height > 1) {
    level = NextMipLevel(level.pixels, level.width, level.height);
    for (const Color32& c : level.pixels) ASSERT_EQ(c, Color32(7, 128, 250, 3)) << level.width << "x" << level.height;
  }
}

}  // namespace
}  // namespace engine
