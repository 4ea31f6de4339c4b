/*
 * Moves field values between scene-file JSON, live C++ fields and the Value form used by the trace
 * and by `set`. Load turns JSON into a field and reports bad input through the context's Fail,
 * which does not return. Read gives a field's Value, and Write takes one back, returning false
 * with the field untouched when the shape does not fit. References travel as path text: ReadObject
 * and PathOf make it, and FindReferenced looks it up among the current engine's objects.
 */
#include "engine/core/field_codec.h"

#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/animation_curve.h"

namespace engine::codec {

using nlohmann::json;

namespace {
// Compared as a double, before narrowing: 3e38 passes and 1e39 does not. Callers must already know
// that j is a number.
bool FitsFloat(const json& j) { return std::fabs(j.get<double>()) <= std::numeric_limits<float>::max(); }

float Number(const json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number, found " + std::string(j.type_name()));
  if (!FitsFloat(j)) ctx.Fail("number " + j.dump() + " is beyond the range of a float");
  return j.get<float>();
}

// Elements beyond j.size() keep what the caller put in `out`, so a caller that passes a smaller
// minCount must fill in the defaults first.
template <size_t N>
void Numbers(float (&out)[N], const json& j, LoadContext& ctx, size_t minCount = N) {
  if (!j.is_array() || j.size() < minCount || j.size() > N)
    ctx.Fail("expected an array of " + (minCount == N ? std::to_string(N) : std::to_string(minCount) + " to " + std::to_string(N)) + " numbers");
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) ctx.Fail("element " + std::to_string(i) + " is not a number");
    if (!FitsFloat(j[i])) ctx.Fail("element " + std::to_string(i) + " is beyond the range of a float");
    out[i] = j[i].get<float>();
  }
}

// The counterpart of Numbers for a Value: the same count rule, but a misfit returns false before
// `out` is touched.
template <size_t N>
bool List(float (&out)[N], const Value& x, size_t minCount = N) {
  const auto* l = x.list();
  if (!l || l->size() < minCount || l->size() > N) return false;
  for (size_t i = 0; i < l->size(); ++i) out[i] = static_cast<float>((*l)[i]);
  return true;
}

// A curve's keys must not go back in time (equal times make a step); empty when they do not.
std::string OutOfOrder(const std::vector<Keyframe>& keys, size_t i) {
  // Both callers check after each key they append, so comparing with the previous key alone keeps
  // the whole list in order. Times 0, 1, 1 pass; 0, 1, 0.5 fail at i = 2.
  if (i == 0 || keys[i].time >= keys[i - 1].time) return {};
  auto text = [](float f) {
    char buf[32];
    // to_chars writes the shortest text that reads back as the same float and adds no terminating
    // null, so the string is built from the two ends.
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, f).ptr);
  };
  return "time " + text(keys[i].time) + " is before the time of the key before it (" + text(keys[i - 1].time) +
         "): keys go in order of time";
}

Value Floats(std::initializer_list<float> v) {
  std::vector<double> out;
  // Going through Value(float) gives each list element the same double that the float would have
  // when read alone.
  for (float f : v) out.push_back(std::get<double>(Value(f).data));
  return Value(std::move(out));
}
}  // namespace

// Stricter than Write: 0 and 1 are refused here, while Write takes numbers for a bool.
void Load(bool& v, const json& j, LoadContext& ctx) {
  if (!j.is_boolean()) ctx.Fail("expected true or false, found " + std::string(j.type_name()));
  v = j.get<bool>();
}
void Load(int& v, const json& j, LoadContext& ctx) {
  // A number written as 3.0 is a floating-point value in JSON and is refused, even though it is
  // whole.
  if (!j.is_number_integer()) ctx.Fail("expected a whole number, found " + std::string(j.type_name()));
  // Fetched as 64 bits so that 3000000000 reaches the range check instead of being narrowed first.
  auto i = j.get<int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) ctx.Fail("number out of range");
  v = static_cast<int>(i);
}
void Load(float& v, const json& j, LoadContext& ctx) { v = Number(j, ctx); }
void Load(double& v, const json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number, found " + std::string(j.type_name()));
  v = j.get<double>();
}
void Load(std::string& v, const json& j, LoadContext& ctx) {
  if (!j.is_string()) ctx.Fail("expected a string, found " + std::string(j.type_name()));
  v = j.get<std::string>();
}
void Load(Vector2& v, const json& j, LoadContext& ctx) { float f[2]; Numbers(f, j, ctx); v = Vector2(f[0], f[1]); }
void Load(Vector3& v, const json& j, LoadContext& ctx) { float f[3]; Numbers(f, j, ctx); v = Vector3(f[0], f[1], f[2]); }
void Load(Vector4& v, const json& j, LoadContext& ctx) { float f[4]; Numbers(f, j, ctx); v = Vector4(f[0], f[1], f[2], f[3]); }
// Takes exactly three angles; an array of four quaternion components fails the count check.
void Load(Quaternion& v, const json& j, LoadContext& ctx) {
  float f[3];
  Numbers(f, j, ctx);
  v = Quaternion::Euler(f[0], f[1], f[2]);
}
void Load(Color& v, const json& j, LoadContext& ctx) {
  // Alpha starts at 1, so [1, 0, 0] loads as an opaque red.
  float f[4] = {0, 0, 0, 1};
  Numbers(f, j, ctx, 3);
  v = Color(f[0], f[1], f[2], f[3]);
}
void Load(Rect& v, const json& j, LoadContext& ctx) { float f[4]; Numbers(f, j, ctx); v = Rect(f[0], f[1], f[2], f[3]); }

// Keys gather in a local vector and v is assigned only at the end, so a failure part way leaves
// the old curve in place.
void Load(AnimationCurve& v, const json& j, LoadContext& ctx) {
  if (!j.is_array())
    ctx.Fail("expected a curve: an array of keys [time, value] or [time, value, inTangent, outTangent], found " +
             std::string(j.type_name()));
  std::vector<Keyframe> keys;
  for (size_t i = 0; i < j.size(); ++i) {
    // Fail skips the matching PopPath, so the path still names the offending key, and the element
    // within it, when the message is made.
    ctx.PushPath(std::to_string(i));
    const json& k = j[i];
    if (!k.is_array() || (k.size() != 2 && k.size() != 4))
      ctx.Fail("expected a key [time, value] or [time, value, inTangent, outTangent], found " +
               (k.is_array() ? std::to_string(k.size()) + " elements" : std::string(k.type_name())));
    // A two-number key leaves both tangents at 0, which makes them flat.
    float f[4] = {0, 0, 0, 0};
    for (size_t e = 0; e < k.size(); ++e) {
      ctx.PushPath(std::to_string(e));
      f[e] = Number(k[e], ctx);
      ctx.PopPath();
    }
    keys.emplace_back(f[0], f[1], f[2], f[3]);
    if (const std::string why = OutOfOrder(keys, i); !why.empty()) ctx.Fail(why);
    ctx.PopPath();
  }
  v = AnimationCurve(std::move(keys));
}

// ArraySize and Element let the vector codec in the header walk an array while it knows json only
// by forward declaration.
size_t ArraySize(const json& j, LoadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected an array, found " + std::string(j.type_name()));
  return j.size();
}
// The index is not checked: i must be below what ArraySize returned for the same j.
const json& Element(const json& j, size_t i) { return j[i]; }

Value Read(bool v) { return Value(v); }
Value Read(int v) { return Value(v); }
Value Read(float v) { return Value(v); }
Value Read(double v) { return Value(v); }
Value Read(const std::string& v) { return Value(v); }
Value Read(const Vector2& v) { return Floats({v.x, v.y}); }
Value Read(const Vector3& v) { return Floats({v.x, v.y, v.z}); }
Value Read(const Vector4& v) { return Floats({v.x, v.y, v.z, v.w}); }
// Given as Euler angles because Load and Write for a quaternion take that form.
Value Read(const Quaternion& v) { return Read(v.eulerAngles()); }
Value Read(const Color& v) { return Floats({v.r, v.g, v.b, v.a}); }
Value Read(const Rect& v) { return Floats({v.x, v.y, v.width, v.height}); }
// Four numbers per key in one flat list, so two keys give eight numbers; Write cuts the list at
// the same places.
Value Read(const AnimationCurve& v) {
  std::vector<double> out;
  for (const Keyframe& k : v.keys())
    for (float f : {k.time, k.value, k.inTangent, k.outTangent}) out.push_back(std::get<double>(Value(f).data));
  return Value(std::move(out));
}
std::string PathOf(const GameObject* go) {
  std::string path = go->name;
  // Climbs from the object to its root and puts each parent's name in front: Child, then
  // Root/Child.
  for (Transform* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name + "/" + path;
  return path;
}

Value ReadObject(const Object* o) {
  if (!o) return Value();
  if (const auto* go = dynamic_cast<const GameObject*>(o)) return Value(PathOf(go));
  if (const auto* c = dynamic_cast<const Component*>(o)) return Value(PathOf(c->gameObject()) + ":" + c->type().name);
  return Value(o->name);
}

// Splits the text at its last colon, finds the object by path, then picks a component if a type is
// wanted. "Root/Child:Type" gives the path "Root/Child" and the type name "Type".
Object* FindReferenced(std::string_view text, const TypeDesc* type) {
  const Engine* engine = Engine::current();
  if (!engine) return nullptr;
  std::string_view path = text, typeName;
  if (const size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    // A type name makes no sense when a GameObject is wanted, so such text matches nothing.
    if (!type) return nullptr;
    path = text.substr(0, colon);
    typeName = text.substr(colon + 1);
  }
  const size_t slash = path.find('/');
  // Without a slash, find gives npos and substr returns the whole path, so the path is then just
  // the root's name.
  const std::string_view root = path.substr(0, slash);
  for (GameObject* go : engine->objects()) {
    // The list can hold null entries, and it holds child objects too; a path starts only at an
    // object without a parent.
    if (!go || go->transform()->parent() || go->name != root) continue;
    GameObject* found = go;
    if (slash != std::string_view::npos) {
      Transform* t = go->transform()->Find(path.substr(slash + 1));
      // Several roots may share a name, so a root without the wanted child, or below without the
      // wanted component, passes the search on to the next.
      if (!t) continue;
      found = t->gameObject();
    }
    if (!type) return found;
    for (Component* c : found->components())
      if (c->type().IsA(*type) && (typeName.empty() || c->type().name == typeName)) return c;
  }
  return nullptr;
}

bool Write(bool& v, const Value& x) {
  // Tied to the order of the alternatives in Value's variant: reordering them changes what is
  // accepted here.
  if (!x.isNumber() && x.data.index() != 1) return false;
  v = x.number() != 0;
  return true;
}
bool Write(int& v, const Value& x) {
  if (!x.isNumber()) return false;
  double d = x.number();
  // Converting a double that is NaN or out of range to int is undefined, so both are refused
  // before the cast. A fraction is cut toward zero: 2.9 writes 2, where Load would refuse it.
  if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max()) return false;
  v = static_cast<int>(d);
  return true;
}
bool Write(float& v, const Value& x) {
  if (!x.isNumber()) return false;
  v = static_cast<float>(x.number());
  return true;
}
bool Write(double& v, const Value& x) {
  if (!x.isNumber()) return false;
  v = x.number();
  return true;
}
bool Write(std::string& v, const Value& x) {
  if (!x.text()) return false;
  v = *x.text();
  return true;
}
bool Write(Vector2& v, const Value& x) { float f[2]; if (!List(f, x)) return false; v = Vector2(f[0], f[1]); return true; }
bool Write(Vector3& v, const Value& x) { float f[3]; if (!List(f, x)) return false; v = Vector3(f[0], f[1], f[2]); return true; }
bool Write(Vector4& v, const Value& x) { float f[4]; if (!List(f, x)) return false; v = Vector4(f[0], f[1], f[2], f[3]); return true; }
bool Write(Quaternion& v, const Value& x) { float f[3]; if (!List(f, x)) return false; v = Quaternion::Euler(f[0], f[1], f[2]); return true; }
bool Write(Color& v, const Value& x) {
  // Three numbers set alpha to 1 rather than keeping the field's present alpha.
  float f[4] = {0, 0, 0, 1};
  if (!List(f, x, 3)) return false;
  v = Color(f[0], f[1], f[2], f[3]);
  return true;
}
bool Write(Rect& v, const Value& x) { float f[4]; if (!List(f, x)) return false; v = Rect(f[0], f[1], f[2], f[3]); return true; }
bool Write(AnimationCurve& v, const Value& x) {
  const auto* l = x.list();
  // Eight numbers make two keys and six are refused. An empty list passes and gives a curve
  // without keys.
  if (!l || l->size() % 4 != 0) return false;
  std::vector<Keyframe> keys;
  for (size_t i = 0; i < l->size(); i += 4) {
    // Tested while still doubles, since the casts below need values that a float can hold.
    for (size_t e = i; e < i + 4; ++e)
      if (!std::isfinite((*l)[e]) || std::fabs((*l)[e]) > std::numeric_limits<float>::max()) return false;
    keys.emplace_back(static_cast<float>((*l)[i]), static_cast<float>((*l)[i + 1]), static_cast<float>((*l)[i + 2]),
                      static_cast<float>((*l)[i + 3]));
    // Only the key just added needs checking; those before it passed in earlier rounds.
    if (!OutOfOrder(keys, keys.size() - 1).empty()) return false;
  }
  v = AnimationCurve(std::move(keys));
  return true;
}

}  // namespace engine::codec

namespace engine {
// Takes a plain Object pointer so that the shared_ptr codec in the header can use it for each
// asset type.
Value ReadAssetName(const Object* a) { return a ? Value(a->name) : Value(); }
}  // namespace engine
