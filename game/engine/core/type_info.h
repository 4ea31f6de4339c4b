#pragma once
// The class table. Every component type (and any class that holds class-wide values) describes
// itself once: its name, a factory, its fields, class-wide values and named operations. Scene
// loading, the trace, scripted `set`, SendMessage/Invoke/StartCoroutine by name and AddComponent
// by name all read this one table.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/field_codec.h"
#include "engine/core/registration.h"
#include "engine/core/value.h"

namespace engine {

class Component;
class Coroutine;

// A setting is tuned in scene files; run-time state is the component's own to keep. Both are
// traced and settable with `set`, but a scene that sets state gets a warning naming the field.
enum class FieldRole : uint8_t { Setting, State };

struct FieldDesc {
  std::string name;
  FieldRole role = FieldRole::Setting;
  std::string kind;   // what the field holds, as a scene file gives it ("float", "Vector3", "ref Camera")
  std::string doc;    // one line: what it is for, with its unit
  std::string range;  // the values it is meant to take ("0..1"); empty when any value of its kind
  std::function<void(Component*, const nlohmann::json&, LoadContext&)> load;
  // Loads into a scratch value, touching no component: lets a scene be checked whole before the
  // running one is torn down.
  std::function<void(const nlohmann::json&, LoadContext&)> check;
  std::function<Value(const Component*)> read;
  std::function<bool(Component*, const Value&)> write;
  std::function<void(Component*)> stamp;  // gives Ref fields their name, for clear errors
  // For Object::Instantiate: copies the value from a component of the same type, then points
  // references that the map knows at their copies (set only for fields that hold references).
  std::function<void(Component*, const Component*)> copy;
  std::function<void(Component*, const std::function<Object*(Object*)>&)> remap;
};

namespace detail {
// References a field holds directly or in a list, for remapping inside a copied tree.
template <class F>
struct RefRemap {
  static constexpr bool kHasRefs = false;
  static void Apply(F&, const std::function<Object*(Object*)>&) {}
};
template <class U>
struct RefRemap<Ref<U>> {
  static constexpr bool kHasRefs = true;
  static void Apply(Ref<U>& r, const std::function<Object*(Object*)>& map) {
    if (Object* to = map(r.get())) r = static_cast<U*>(to);
  }
};
template <class X>
struct RefRemap<std::vector<X>> {
  static constexpr bool kHasRefs = RefRemap<X>::kHasRefs;
  static void Apply(std::vector<X>& list, const std::function<Object*(Object*)>& map) {
    for (X& x : list) RefRemap<X>::Apply(x, map);
  }
};
}  // namespace detail

struct GlobalDesc {
  std::string name;
  std::string kind;
  std::string doc;
  std::function<Value()> read;
  std::function<bool(const Value&)> write;
  bool engineHeld = false;  // the current engine's value, not the class's own
};

struct MethodDesc {
  std::string name;
  std::function<void(Component*, const Value&)> call;   // set for plain operations
  std::function<Coroutine(Component*, const Value&)> coroutine;  // set for coroutine operations
};

// The messages the engine delivers by virtual call. A script type records at registration which
// of them it overrides, so the frame and the per-object deliveries skip the ones it lacks.
enum class Message : uint8_t {
  FixedUpdate,
  Update,
  LateUpdate,
  OnGui,
  OnTriggerEnter,
  OnTriggerExit,
  OnCollisionEnter,
  OnControllerColliderHit,
  OnWillRenderObject,
  Count
};
constexpr uint32_t MessageBit(Message m) { return 1u << static_cast<unsigned>(m); }

class TypeDesc {
 public:
  static constexpr int kMaxDepth = 12;

  std::string name;
  std::string summary;  // one line: what the type does
  const TypeDesc* base = nullptr;
  int depth = 0;
  const TypeDesc* ancestors[kMaxDepth] = {};
  std::function<std::unique_ptr<Component>()> factory;  // empty for abstract types
  std::vector<FieldDesc> fields;
  std::vector<GlobalDesc> globals;
  std::vector<MethodDesc> methods;
  uint32_t messages = 0;  // MessageBit of each message the type (or a base below the script root) overrides

  bool Handles(Message m) const { return (messages & MessageBit(m)) != 0; }
  // A script type that declares OnRenderImage (itself or through a base): an image effect for
  // the camera it sits on. No other script is put in an image chain.
  bool imageEffect = false;

  // ancestors[i] is the base at depth i; a type's own slot is left empty because descriptors
  // are built by value before they settle in their static.
  bool IsA(const TypeDesc& other) const {
    return &other == this || (other.depth < depth && ancestors[other.depth] == &other);
  }
  // Lookups search this type, then its bases.
  const FieldDesc* FindField(std::string_view field) const;
  const GlobalDesc* FindGlobal(std::string_view global) const;
  const MethodDesc* FindMethod(std::string_view method) const;
  // Stamps Ref field names on a new instance (its own fields and its bases').
  void StampFields(Component* c) const;

  void SetBase(const TypeDesc* b);
};

// The registry of named types: AddComponent by name, scene files, watch paths.
class Types {
 public:
  static void Register(const TypeDesc& type);
  static const TypeDesc* Find(std::string_view name);
  static const std::vector<const TypeDesc*>& All();  // in registration order
};

namespace detail {
std::string KindPrefixed(std::string_view prefix, std::string_view name);
// The name a field's kind goes by in the reference of types.
template <class F>
struct KindName {
  static std::string Get() {
    if constexpr (std::is_same_v<F, bool>) return "bool";
    else if constexpr (std::is_enum_v<F>) return "enumeration (by number)";
    else if constexpr (std::is_integral_v<F>) return "int";
    else if constexpr (std::is_floating_point_v<F>) return "float";
    else if constexpr (std::is_same_v<F, std::string>) return "text";
    else if constexpr (std::is_same_v<F, Vector2>) return "Vector2";
    else if constexpr (std::is_same_v<F, Vector3>) return "Vector3";
    else if constexpr (std::is_same_v<F, Vector4>) return "Vector4";
    else if constexpr (std::is_same_v<F, Quaternion>) return "rotation (Euler degrees)";
    else if constexpr (std::is_same_v<F, Color>) return "Color";
    else if constexpr (std::is_same_v<F, Rect>) return "Rect";
    else if constexpr (std::is_same_v<F, AnimationCurve>) return "curve";
    else return "record";
  }
};
template <class U>
struct KindName<Ref<U>> {
  static std::string Get() {
    if constexpr (std::is_same_v<U, GameObject>) return "ref GameObject";
    else if constexpr (std::is_same_v<U, Object>) return "ref GameObject or component";
    else return KindPrefixed("ref ", U::StaticType().name);
  }
};
template <class A>
struct KindName<std::shared_ptr<A>> {
  static std::string Get() { return KindPrefixed("asset ", A::kAssetKind); }
};
template <class X>
struct KindName<std::vector<X>> {
  static std::string Get() { return KindPrefixed("list of ", KindName<X>::Get()); }
};
}  // namespace detail

template <class T>
class TypeInfo {
 public:
  explicit TypeInfo(TypeDesc& d) : d_(d) {}

  // What the type does, in one line.
  TypeInfo& summary(const char* text) {
    d_.summary = text;
    return *this;
  }
  // What the field or class-wide value just described is for, in one line with its unit.
  TypeInfo& doc(const char* text) {
    if (lastDoc_) *lastDoc_ = text;
    return *this;
  }
  // The values the field just described is meant to take.
  TypeInfo& range(double lowest, double highest) {
    if (!d_.fields.empty()) d_.fields.back().range = RangeText(lowest, highest);
    return *this;
  }

  template <class F>
  TypeInfo& field(const char* name, F T::*member) {
    static_assert(std::is_base_of_v<Component, T>, "instance fields belong to components");
    FieldDesc f;
    f.name = name;
    f.load = [member](Component* c, const nlohmann::json& j, LoadContext& ctx) {
      FieldCodec<F>::Load(static_cast<T*>(c)->*member, j, ctx);
    };
    f.check = [](const nlohmann::json& j, LoadContext& ctx) {
      F scratch{};
      FieldCodec<F>::Load(scratch, j, ctx);
    };
    f.read = [member](const Component* c) {
      return FieldCodec<F>::Read(static_cast<const T*>(c)->*member);
    };
    f.write = [member](Component* c, const Value& v) {
      return FieldCodec<F>::Write(static_cast<T*>(c)->*member, v);
    };
    f.copy = [member](Component* to, const Component* from) {
      static_cast<T*>(to)->*member = static_cast<const T*>(from)->*member;
    };
    if constexpr (detail::RefRemap<F>::kHasRefs) {
      f.remap = [member](Component* c, const std::function<Object*(Object*)>& map) {
        detail::RefRemap<F>::Apply(static_cast<T*>(c)->*member, map);
      };
    }
    if constexpr (FieldCodec<F>::kIsRef) {
      const char* stored = name;
      f.stamp = [member, stored](Component* c) { (static_cast<T*>(c)->*member).setFieldName(stored); };
    }
    d_.fields.push_back(std::move(f));
    Described<F>();
    return *this;
  }

  // Run-time state: traced and settable, not for scene files.
  template <class F>
  TypeInfo& state(const char* name, F T::*member) {
    field(name, member);
    d_.fields.back().role = FieldRole::State;
    return *this;
  }
  template <class F, class S>
  TypeInfo& stateProperty(const char* name, F (T::*get)() const, void (T::*set)(S)) {
    property(name, get, set);
    d_.fields.back().role = FieldRole::State;
    return *this;
  }

  // A field reached through a getter and a setter, for properties whose setting has effects.
  template <class F, class S>
  TypeInfo& property(const char* name, F (T::*get)() const, void (T::*set)(S)) {
    using V = std::remove_cvref_t<F>;
    FieldDesc f;
    f.name = name;
    f.load = [get, set](Component* c, const nlohmann::json& j, LoadContext& ctx) {
      V v = (static_cast<T*>(c)->*get)();
      FieldCodec<V>::Load(v, j, ctx);
      (static_cast<T*>(c)->*set)(v);
    };
    f.check = [](const nlohmann::json& j, LoadContext& ctx) {
      V scratch{};
      FieldCodec<V>::Load(scratch, j, ctx);
    };
    f.copy = [get, set](Component* to, const Component* from) {
      (static_cast<T*>(to)->*set)((static_cast<const T*>(from)->*get)());
    };
    f.read = [get](const Component* c) { return FieldCodec<V>::Read((static_cast<const T*>(c)->*get)()); };
    f.write = [get, set](Component* c, const Value& x) {
      V v = (static_cast<T*>(c)->*get)();
      if (!FieldCodec<V>::Write(v, x)) return false;
      (static_cast<T*>(c)->*set)(v);
      return true;
    };
    d_.fields.push_back(std::move(f));
    Described<V>();
    return *this;
  }

  // A property that follows something else until it is set (a camera's aspect follows its
  // rect): a copy takes the value only where the original had it set, and follows otherwise.
  template <class F, class S>
  TypeInfo& property(const char* name, F (T::*get)() const, void (T::*set)(S), bool (T::*isSet)() const) {
    property(name, get, set);
    d_.fields.back().copy = [get, set, isSet](Component* to, const Component* from) {
      const T* original = static_cast<const T*>(from);
      if ((original->*isSet)()) (static_cast<T*>(to)->*set)((original->*get)());
    };
    return *this;
  }

  // A field of a plain record held by the component, named "record.field" in scenes and paths.
  template <class R, class F>
  TypeInfo& field(const char* name, R T::*record, F R::*member) {
    static_assert(std::is_base_of_v<Component, T>, "instance fields belong to components");
    static_assert(!FieldCodec<F>::kIsRef, "records hold plain values");
    FieldDesc f;
    f.name = name;
    f.load = [record, member](Component* c, const nlohmann::json& j, LoadContext& ctx) {
      FieldCodec<F>::Load(static_cast<T*>(c)->*record.*member, j, ctx);
    };
    f.read = [record, member](const Component* c) {
      return FieldCodec<F>::Read(static_cast<const T*>(c)->*record.*member);
    };
    f.write = [record, member](Component* c, const Value& v) {
      return FieldCodec<F>::Write(static_cast<T*>(c)->*record.*member, v);
    };
    f.check = [](const nlohmann::json& j, LoadContext& ctx) {
      F scratch{};
      FieldCodec<F>::Load(scratch, j, ctx);
    };
    f.copy = [record, member](Component* to, const Component* from) {
      static_cast<T*>(to)->*record.*member = static_cast<const T*>(from)->*record.*member;
    };
    d_.fields.push_back(std::move(f));
    Described<F>();
    return *this;
  }
  template <class R, class F>
  TypeInfo& state(const char* name, R T::*record, F R::*member) {
    field(name, record, member);
    d_.fields.back().role = FieldRole::State;
    return *this;
  }

  // A class-wide value held by the current engine, reached through its accessor.
  template <class F>
  TypeInfo& global(const char* name, F& (*access)()) {
    GlobalDesc g;
    g.name = name;
    g.read = [access] { return FieldCodec<F>::Read(access()); };
    g.write = [access](const Value& v) { return FieldCodec<F>::Write(access(), v); };
    g.engineHeld = true;
    d_.globals.push_back(std::move(g));
    d_.globals.back().kind = detail::KindName<F>::Get();
    lastDoc_ = &d_.globals.back().doc;
    return *this;
  }
  template <class F>
  TypeInfo& global(const char* name, F* variable) {
    GlobalDesc g;
    g.name = name;
    g.read = [variable] { return FieldCodec<F>::Read(*variable); };
    g.write = [variable](const Value& v) { return FieldCodec<F>::Write(*variable, v); };
    d_.globals.push_back(std::move(g));
    d_.globals.back().kind = detail::KindName<F>::Get();
    lastDoc_ = &d_.globals.back().doc;
    return *this;
  }

  // Named operations: void(), void(A) with A a plain value type, or a coroutine.
  template <class R>
  TypeInfo& method(const char* name, R (T::*fn)()) {
    MethodDesc m;
    m.name = name;
    if constexpr (std::is_same_v<R, Coroutine>) {
      m.coroutine = [fn](Component* c, const Value&) { return (static_cast<T*>(c)->*fn)(); };
    } else {
      m.call = [fn](Component* c, const Value&) { (static_cast<T*>(c)->*fn)(); };
    }
    d_.methods.push_back(std::move(m));
    return *this;
  }
  // A coroutine that takes one plain value, started by name with an argument.
  template <class A>
  TypeInfo& method(const char* name, Coroutine (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    MethodDesc m;
    m.name = name;
    m.coroutine = [fn](Component* c, const Value& v) {
      Arg a{};
      FieldCodec<Arg>::Write(a, v);
      return (static_cast<T*>(c)->*fn)(a);
    };
    d_.methods.push_back(std::move(m));
    return *this;
  }
  template <class A>
  TypeInfo& method(const char* name, void (T::*fn)(A)) {
    using Arg = std::remove_cvref_t<A>;
    MethodDesc m;
    m.name = name;
    m.call = [fn](Component* c, const Value& v) {
      Arg a{};
      FieldCodec<Arg>::Write(a, v);
      (static_cast<T*>(c)->*fn)(a);
    };
    d_.methods.push_back(std::move(m));
    return *this;
  }

 private:
  template <class F>
  void Described() {
    d_.fields.back().kind = detail::KindName<std::remove_cvref_t<F>>::Get();
    lastDoc_ = &d_.fields.back().doc;
  }
  static std::string RangeText(double lowest, double highest);

  TypeDesc& d_;
  std::string* lastDoc_ = nullptr;
};

template <class T>
std::string TypeInfo<T>::RangeText(double lowest, double highest) {
  auto text = [](double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  };
  return text(lowest) + ".." + text(highest);
}

namespace detail {
template <class T>
concept Describable = requires(TypeInfo<T>& t) { T::Describe(t); };

template <class M>
struct MemberClass {};
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
  using type = C;
};
template <class T>
concept HasRenderImage = requires { &T::OnRenderImage; };
// T declares OnRenderImage itself, over one its base has (the base's default does not count).
template <class T, class Base>
constexpr bool DeclaresRenderImage() {
  if constexpr (!std::is_void_v<Base> && HasRenderImage<T> && HasRenderImage<Base>)
    return std::is_same_v<typename MemberClass<decltype(&T::OnRenderImage)>::type, T>;
  return false;
}

template <class T, class Base>
TypeDesc BuildType(const char* name) {
  TypeDesc d;
  d.name = name;
  if constexpr (!std::is_void_v<Base>) d.SetBase(&Base::StaticType());
  else d.SetBase(nullptr);
  if constexpr (!std::is_void_v<Base>) d.imageEffect = Base::StaticType().imageEffect || DeclaresRenderImage<T, Base>();
  if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                std::is_default_constructible_v<T>) {
    d.factory = [] { return std::unique_ptr<Component>(new T()); };
  }
  if constexpr (requires { T::template MessagesOf<T>(); }) d.messages = T::template MessagesOf<T>();
  if constexpr (Describable<T>) {
    TypeInfo<T> info(d);
    T::Describe(info);
  }
  return d;
}
}  // namespace detail

}  // namespace engine

// In a class body: names the class and its base in the class table.
#define ENGINE_TYPE(Class, Base)                                                          \
 public:                                                                                  \
  using BaseType = Base;                                                                  \
  static const ::engine::TypeDesc& StaticType() {                                         \
    static const ::engine::TypeDesc desc = ::engine::detail::BuildType<Class, Base>(#Class); \
    return desc;                                                                          \
  }                                                                                       \
  const ::engine::TypeDesc& type() const override { return StaticType(); }               \
                                                                                          \
 private:

// For classes that only hold class-wide values (no instances in scenes).
#define ENGINE_STATIC_TYPE(Class)                                                          \
 public:                                                                                   \
  static const ::engine::TypeDesc& StaticType() {                                          \
    static const ::engine::TypeDesc desc = ::engine::detail::BuildType<Class, void>(#Class); \
    return desc;                                                                           \
  }                                                                                        \
                                                                                           \
 private:

// In the class's .cpp of a library, at namespace scope: makes the type known by name.
#define ENGINE_REGISTER_TYPE(Class) \
  ENGINE_REGISTRATION(Class) { ::engine::Types::Register(Class::StaticType()); }

// A type of a program's own (a test's, a benchmark's), whose object files are always linked:
// known by name from before main.
#define ENGINE_REGISTER_PROGRAM_TYPE(Class)                 \
  namespace {                                               \
  [[maybe_unused]] const bool registered_##Class = [] {      \
    ::engine::Types::Register(Class::StaticType());         \
    return true;                                            \
  }();                                                      \
  }
