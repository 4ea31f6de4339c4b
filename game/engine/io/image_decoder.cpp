/*
 * Wraps stb_image's in-memory calls, so that callers can read an image's size from its header,
 * decode it into pixels that free themselves, and then ask why a call failed.
 */
#include "engine/io/image_decoder.h"

#include "engine/io/asset_files.h"

// Our own copy of the decoder, private to this file, limited to the formats we read.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace engine::image {

// A limit changed in only one of the two places stops the build here.
static_assert(kMaxSide == STBI_MAX_DIMENSIONS);

bool Info(const uint8_t* bytes, int size, int* width, int* height, int* channels) {
  return stbi_info_from_memory(bytes, size, width, height, channels) != 0;
}

void Free::operator()(uint8_t* pixels) const { stbi_image_free(pixels); }

Pixels LoadRgba(const uint8_t* bytes, int size, int* width, int* height) {
  int channels = 0;
  // The 4 asks for RGBA whatever the file holds; `channels` takes the file's own count and is
  // dropped.
  return Pixels(stbi_load_from_memory(bytes, size, width, height, &channels, 4));
}

std::string FailureReason() {
  const char* why = stbi_failure_reason();
  return why ? OneLine(why) : "no reason given";
}

}  // namespace engine::image
