/*
 * Builds clips in two ways that end in the same list of ClipCurve: from a JSON recipe, or curve by
 * curve through SetCurve. A recipe takes two passes: ReadCurve checks a curve and collects its
 * keys, and FillTangents computes the missing tangents once the clip's length is settled. Between
 * the passes, entry i of the tangent flags and of the modes belongs to curve i, so the three lists
 * must grow together. Recipe errors are thrown as AssetError with the place in front, while
 * SetCurve throws std::invalid_argument. The registration at the end hands recipe documents to
 * FromRecipe.
 */
#include "engine/anim/animation_clip.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/io/assets.h"
#include "engine/io/recipe_reader.h"

namespace engine {

namespace {

// In the order of TransformChannel from PositionX on: ChannelOf casts the index found here
// straight to the enum, so the two must change together.
const char* const kChannelNames[kTransformChannels] = {
    "localPosition.x",    "localPosition.y",    "localPosition.z",
    "localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z",
    "localScale.x",       "localScale.y",       "localScale.z",
};

std::string ChannelList() {
  std::string out;
  for (const char* n : kChannelNames) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

// Puts the place first, which is how ReadCurve's catch tells a message that already has one.
[[noreturn]] void FailAt(const std::string& place, const std::string& what) {
  throw AssetError(place + ": " + what);
}

// Two keys at the same time (a step) give 0 here instead of a division by zero.
float Slope(const Keyframe& a, const Keyframe& b) {
  float span = b.time - a.time;
  return span > 0 ? (b.value - a.value) / span : 0.0f;
}

// Tangents for the keys that gave none. A looping clip whose last key repeats its first is
// smoothed across the seam, so the loop has no kink where it starts over.
void FillTangents(std::vector<Keyframe>& keys, const std::vector<bool>& given,
                  const std::string& mode, bool seam, float length) {
  const size_t n = keys.size();
  for (size_t i = 0; i < n; ++i) {
    // Keys written with four numbers keep their own tangents. In "flat" mode the others fall
    // through both branches below and get 0.
    if (given[i]) continue;
    float in = 0, out = 0;
    if (mode == "linear") {
      in = i > 0 ? Slope(keys[i - 1], keys[i]) : 0;
      out = i + 1 < n ? Slope(keys[i], keys[i + 1]) : 0;
      // An end key has one neighbour, so it takes that side's slope for both tangents. Keys (0,
      // 0), (1, 2), (3, 2) get in/out slopes of 2/2, 2/0 and 0/0; a lone key gets 0/0.
      if (i == 0) in = out;
      if (i + 1 == n) out = in;
    } else if (mode == "smooth" && n > 1) {
      // The slope runs from the previous key to the next, past the key itself. At an end the key
      // stands in for the missing neighbour, which leaves a one-sided slope.
      Keyframe before = i > 0 ? keys[i - 1] : keys[i];
      Keyframe after = i + 1 < n ? keys[i + 1] : keys[i];
      // With length 1 and keys (0, 0), (0.25, 1), (0.75, -2), (1, 0), the first key sees (-0.25,
      // -2) before it and the last sees (1.25, 1) after it. Both get 3 / 0.5 = 6, where one-sided
      // slopes would be 4 and 8.
      if (seam && (i == 0 || i + 1 == n) && n > 2) {
        // The neighbour across the seam, moved by one clip length.
        before = i == 0 ? Keyframe(keys[n - 2].time - length, keys[n - 2].value) : keys[i - 1];
        after = i + 1 == n ? Keyframe(keys[1].time + length, keys[1].value) : keys[i + 1];
      }
      in = out = Slope(before, after);
    }
    keys[i].inTangent = in;
    keys[i].outTangent = out;
  }
}

// The returned curve still lacks the tangents its keys did not give: smoothing across the seam
// needs the clip's length, which can depend on curves not read yet. `lastKey` carries the latest
// key time from curve to curve.
ClipCurve ReadCurve(const nlohmann::json& j, const std::string& place, float* lastKey,
                    std::vector<std::vector<bool>>& givenOut, std::vector<std::string>& modeOut) {
  ClipCurve c;
  try {
    RecipeReader r(j);
    const nlohmann::json& path = r.Field("path");
    if (!path.is_string() || !AnimationClip::IsValidPath(path.get<std::string>()))
      FailAt(
          place + "/path",
          "expected child names joined by '/' (\"\" for the animated object), got " + path.dump());
    c.path = path.get<std::string>();
    if (r.Has("component")) {
      const nlohmann::json& type = r.Field("component");
      if (!type.is_string())
        FailAt(place + "/component", "expected a component type name, got " + type.dump());
      c.component = Types::Find(type.get<std::string>());
      if (!c.component) FailAt(place + "/component", "unknown component type " + type.dump());
      // Naming Transform means the same as leaving "component" out. Storing null for both lets the
      // duplicate check in FromRecipe match the two spellings, and sends the property down the
      // channel branch below.
      if (c.component->IsA(Transform::StaticType())) c.component = nullptr;
    }
    const nlohmann::json& property = r.Field("property");
    if (!property.is_string())
      FailAt(place + "/property", "expected a property name, got " + property.dump());
    c.property = property.get<std::string>();
    if (!c.component) {
      c.channel = AnimationClip::ChannelOf(c.property);
      if (c.channel == TransformChannel::None)
        FailAt(place + "/property",
               "a transform curve drives one of " + ChannelList() + ", not " + property.dump());
    } else if (!c.component->FindField(c.property)) {
      FailAt(place + "/property", c.component->name + " has no field " + property.dump());
    }
    std::string mode = r.Choice("tangents", {"flat", "linear", "smooth"}, "flat");
    const nlohmann::json& keys = r.Field("keys");
    if (!keys.is_array() || keys.empty())
      FailAt(place + "/keys", "expected an array of keys, got " + keys.dump());
    std::vector<Keyframe> frames;
    std::vector<bool> given;
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string at = place + "/keys/" + std::to_string(i);
      const nlohmann::json& k = keys[i];
      // The size and number checks come before any conversion, since get<float>() on a value that
      // is not a number would throw a JSON error that the catch below does not handle.
      bool shape = k.is_array() && (k.size() == 2 || k.size() == 4);
      for (size_t e = 0; shape && e < k.size(); ++e)
        shape = k[e].is_number() && std::isfinite(k[e].get<double>());
      if (!shape)
        FailAt(at,
               "expected [time, value] or [time, value, inTangent, outTangent] of finite numbers, "
               "got " +
                   k.dump());
      Keyframe f(k[0].get<float>(), k[1].get<float>());
      if (k.size() == 4) {
        f.inTangent = k[2].get<float>();
        f.outTangent = k[3].get<float>();
      }
      if (f.time < 0) FailAt(at, "a key's time is 0 or later, got " + k[0].dump());
      // Only a step backwards is refused; equal times pass, as a step needs them.
      if (!frames.empty() && f.time < frames.back().time)
        FailAt(at, "keys run forward in time: " + k[0].dump() + " comes after " +
                       keys[i - 1][0].dump());
      frames.push_back(f);
      given.push_back(k.size() == 4);
    }
    r.Finish();
    *lastKey = std::max(*lastKey, frames.back().time);
    // Added only once the whole curve has passed its checks, one entry per curve, to stay in line
    // with the clip's curves.
    givenOut.push_back(std::move(given));
    modeOut.push_back(mode);
    c.curve = AnimationCurve(std::move(frames));
  } catch (const AssetError& e) {
    // Errors that don't start with this curve's place, as those from the reader may not, get it
    // here; FailAt's go on unchanged.
    std::string what = e.what();
    if (what.rfind(place, 0) == 0) throw;
    throw AssetError(place + ": " + what);
  }
  return c;
}

}  // namespace

TransformChannel AnimationClip::ChannelOf(const std::string& property) {
  for (int i = 0; i < kTransformChannels; ++i)
    if (property == kChannelNames[i]) return static_cast<TransformChannel>(i);
  return TransformChannel::None;
}

bool AnimationClip::IsValidPath(const std::string& path) {
  if (path.empty()) return true;
  // Together with the search below this refuses empty names: "/Hips", "Hips/" and "Hips//LegL"
  // fail, "Hips/LegL" passes.
  if (path.front() == '/' || path.back() == '/') return false;
  return path.find("//") == std::string::npos;
}

// The path and property checks throw before any member changes, so a refused call leaves the clip
// as it was. The clip keeps the address of `type`, which must outlive it.
void AnimationClip::SetCurve(const std::string& path, const TypeDesc& type,
                             const std::string& property, AnimationCurve curve) {
  if (!IsValidPath(path)) throw std::invalid_argument("SetCurve: malformed path '" + path + "'");
  ClipCurve c;
  c.path = path;
  c.property = property;
  if (type.IsA(Transform::StaticType())) {
    c.channel = ChannelOf(property);
    if (c.channel == TransformChannel::None)
      throw std::invalid_argument("SetCurve: a transform curve drives one of " + ChannelList() +
                                  ", not '" + property + "'");
  } else {
    c.component = &type;
    if (!type.FindField(property))
      throw std::invalid_argument("SetCurve: " + type.name + " has no field '" + property + "'");
  }
  // Must run before the curve is moved from. Length only grows here: a curve ending at 1.5 leaves
  // a length of 2 alone, even when it replaces the one that reached 2. An empty curve has no last
  // key to read.
  if (curve.length() > 0) length = std::max(length, curve.keys().back().time);
  c.curve = std::move(curve);
  ++version_;
  for (ClipCurve& old : curves_)
    if (old.path == c.path && old.component == c.component && old.property == c.property) {
      // Replacing in place keeps the curve's index and the order of the others.
      old = std::move(c);
      return;
    }
  curves_.push_back(std::move(c));
}

// Leaves `length` as it is, so curves set afterwards can only stretch it further.
void AnimationClip::ClearCurves() {
  curves_.clear();
  ++version_;
}

std::shared_ptr<AnimationClip> AnimationClip::FromRecipe(const nlohmann::json& recipe) {
  RecipeReader r(recipe);
  auto clip = std::make_shared<AnimationClip>();
  if (r.Has("wrapMode") && !ParseWrapMode(r.Field("wrapMode"), clip->wrapMode))
    throw AssetError("wrapMode: expected Default, Once, Loop, PingPong or ClampForever, got " +
                     r.Field("wrapMode").dump());
  // -1 marks a recipe without "length"; a given 0 still counts as given.
  float length = r.Number("length", -1, 0, 1e6f);
  const nlohmann::json& list = r.Field("curves");
  if (!list.is_array()) throw AssetError("curves: expected an array of curves, got " + list.dump());
  r.Finish();
  // Goes by the clip's own mode: a clip left at Default gets no seam smoothing, even if a state
  // later loops it.
  const bool loops = clip->wrapMode == WrapMode::Loop;
  float lastKey = 0;
  std::vector<std::vector<bool>> given;
  std::vector<std::string> modes;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string place = "curves/" + std::to_string(i);
    ClipCurve c = ReadCurve(list[i], place, &lastKey, given, modes);
    // Unlike SetCurve, which replaces, a recipe that drives the same property twice is an error.
    for (const ClipCurve& other : clip->curves_)
      if (other.path == c.path && other.component == c.component && other.property == c.property)
        throw AssetError(place + ": a second curve for " +
                         (c.path.empty() ? "the object" : "'" + c.path + "'") + "'s " + c.property);
    clip->curves_.push_back(std::move(c));
  }
  // A length of 1 with a last key at 1.5 is refused; a last key at exactly 1 is fine.
  if (length >= 0 && lastKey > length)
    throw AssetError("length: " + nlohmann::json(length).dump() +
                     " s ends before the last key at " + nlohmann::json(lastKey).dump() + " s");
  clip->length = length >= 0 ? length : lastKey;
  for (size_t i = 0; i < clip->curves_.size(); ++i) {
    std::vector<Keyframe> keys = clip->curves_[i].curve.keys();
    // The comparisons are exact. Keys from 0 to 1 that end on their first value qualify at length
    // 1, but not at length 1.2, where the last value is held before the loop restarts.
    bool seam = loops && keys.size() > 2 && keys.front().time == 0 &&
                keys.back().time == clip->length && keys.front().value == keys.back().value;
    FillTangents(keys, given[i], modes[i], seam, clip->length);
    clip->curves_[i].curve = AnimationCurve(std::move(keys));
  }
  return clip;
}

ENGINE_REGISTRATION(AnimationClipAssets) {
  Assets::RegisterJsonKind(AnimationClip::kAssetKind, "clips",
                           [](const nlohmann::json& doc) -> std::shared_ptr<Asset> {
                             return AnimationClip::FromRecipe(doc);
                           });
}

}  // namespace engine
