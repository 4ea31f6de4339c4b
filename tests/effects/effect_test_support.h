#pragma once
// Image effects driven directly: a source picture made from a function of the pixel, the
// effect's OnRenderImage into a target of the same size, and the result read back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"
#include "render/render_support.h"

namespace game::effects_test {

using engine::Color;
using engine::Color32;
using engine::RenderTexture;

class EffectTest : public engine::testing_render::GlTest {
 protected:
  static constexpr int kW = 64, kH = 64;
  void TearDown() override;

  // A source of kW x kH drawn from `pixel` (8-bit), kept until the test ends.
  RenderTexture* Source(const std::function<Color(int x, int y)>& pixel);
  // A half-float source whose every pixel is `value` (channels may exceed 1).
  RenderTexture* HdrSource(const Color& value);
  RenderTexture* Target(engine::RenderTextureFormat f = engine::RenderTextureFormat::ARGB32);
  static std::vector<Color32> Read(const RenderTexture* rt) { return rt->ReadPixels(); }
  static Color32 Px(const std::vector<Color32>& px, int x, int y) { return px[static_cast<size_t>(y * kW + x)]; }
  static std::shared_ptr<engine::Shader> ShaderOf(const std::string& name);
  // An object to carry an effect; with `camera` a camera too.
  engine::GameObject* Holder(bool camera = false);
  // A camera at the origin looking along +z over a near box filling the left half of the view
  // (4 units away) and a far one filling the right half (40 away), both of `color`, on `background`.
  engine::GameObject* DepthScene(const Color& color, const Color& background);
  // The same boxes in black and white stripes two pixels wide as the camera sees them.
  engine::GameObject* StripedDepthScene();
  // How much neighbouring pixels of row y differ between x0 and x1: high for sharp stripes.
  static int RowDetail(const std::vector<Color32>& px, int y, int x0, int x1);
  // Temporary targets handed out and not yet given back.
  static size_t TemporariesInUse() { return RenderTexture::temporariesInUse(); }

  std::vector<std::unique_ptr<RenderTexture>> owned_;
};

inline int Luma(const Color32& c) { return (c.r * 299 + c.g * 587 + c.b * 114) / 1000; }

}  // namespace game::effects_test
