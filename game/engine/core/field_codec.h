#pragma once
// How each kind of field is read from a scene file, shown in the trace and written by `set`.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/object.h"
#include "engine/core/value.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

class AnimationCurve;
class Asset;
class GameObject;
class TypeDesc;

// The scene loader's side of field loading: where in the file we are, failing with a clear
// message, resolving references once every object exists, and finding assets.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  [[noreturn]] virtual void Fail(const std::string& what) = 0;
  virtual void PushPath(const std::string& segment) = 0;
  virtual void PopPath() = 0;
  // `type` null means a GameObject is wanted; otherwise a component of that type (Transform too).
  virtual void DeferRef(const nlohmann::json& j, const TypeDesc* type,
                        std::function<void(Object*)> assign) = 0;
  virtual std::shared_ptr<Asset> LoadAsset(const nlohmann::json& j, const char* kind) = 0;
};

namespace codec {
void Load(bool& v, const nlohmann::json& j, LoadContext& ctx);
void Load(int& v, const nlohmann::json& j, LoadContext& ctx);
void Load(float& v, const nlohmann::json& j, LoadContext& ctx);
void Load(double& v, const nlohmann::json& j, LoadContext& ctx);
void Load(std::string& v, const nlohmann::json& j, LoadContext& ctx);
void Load(Vector2& v, const nlohmann::json& j, LoadContext& ctx);
void Load(Vector3& v, const nlohmann::json& j, LoadContext& ctx);
void Load(Vector4& v, const nlohmann::json& j, LoadContext& ctx);
void Load(Quaternion& v, const nlohmann::json& j, LoadContext& ctx);  // Euler degrees
void Load(Color& v, const nlohmann::json& j, LoadContext& ctx);       // 3 or 4 numbers
void Load(Rect& v, const nlohmann::json& j, LoadContext& ctx);        // x, y, width, height
// An array of keys in order of time, each [time, value] (flat tangents) or
// [time, value, inTangent, outTangent].
void Load(AnimationCurve& v, const nlohmann::json& j, LoadContext& ctx);
size_t ArraySize(const nlohmann::json& j, LoadContext& ctx);          // fails unless an array
const nlohmann::json& Element(const nlohmann::json& j, size_t i);

Value Read(bool v);
Value Read(int v);
Value Read(float v);
Value Read(double v);
Value Read(const std::string& v);
Value Read(const Vector2& v);
Value Read(const Vector3& v);
Value Read(const Vector4& v);
Value Read(const Quaternion& v);  // Euler degrees
Value Read(const Color& v);
Value Read(const Rect& v);
Value Read(const AnimationCurve& v);  // time, value, inTangent, outTangent of each key in turn
// "Root/Child" for an object, "Root/Child:Type" for a component, null for none.
Value ReadObject(const Object* o);
std::string PathOf(const GameObject* go);  // "Root/Child"
// What a reference's text names in the running scene: "Root/Child" for an object, or for a
// component (`type` set) "Root/Child:Type" with Type that type or one made from it, or the path
// alone for its first such component. Null when nothing matches.
Object* FindReferenced(std::string_view text, const TypeDesc* type);

bool Write(bool& v, const Value& x);
bool Write(int& v, const Value& x);
bool Write(float& v, const Value& x);
bool Write(double& v, const Value& x);
bool Write(std::string& v, const Value& x);
bool Write(Vector2& v, const Value& x);
bool Write(Vector3& v, const Value& x);
bool Write(Vector4& v, const Value& x);
bool Write(Quaternion& v, const Value& x);
bool Write(Color& v, const Value& x);
bool Write(Rect& v, const Value& x);
bool Write(AnimationCurve& v, const Value& x);  // as Read gives it
}  // namespace codec

template <class F, class = void>
struct FieldCodec {
  static constexpr bool kIsRef = false;
  static void Load(F& v, const nlohmann::json& j, LoadContext& ctx) { codec::Load(v, j, ctx); }
  static Value Read(const F& v) { return codec::Read(v); }
  static bool Write(F& v, const Value& x) { return codec::Write(v, x); }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr bool kIsRef = false;
  static void Load(E& v, const nlohmann::json& j, LoadContext& ctx) {
    int i = 0;
    codec::Load(i, j, ctx);
    v = static_cast<E>(i);
  }
  static Value Read(const E& v) { return Value(static_cast<int>(v)); }
  static bool Write(E& v, const Value& x) {
    int i = 0;
    if (!codec::Write(i, x)) return false;
    v = static_cast<E>(i);
    return true;
  }
};

template <class T>
struct FieldCodec<Ref<T>> {
  static constexpr bool kIsRef = true;
  static void Load(Ref<T>& v, const nlohmann::json& j, LoadContext& ctx) {
    const TypeDesc* type = nullptr;
    if constexpr (!std::is_same_v<T, GameObject>) type = &T::StaticType();
    ctx.DeferRef(j, type, [&v](Object* o) { v = static_cast<T*>(o); });
  }
  static Value Read(const Ref<T>& v) { return codec::ReadObject(v.get()); }
  static bool Write(Ref<T>& v, const Value& x) {
    if (x.isNull()) {
      v = nullptr;
      return true;
    }
    if (!x.text()) return false;
    const TypeDesc* type = nullptr;
    if constexpr (!std::is_same_v<T, GameObject>) type = &T::StaticType();
    Object* o = codec::FindReferenced(*x.text(), type);
    if (!o) return false;
    v = static_cast<T*>(o);
    return true;
  }
};

template <class A>
struct FieldCodec<std::shared_ptr<A>> {
  static constexpr bool kIsRef = false;
  static void Load(std::shared_ptr<A>& v, const nlohmann::json& j, LoadContext& ctx) {
    v = std::static_pointer_cast<A>(ctx.LoadAsset(j, A::kAssetKind));
  }
  static Value Read(const std::shared_ptr<A>& v);
  static bool Write(std::shared_ptr<A>& v, const Value& x) {
    if (!x.isNull()) return false;
    v.reset();
    return true;
  }
};
Value ReadAssetName(const Object* a);  // an asset's name, or null
template <class A>
Value FieldCodec<std::shared_ptr<A>>::Read(const std::shared_ptr<A>& v) {
  return ReadAssetName(v.get());
}

template <class X>
struct FieldCodec<std::vector<X>> {
  static constexpr bool kIsRef = false;
  static void Load(std::vector<X>& v, const nlohmann::json& j, LoadContext& ctx) {
    // Sized first: deferred references keep pointers to the elements.
    v.clear();
    v.resize(codec::ArraySize(j, ctx));
    for (size_t i = 0; i < v.size(); ++i) {
      ctx.PushPath(std::to_string(i));
      FieldCodec<X>::Load(v[i], codec::Element(j, i), ctx);
      ctx.PopPath();
    }
  }
  static Value Read(const std::vector<X>& v) {
    if constexpr (std::is_arithmetic_v<X>) {
      return Value(std::vector<double>(v.begin(), v.end()));
    } else {
      return Value(static_cast<int>(v.size()));
    }
  }
  static bool Write(std::vector<X>& v, const Value& x) {
    if constexpr (std::is_arithmetic_v<X>) {
      const auto* l = x.list();
      if (!l) return false;
      v.assign(l->begin(), l->end());
      return true;
    } else {
      return false;
    }
  }
};

}  // namespace engine
