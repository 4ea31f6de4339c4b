#pragma once
// The model file of our own: a model read once from its source (glTF, OBJ, FBX...) by the build
// and kept as its plain arrays, so a build without a reader of those formats can still load it.
// The layout is in docs/model-file.md. Reading checks everything, like any file from outside:
// every refusal is an AssetError in one line naming the file and what is wrong.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/model_data.h"

namespace engine {

struct ModelFile {
  static constexpr const char* kExtension = ".twmodel";  // after the source's own name
  static constexpr uint32_t kVersion = 1;
  static constexpr size_t kHeaderBytes = 56;
  static constexpr size_t kMaxBytes = size_t(1) << 30;

  // 64-bit FNV-1a, over the source's bytes (to tell which source a file was made from) and over
  // the body (to tell a damaged file).
  static uint64_t Hash(const uint8_t* bytes, size_t size);

  // `source` is the hash of the source the model was read from.
  static std::vector<uint8_t> Encode(const ModelData& model, uint64_t source);
  // Throws AssetError naming `label`. `source`, when not null, receives the source's hash.
  static ModelData Decode(const uint8_t* bytes, size_t size, const std::string& label,
                          uint64_t* source = nullptr);

  // Written whole or not at all: into a file beside `path`, then renamed over it.
  static void Write(const std::string& path, const ModelData& model, uint64_t source);
  static ModelData Read(const std::string& path, uint64_t* source = nullptr);
};

}  // namespace engine
