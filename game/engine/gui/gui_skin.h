#pragma once
// Skins: how boxes, buttons and labels look. A style gives a procedural nine-slice background
// (a rounded rectangle with a border, in a normal, hover and active look), the font size, text
// colours, alignment and padding. Skins are JSON assets of kind "skin" (assets/skins/NAME.json).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/color.h"
#include "engine/math/color32.h"
#include "engine/io/asset.h"

namespace engine {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };

enum class GuiLook { Normal = 0, Hover = 1, Active = 2 };

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
};

struct GuiStateLook {
  Color fill{0.2f, 0.2f, 0.2f, 0.8f};
  Color border{0.6f, 0.6f, 0.6f, 1.0f};
  Color text = Color::white();
};

struct GuiStyle {
  std::string name;
  bool hasBackground = true;
  GuiStateLook looks[3];  // by GuiLook
  int cornerRadius = 6;
  int borderWidth = 1;
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  RectOffset padding;
  bool wordWrap = false;
  // A single line wider than the padded rect is drawn smaller, down to half the font size,
  // instead of being cut at the rect's edges.
  bool shrinkToFit = false;

  const GuiStateLook& look(GuiLook l) const { return looks[static_cast<int>(l)]; }
  // The nine-slice border in pixels of the baked background (corners stay unscaled).
  int sliceBorder() const { return cornerRadius + borderWidth + 1; }
  // A square RGBA image (top row first) of side 2 * sliceBorder() + 2, white-based: the fill and
  // border colours are baked in, so the GUI colour only tints it.
  std::vector<Color32> BakeBackground(GuiLook l, int& side) const;
};

class GuiSkin : public Asset {
 public:
  static constexpr const char* kAssetKind = "skin";
  const char* kind() const override { return kAssetKind; }

  GuiStyle box, button, label;

  // Throws AssetError with the place of the bad value.
  static std::shared_ptr<GuiSkin> FromJson(const nlohmann::json& doc);
  // The skin used when GUI::skin() is null: "skin/standard" if it can be loaded, else built in.
  static const GuiSkin& Default();
  static std::shared_ptr<GuiSkin> BuiltIn();
};

}  // namespace engine
