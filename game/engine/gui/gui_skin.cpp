/*
 * Reads skins from JSON, bakes their backgrounds into pixels and supplies the skin to fall back
 * on. FromJson starts from the built-in skin and lets ReadStyle overwrite what the document names,
 * so a skin file may be partial. Each reader hands its callee a longer path, and a bad value ends
 * in an AssetError that carries it. Default asks Assets for the standard skin, which is parsed by
 * the reader registered here, and uses BuiltIn when that fails.
 */
#include "engine/gui/gui_skin.h"

#include "engine/core/registration.h"
#include "engine/core/engine_context.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/io/assets.h"
#include "engine/io/json_file.h"

namespace engine {

namespace {

using nlohmann::json;

// The place is a path such as "/button/hover/fill". Being noreturn lets ReadAnchor end in a call
// to Bad without returning a value.
[[noreturn]] void Bad(const std::string& where, const std::string& what) { throw AssetError(where + ": " + what); }

// Three numbers give an opaque colour, since the fourth slot starts at 1. The size check also
// keeps the loop inside c.
Color ReadColor(const json& j, const std::string& where) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) Bad(where, "expected 3 or 4 numbers");
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) Bad(where, "expected 3 or 4 numbers");
    c[i] = j[i].get<float>();
  }
  return {c[0], c[1], c[2], c[3]};
}

int ReadInt(const json& j, const std::string& where, int lo, int hi) {
  // Compares as 64 bits before narrowing to int, so 4294967300 is refused instead of wrapping to
  // 4. A value written as 6.0 is a float to the JSON library and is refused too.
  if (!j.is_number_integer() || j.get<int64_t>() < lo || j.get<int64_t>() > hi)
    Bad(where, "expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
  return j.get<int>();
}

TextAnchor ReadAnchor(const json& j, const std::string& where) {
  // The order must match TextAnchor, because the index is cast to it: "middle-center" is entry 4,
  // MiddleCenter.
  static const char* names[] = {"upper-left",  "upper-center",  "upper-right",
                                "middle-left", "middle-center", "middle-right",
                                "lower-left",  "lower-center",  "lower-right"};
  if (j.is_string())
    for (int i = 0; i < 9; ++i)
      if (j.get<std::string>() == names[i]) return static_cast<TextAnchor>(i);
  Bad(where, "expected an alignment such as \"middle-center\" or \"upper-left\"");
}

// Colours the object does not name keep the value the look already has.
void ReadLook(GuiStateLook& look, const json& j, const std::string& where) {
  if (!j.is_object()) Bad(where, "expected an object with fill, border and text colours");
  for (auto& [key, v] : j.items()) {
    if (key == "fill") look.fill = ReadColor(v, where + "/fill");
    else if (key == "border") look.border = ReadColor(v, where + "/border");
    else if (key == "text") look.text = ReadColor(v, where + "/text");
    else Bad(where + "/" + key, "unknown colour (fill, border, text)");
  }
}

void ReadStyle(GuiStyle& s, const json& j, const std::string& where) {
  if (!j.is_object()) Bad(where, "expected a style object");
  // Hover and active start as the normal look, so a style only writes what differs.
  if (auto n = j.find("normal"); n != j.end()) {
    // Read ahead of the loop because the JSON library hands out keys in alphabetical order:
    // "active" would come before "normal", and the copy below would then overwrite it.
    ReadLook(s.looks[0], *n, where + "/normal");
    // Replaces the built-in hover and active looks as well; a style without "normal" keeps them.
    s.looks[1] = s.looks[2] = s.looks[0];
  }
  for (auto& [key, v] : j.items()) {
    std::string at = where + "/" + key;
    if (key == "normal") continue;
    if (key == "hover") ReadLook(s.looks[1], v, at);
    else if (key == "active") ReadLook(s.looks[2], v, at);
    else if (key == "background") {
      if (!v.is_boolean()) Bad(at, "expected true or false");
      s.hasBackground = v.get<bool>();
    } else if (key == "cornerRadius") s.cornerRadius = ReadInt(v, at, 0, 64);
    else if (key == "borderWidth") s.borderWidth = ReadInt(v, at, 0, 16);
    else if (key == "fontSize") s.fontSize = ReadInt(v, at, 4, 256);
    else if (key == "alignment") s.alignment = ReadAnchor(v, at);
    else if (key == "wordWrap") {
      if (!v.is_boolean()) Bad(at, "expected true or false");
      s.wordWrap = v.get<bool>();
    } else if (key == "shrinkToFit") {
      if (!v.is_boolean()) Bad(at, "expected true or false");
      s.shrinkToFit = v.get<bool>();
    } else if (key == "padding") {
      if (!v.is_array() || v.size() != 4) Bad(at, "expected [left, right, top, bottom]");
      s.padding = {ReadInt(v[0], at + "/0", 0, 512), ReadInt(v[1], at + "/1", 0, 512),
                   ReadInt(v[2], at + "/2", 0, 512), ReadInt(v[3], at + "/3", 0, 512)};
    } else {
      Bad(at, "unknown style property");
    }
  }
}

// The built-in styles set what differs from GuiStyle's own defaults, so border width 1 and font
// size 14 come from there.
GuiStyle DefaultBox() {
  GuiStyle s;
  s.name = "box";
  s.looks[0] = {{0.08f, 0.1f, 0.14f, 0.78f}, {0.55f, 0.62f, 0.72f, 0.9f}, {0.92f, 0.94f, 0.97f, 1}};
  s.looks[1] = s.looks[2] = s.looks[0];
  s.cornerRadius = 6;
  s.alignment = TextAnchor::UpperCenter;
  s.padding = {6, 6, 4, 4};
  return s;
}
GuiStyle DefaultButton() {
  GuiStyle s;
  s.name = "button";
  s.looks[0] = {{0.18f, 0.32f, 0.55f, 0.95f}, {0.7f, 0.8f, 0.95f, 1}, {1, 1, 1, 1}};
  s.looks[1] = {{0.24f, 0.42f, 0.7f, 0.95f}, {0.85f, 0.92f, 1, 1}, {1, 1, 1, 1}};
  s.looks[2] = {{0.1f, 0.2f, 0.38f, 1}, {1, 1, 1, 1}, {0.9f, 0.95f, 1, 1}};
  s.cornerRadius = 6;
  s.padding = {6, 6, 3, 3};
  return s;
}
GuiStyle DefaultLabel() {
  GuiStyle s;
  s.name = "label";
  // With no background to draw, the text colours are the part of the looks that matters.
  s.hasBackground = false;
  s.looks[0].text = s.looks[1].text = s.looks[2].text = Color::white();
  s.alignment = TextAnchor::UpperLeft;
  s.wordWrap = true;
  s.padding = {2, 2, 2, 2};
  return s;
}

}  // namespace

ENGINE_REGISTRATION(SkinAssets) {
  Assets::RegisterJsonKind("skin", "skins", [](const json& doc) -> std::shared_ptr<Asset> { return GuiSkin::FromJson(doc); });
}

std::vector<Color32> GuiStyle::BakeBackground(GuiLook l, int& side) const {
  const GuiStateLook& lk = look(l);
  const int b = sliceBorder();
  // The two extra pixels are the middle that gets stretched. Radius 6 and border 1 give b = 8 and
  // side = 18.
  side = 2 * b + 2;
  std::vector<Color32> px(static_cast<size_t>(side * side));
  const float half = side * 0.5f;
  const float r = static_cast<float>(cornerRadius);
  const float bw = static_cast<float>(borderWidth);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Signed distance to the rounded rectangle that fills the image (negative inside).
      float qx = std::fabs(x + 0.5f - half) - (half - r);
      float qy = std::fabs(y + 0.5f - half) - (half - r);
      float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
      // Outside the corner centres the first term is the distance to the nearest one; further in,
      // the second term makes d more negative. For side 18 and radius 6, the corner pixel has qx =
      // qy = 5.5 and d of about 1.78, while the middle of the left edge has d = -0.5.
      float d = outside + std::min(std::max(qx, qy), 0.0f) - r;
      // Coverage fades over one pixel around the outline: d = -0.5 is fully covered, d = 0.5 not
      // at all.
      float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
      // With a border of 1, d = -0.5 gives pure border and the next pixel in, d = -1.5, pure fill.
      // Without the test for zero width, the soft corner pixels would pick up some border colour.
      float inBorder = bw > 0 ? std::clamp(d + bw + 0.5f, 0.0f, 1.0f) : 0.0f;
      Color c = Color::Lerp(lk.fill, lk.border, inBorder);
      c.a *= cover;
      px[static_cast<size_t>(y * side + x)] = Color32(c);
    }
  return px;
}

std::shared_ptr<GuiSkin> GuiSkin::FromJson(const json& doc) {
  if (!doc.is_object()) throw AssetError("expected an object of styles (box, button, label)");
  // BuiltIn makes a new skin on each call, so writing into this one changes no other.
  auto skin = BuiltIn();
  for (auto& [key, v] : doc.items()) {
    if (key == "box") ReadStyle(skin->box, v, "/box");
    else if (key == "button") ReadStyle(skin->button, v, "/button");
    else if (key == "label") ReadStyle(skin->label, v, "/label");
    else if (key == "description") continue;
    else throw AssetError("/" + key + ": unknown style (box, button, label)");
  }
  return skin;
}

std::shared_ptr<GuiSkin> GuiSkin::BuiltIn() {
  auto skin = std::make_shared<GuiSkin>();
  skin->name = "builtin";
  skin->box = DefaultBox();
  skin->button = DefaultButton();
  skin->label = DefaultLabel();
  return skin;
}

const GuiSkin& GuiSkin::Default() {
  // Tried again after a failure only when the asset folder changes.
  struct Cache {
    std::shared_ptr<GuiSkin> skin;
    // A start value that matches no ordinary folder name, so the first call counts as a change of
    // folder.
    std::string triedFolder = "\x01";
  };
  Cache& c = EngineContext::Current<Cache>();
  std::shared_ptr<GuiSkin>& cached = c.skin;
  std::string& triedFolder = c.triedFolder;
  // Once a skin is held, only a new folder leads back in here. That replaces the cached skin, so a
  // reference from an earlier call should not be kept across a folder change.
  if (!cached || triedFolder != Assets::folder()) {
    if (triedFolder != Assets::folder()) {
      // Noted before the attempt, so a folder whose skin fails to load is not tried, or warned
      // about, on every call.
      triedFolder = Assets::folder();
      cached.reset();
      if (!triedFolder.empty()) {
        try {
          cached = Assets::Get<GuiSkin>("standard");
        } catch (const AssetError& e) {
          Log::Warning(std::string("default skin: ") + e.what() + "; using the built-in look");
        }
      }
    }
    // Reached with nothing cached when there is no folder or the load failed; the return below
    // relies on it.
    if (!cached) cached = BuiltIn();
  }
  return *cached;
}

}  // namespace engine
