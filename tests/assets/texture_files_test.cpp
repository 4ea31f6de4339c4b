#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include "asset_fixture.h"
#include "engine/render/texture2d.h"
#include "engine/scene/file_textures.h"

namespace engine {
namespace {

using testing_assets::AssetFolder;

// A 4x2 picture, top row first as files hold it: red, green, blue, half-clear white / black...
constexpr int kW = 4, kH = 2;
const uint8_t kPicture[kH][kW][4] = {
    {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 128}},
    {{0, 0, 0, 255}, {255, 255, 0, 255}, {0, 255, 255, 255}, {100, 50, 200, 255}},
};

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

std::vector<uint8_t> Encode(const std::string& format, const uint8_t* rgba, int w, int h) {
  std::vector<uint8_t> out;
  if (format == "png") stbi_write_png_to_func(Append, &out, w, h, 4, rgba, w * 4);
  else if (format == "tga") stbi_write_tga_to_func(Append, &out, w, h, 4, rgba);
  else stbi_write_jpg_to_func(Append, &out, w, h, 4, rgba, 100);
  return out;
}

// JPEG blurs colour across a block, so its picture is one colour per 8x8 block.
std::vector<uint8_t> Blocks() {
  std::vector<uint8_t> px(16 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &px[static_cast<size_t>(y * 16 + x) * 4];
      p[0] = x < 8 ? 200 : 30, p[1] = x < 8 ? 40 : 180, p[2] = 90, p[3] = 255;
    }
  return px;
}

TEST_F(AssetFolder, PngAndTgaPixelsReadBackBottomRowFirst) {
  for (const char* format : {"png", "tga"}) {
    SCOPED_TRACE(format);
    auto tex = ReadTextureFile(Write(std::string("pic.") + format, Encode(format, &kPicture[0][0][0], kW, kH)));
    ASSERT_EQ(tex->width(), kW);
    ASSERT_EQ(tex->height(), kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint8_t* want = kPicture[kH - 1 - y][x];
        Color32 got = tex->GetPixels32()[static_cast<size_t>(y * kW + x)];
        EXPECT_EQ((std::vector<int>{got.r, got.g, got.b, got.a}), (std::vector<int>{want[0], want[1], want[2], want[3]}))
            << x << "," << y;
      }
  }
}

TEST_F(AssetFolder, JpegPixelReadsBackWithinItsLoss) {
  std::vector<uint8_t> px = Blocks();
  auto tex = ReadTextureFile(Write("pic.jpg", Encode("jpg", px.data(), 16, 8)));
  ASSERT_EQ(tex->width(), 16);
  Color32 left = tex->GetPixels32()[3 * 16 + 3], right = tex->GetPixels32()[3 * 16 + 12];
  EXPECT_NEAR(left.r, 200, 6);
  EXPECT_NEAR(left.g, 40, 6);
  EXPECT_NEAR(right.r, 30, 6);
  EXPECT_NEAR(right.g, 180, 6);
  EXPECT_EQ(left.a, 255);
}

TEST_F(AssetFolder, ManifestEntrySetsSamplingAndAlpha) {
  // A premultiplied half-clear white is stored as 128 grey; straight alpha gives it back white.
  const uint8_t px[4] = {128, 128, 128, 128};
  Write("textures/glass.png", Encode("png", px, 1, 1));
  Write("textures/plain.png", Encode("png", px, 1, 1));
  Write("look.assets.json", R"({"texture": {"glass": {"file": "textures/glass.png", "alpha": "premultiplied",
      "filter": "point", "wrap": "clamp", "anisotropy": 8, "mipmaps": false, "srgb": false}}})");
  Assets::AddFolder(dir_.string());
  auto glass = Assets::Get<Texture2D>("glass");
  EXPECT_EQ(glass->GetPixels32()[0].r, 255);
  EXPECT_EQ(glass->GetPixels32()[0].a, 128);
  EXPECT_EQ(glass->filterMode, FilterMode::Point);
  EXPECT_EQ(glass->wrapMode, TextureWrapMode::Clamp);
  EXPECT_EQ(glass->anisoLevel, 8);
  EXPECT_FALSE(glass->mipmaps);
  EXPECT_FALSE(glass->sRGB);
  // No manifest names "plain": it is found by name under textures/, with the defaults.
  auto plain = Assets::Get<Texture2D>("plain");
  EXPECT_EQ(plain->GetPixels32()[0].r, 128);
  EXPECT_EQ(plain->filterMode, FilterMode::Bilinear);
  EXPECT_TRUE(plain->mipmaps && plain->sRGB);
}

TEST_F(AssetFolder, BadImagesAreRefusedNamingTheFile) {
  std::vector<uint8_t> png = Encode("png", &kPicture[0][0][0], kW, kH);
  std::vector<uint8_t> jpg = Encode("jpg", Blocks().data(), 16, 8);
  std::vector<uint8_t> huge = png;
  huge[16] = 0, huge[17] = 1, huge[18] = 0, huge[19] = 0;  // IHDR width 65536
  std::vector<uint8_t> rle = Encode("tga", &kPicture[0][0][0], kW, kH);
  // Run-length coded in runs of 8 pixels, so that half of the file holds more packets than the
  // fewest its pixels could be coded in.
  std::vector<uint8_t> runs(64 * 64 * 4);
  for (size_t i = 0; i < runs.size(); ++i) runs[i] = uint8_t(i / 4 / 8 * 37 + i % 4 * 11);
  std::vector<uint8_t> longRle = Encode("tga", runs.data(), 64, 64);
  // Uncompressed, 4000 pixels square, holding one.
  std::vector<uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x0F, 0xA0, 0x0F, 32, 8, 1, 2, 3, 4};
  // A Huffman table of 16 x 17 codes, where a table holds 256: first, and after the headers and
  // the scan of a real file, where a progressive file has its later tables.
  std::vector<uint8_t> dht = {0xFF, 0xC4, 0x00, 0x13, 0x00};
  dht.insert(dht.end(), 16, 17);
  std::vector<uint8_t> huffman = {0xFF, 0xD8};
  huffman.insert(huffman.end(), dht.begin(), dht.end());
  std::vector<uint8_t> late = jpg;
  late.insert(late.end() - 2, dht.begin(), dht.end());  // before its end marker
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"empty.png", {}, "empty"},
      {"cut.png", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), "broken"},
      {"cut.jpg", std::vector<uint8_t>(jpg.begin(), jpg.begin() + 40), ""},
      {"text.png", {'h', 'e', 'l', 'l', 'o'}, "not a PNG"},
      {"huge.png", huge, ""},
      {"cut.tga", tga, "cut short"},
      {"cut-rle.tga", std::vector<uint8_t>(rle.begin(), rle.begin() + 19), "cut short"},
      {"half-rle.tga", std::vector<uint8_t>(longRle.begin(), longRle.begin() + long(longRle.size() / 2)), "cut short"},
      {"header-cut.tga", std::vector<uint8_t>(rle.begin(), rle.begin() + 17), "cut short"},
      {"huffman.jpg", huffman, "Huffman table"},
      {"late-huffman.jpg", late, "Huffman table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string path = Write(c.file, c.bytes);
    try {
      ReadTextureFile(path);
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ReadTextureFile(Write("whole-rle.tga", longRle))->width(), 64) << "the whole of the cut file reads";
  // Neither a folder nor a device is read as a picture; a pipe would wait for ever.
  for (const std::string& odd : {dir_.string(), std::string("/dev/zero")}) {
    SCOPED_TRACE(odd);
    EXPECT_THROW(ReadTextureFile(odd), AssetError);
  }
  try {
    ReadTextureFile((dir_ / "missing.png").string());
    ADD_FAILURE() << "a missing file was accepted";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.png"), std::string::npos);
  }
  // A bad entry field is refused through the registry with the asset's name.
  Write("a.assets.json", R"({"texture": {"odd": {"file": "text.png", "wrap": "mirror"}}})");
  Assets::AddFolder(dir_.string());
  EXPECT_THROW(Assets::Get("texture/odd"), AssetError);
}

}  // namespace
}  // namespace engine
