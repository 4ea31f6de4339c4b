#pragma once
// Textures read from image files: PNG, JPEG and TGA. A manifest entry names the file and how the
// texture samples it:
//   "texture": {"bark": {"file": "textures/bark.png", "srgb": true, "mipmaps": true,
//                        "filter": "trilinear", "wrap": "repeat", "anisotropy": 4, "alpha": "straight"}}
// and a texture no manifest names is looked for as textures/NAME.png (.jpg, .jpeg, .tga) in the
// asset folders, with the defaults. Every problem throws AssetError naming the file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/texture2d.h"

namespace engine {

// How the pixels of a file are to be taken; the defaults suit a colour picture.
struct TextureFileOptions {
  bool sRGB = true;            // colour data; false for data such as normal maps and masks
  bool mipmaps = true;         // only filtered textures use them
  FilterMode filter = FilterMode::Bilinear;
  TextureWrapMode wrap = TextureWrapMode::Repeat;
  int aniso = 1;               // 1 to 16 samples along a slanted view
  bool premultiplied = false;  // the file's colours are already multiplied by alpha
};

// The largest image file read, in bytes; a picture of kMaxSize squared fits well within it.
inline constexpr size_t kMaxTextureFileBytes = 64u << 20;

// Decodes an image held in memory; `label` names it in errors (the file, for a file).
std::shared_ptr<Texture2D> DecodeTexture(const uint8_t* bytes, size_t size, const std::string& label,
                                         const TextureFileOptions& options = {});
std::shared_ptr<Texture2D> ReadTextureFile(const std::string& path, const TextureFileOptions& options = {});
// A manifest entry with "file" (already made absolute by the manifest reader).
std::shared_ptr<Texture2D> ReadTextureEntry(const nlohmann::json& entry);

}  // namespace engine
