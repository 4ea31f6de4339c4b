#pragma once
// The image decoder (stb_image, limited to PNG, JPEG and TGA), alone in its own source file so
// that the sanitizer settings it needs apply to it and nothing else (see game/CMakeLists.txt).
#include <cstdint>
#include <memory>
#include <string>

namespace engine::image {

// Larger images are refused as broken.
inline constexpr int kMaxSide = 4096;

// The size and channels a file holds, from its header alone; false when it is no image read.
bool Info(const uint8_t* bytes, int size, int* width, int* height, int* channels);

struct Free {
  void operator()(uint8_t* pixels) const;
};
using Pixels = std::unique_ptr<uint8_t[], Free>;
// RGBA rows, top row first; null when the file is broken.
Pixels LoadRgba(const uint8_t* bytes, int size, int* width, int* height);

// Why the last call on this thread failed, in one line: the decoder names a chunk it does not
// know by the chunk's own bytes, whatever they are.
std::string FailureReason();

}  // namespace engine::image
