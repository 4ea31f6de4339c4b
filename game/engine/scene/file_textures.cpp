#include "engine/scene/file_textures.h"

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

#include "engine/io/asset_files.h"
#include "engine/io/assets.h"
#include "engine/io/image_decoder.h"
#include "engine/io/recipe_reader.h"

namespace engine {

static_assert(Texture2D::kMaxSize <= image::kMaxSide, "the decoder refuses images larger than its own limit");

namespace {

// A TGA file says how large it is and the decoder fills what is missing with nothing: a file of
// a few bytes would become a picture of millions of black pixels. Its header tells how many
// bytes its pixels need, and a run-length coded one's packets tell it as they are walked: fewer
// is a file cut short, and so is one shorter than its header.
bool TgaCutShort(const uint8_t* b, size_t size, int w, int h) {
  const bool png = size >= 4 && b[0] == 0x89 && b[1] == 'P', jpeg = size >= 2 && b[0] == 0xFF && b[1] == 0xD8;
  if (png || jpeg) return false;
  if (size < 18) return true;
  const int type = b[2];
  // The decoder skips the first entry's index in bytes before a palette, and reads one only for
  // an image that says it has one.
  const size_t paletteBytes =
      b[1] ? size_t(b[3] | b[4] << 8) + static_cast<size_t>(b[5] | b[6] << 8) * ((b[7] + 7u) / 8) : 0;
  const size_t pixelBytes = (b[16] + 7u) / 8, pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  size_t at = 18 + b[0] + paletteBytes;
  if (type < 9) return size < at + pixels * pixelBytes;
  for (size_t done = 0; done < pixels;) {
    if (at >= size) return true;
    const uint8_t packet = b[at++];
    const size_t count = std::min<size_t>((packet & 127u) + 1, pixels - done);
    at += packet & 128 ? pixelBytes : count * pixelBytes;
    if (at > size) return true;
    done += count;
  }
  return false;
}

// stb_image builds a JPEG Huffman table from the 16 code counts of a DHT segment without
// checking that they add up to no more than the 256 codes a table holds, and writes past the
// table when they do. The segments are walked here as the decoder walks them (the entropy-coded
// data after each scan header skipped to the next marker), and a file with such a table is
// refused before the decoder sees it.
bool JpegHuffmanOverflows(const uint8_t* b, size_t size) {
  size_t at = 0;
  auto marker = [&]() -> int {  // after fill bytes; -1 at the end
    while (at < size && b[at] == 0xFF) ++at;
    return at < size ? b[at++] : -1;
  };
  if (size < 2 || b[0] != 0xFF || marker() != 0xD8) return false;
  while (at < size) {
    // Between segments the decoder passes over stray bytes until a marker.
    while (at < size && b[at] != 0xFF) ++at;
    const int m = marker();
    if (m < 0 || m == 0xD9) return false;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // markers without a length
    if (at + 2 > size) return false;
    const size_t length = size_t(b[at]) << 8 | b[at + 1];
    if (m == 0xC4) {
      long left = long(length) - 2;
      size_t p = at + 2;
      // Past the end of the file the decoder reads zeros, and so does this.
      auto at = [&](size_t i) { return i < size ? b[i] : 0; };
      while (left > 0) {
        size_t codes = 0;
        for (size_t i = 1; i <= 16; ++i) codes += at(p + i);
        if (codes > 256) return true;
        p += 17 + codes;
        left -= long(17 + codes);
      }
    }
    at += length;
    if (m == 0xDA) {
      // Entropy-coded data: an 0xFF in it is followed by 0 (a data byte) or a restart marker.
      for (; at + 1 < size; ++at) {
        if (b[at] != 0xFF) continue;
        size_t next = at + 1;
        while (next < size && b[next] == 0xFF) ++next;
        if (next < size && b[next] != 0 && (b[next] < 0xD0 || b[next] > 0xD7)) break;
      }
    }
  }
  return false;
}

}  // namespace

std::shared_ptr<Texture2D> DecodeTexture(const uint8_t* bytes, size_t size, const std::string& label,
                                         const TextureFileOptions& options) {
  if (size == 0) throw AssetError(label + ": empty file");
  if (size > kMaxTextureFileBytes || size > static_cast<size_t>(INT_MAX)) throw AssetError(label + ": file too large");
  const int len = static_cast<int>(size);
  int w = 0, h = 0, channels = 0;
  if (JpegHuffmanOverflows(bytes, size)) throw AssetError(label + ": broken image (a JPEG Huffman table of more than 256 codes)");
  // The size comes first, so a hostile header never gets a large buffer.
  if (!image::Info(bytes, len, &w, &h, &channels))
    throw AssetError(label + ": not a PNG, JPEG or TGA image (" + image::FailureReason() + ")");
  if (w < 1 || h < 1 || w > Texture2D::kMaxSize || h > Texture2D::kMaxSize)
    throw AssetError(label + ": " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than the " +
                     std::to_string(Texture2D::kMaxSize) + " a side allowed");
  if (TgaCutShort(bytes, size, w, h)) throw AssetError(label + ": cut short (a TGA image missing pixels)");
  image::Pixels pixels = image::LoadRgba(bytes, len, &w, &h);
  if (!pixels) throw AssetError(label + ": broken image (" + image::FailureReason() + ")");
  auto tex = std::make_shared<Texture2D>(w, h);
  std::vector<Color32> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // Files hold the top row first; textures the bottom row.
    const uint8_t* row = pixels.get() + static_cast<size_t>(h - 1 - y) * w * 4;
    for (int x = 0; x < w; ++x) {
      Color32 c{row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
      // Textures keep straight alpha; a premultiplied file is divided back out.
      if (options.premultiplied && c.a > 0 && c.a < 255) {
        auto un = [&](uint8_t v) { return static_cast<uint8_t>(std::min(255, (v * 255 + c.a / 2) / c.a)); };
        c = Color32{un(c.r), un(c.g), un(c.b), c.a};
      }
      out[static_cast<size_t>(y) * w + x] = c;
    }
  }
  tex->SetPixels32(std::move(out));
  tex->filterMode = options.filter;
  tex->wrapMode = options.wrap;
  tex->anisoLevel = options.aniso;
  tex->mipmaps = options.mipmaps;
  tex->sRGB = options.sRGB;
  tex->Apply();
  return tex;
}

std::shared_ptr<Texture2D> ReadTextureFile(const std::string& path, const TextureFileOptions& options) {
  std::vector<uint8_t> bytes = ReadAssetFile(path, kMaxTextureFileBytes);
  return DecodeTexture(bytes.data(), bytes.size(), path, options);
}

namespace {
bool Flag(RecipeReader& r, const char* key, bool fallback) {
  if (!r.Has(key)) return fallback;
  const nlohmann::json& j = r.Field(key);
  if (!j.is_boolean()) throw AssetError(std::string("'") + key + "' should be true or false");
  return j.get<bool>();
}
}  // namespace

std::shared_ptr<Texture2D> ReadTextureEntry(const nlohmann::json& entry) {
  RecipeReader r(entry);
  const nlohmann::json& file = r.Field("file");
  if (!file.is_string()) throw AssetError("'file' should be the path of an image");
  TextureFileOptions o;
  o.sRGB = Flag(r, "srgb", true);
  o.mipmaps = Flag(r, "mipmaps", true);
  std::string filter = r.Choice("filter", {"point", "bilinear", "trilinear"}, "bilinear");
  o.filter = filter == "point" ? FilterMode::Point : filter == "bilinear" ? FilterMode::Bilinear : FilterMode::Trilinear;
  o.wrap = r.Choice("wrap", {"repeat", "clamp"}, "repeat") == "clamp" ? TextureWrapMode::Clamp : TextureWrapMode::Repeat;
  o.aniso = r.Integer("anisotropy", 1, 1, 16);
  o.premultiplied = r.Choice("alpha", {"straight", "premultiplied"}, "straight") == "premultiplied";
  r.Finish();
  return ReadTextureFile(file.get<std::string>(), o);
}

}  // namespace engine
