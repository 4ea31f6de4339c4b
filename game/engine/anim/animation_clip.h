#pragma once
// AnimationClip: keyframed curves over time, each driving one number of an object below the
// animated one: the local position, Euler rotation or scale of its transform by axis, or a
// numeric field of one of its components. An Animation plays clips as states by clip name.
//
// As an asset ("clip/NAME") a clip comes from a recipe in assets/*.assets.json under "clip":
//
//   "walk": {"wrapMode": "Loop", "length": 1,
//            "curves": [{"path": "Hips/LegL", "property": "localEulerAngles.x",
//                        "keys": [[0, 25], [0.5, -25], [1, 25]], "tangents": "smooth"},
//                       {"path": "Lamp", "component": "Light", "property": "intensity",
//                        "keys": [[0, 1, 0, 0], [1, 2, 0, 0]]}]}
//
// A key is [time, value] or [time, value, inTangent, outTangent] (slopes per second). Keys run
// forward in time (equal times make a step). "tangents" fills the tangents of two-number keys:
// "flat" (0, the default), "linear" (towards the neighbours) or "smooth" (through them; across
// the seam too when a looping clip ends where it starts). "length" defaults to the last key.
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "engine/anim/wrap_mode.h"
#include "engine/math/animation_curve.h"
#include "engine/io/asset.h"

namespace engine {

class TypeDesc;

// The transform properties a curve can drive, one number each.
enum class TransformChannel : int8_t {
  None = -1,
  PositionX,
  PositionY,
  PositionZ,
  EulerX,
  EulerY,
  EulerZ,
  ScaleX,
  ScaleY,
  ScaleZ,
};
constexpr int kTransformChannels = 9;

struct ClipCurve {
  std::string path;                     // below the animated object by child names; "" is itself
  const TypeDesc* component = nullptr;  // null: the transform
  std::string property;                 // "localPosition.x", ..., or the component's field name
  TransformChannel channel = TransformChannel::None;
  AnimationCurve curve;
};

class AnimationClip : public Asset {
 public:
  static constexpr const char* kAssetKind = "clip";
  const char* kind() const override { return kAssetKind; }

  float length = 0;                       // seconds; SetCurve stretches it to the last key
  WrapMode wrapMode = WrapMode::Default;  // for states made from this clip

  // Drives `property` of the object at `path` (of its component of `type`, or of its transform
  // when `type` is Transform's). Replaces a curve on the same property. Throws
  // std::invalid_argument for a malformed path or a property the type does not have.
  void SetCurve(const std::string& path, const TypeDesc& type, const std::string& property,
                AnimationCurve curve);
  void ClearCurves();
  const std::vector<ClipCurve>& curves() const { return curves_; }
  // Changes with every SetCurve or ClearCurves, so the animations playing the clip rebind.
  uint64_t version() const { return version_; }

  // Throws AssetError naming the place in the recipe and what is wrong.
  static std::shared_ptr<AnimationClip> FromRecipe(const nlohmann::json& recipe);

  // "localEulerAngles.y" -> EulerY; None for anything else.
  static TransformChannel ChannelOf(const std::string& property);
  // Child names joined by '/', none of them empty; "" for the object itself.
  static bool IsValidPath(const std::string& path);

 private:
  std::vector<ClipCurve> curves_;
  uint64_t version_ = 0;
};

}  // namespace engine
