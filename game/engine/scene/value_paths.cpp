/*
 * Resolves textual value paths against the running engine by splitting a path at its separators
 * and looking its parts up in the scene, the type registry or Prefs. Reading, writing and
 * explaining test the kinds in one order: the Prefs. prefix, then a colon for an object's field,
 * else Class.field. Read and WhyNothing match parts as wildcards, and WhyNothing runs Read first,
 * searching for the failing part only when that came back empty. No results are kept between
 * calls.
 */
#include "engine/scene/value_paths.h"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/storage/prefs.h"

namespace engine {

namespace {
constexpr std::string_view kPrefs = "Prefs.";

struct InstancePath {
  std::string_view object, type, field;
};

// Splits at the last colon and then at the first dot after it, so an object path may hold colons
// and dots: 'A.b:C:Run.x.y' gives 'A.b:C', 'Run' and 'x.y'. The parts are views into path, which
// has to outlive them. An empty part fails the split and leaves out untouched.
bool SplitInstance(std::string_view path, InstancePath& out) {
  size_t colon = path.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view rest = path.substr(colon + 1);
  size_t dot = rest.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) return false;
  out = {path.substr(0, colon), rest.substr(0, dot), rest.substr(dot + 1)};
  return true;
}

// Splits at the first dot, so further dots belong to the field; 'Run.' and '.speed' are refused.
bool SplitClass(std::string_view path, std::string_view& type, std::string_view& field) {
  size_t dot = path.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == path.size()) return false;
  type = path.substr(0, dot);
  field = path.substr(dot + 1);
  return true;
}

// Walks from the type itself up through its bases, so a name declared in both reaches f from the
// derived type first.
template <class F>
void ForEachField(const TypeDesc& type, F&& f) {
  for (const TypeDesc* t = &type; t; t = t->base)
    for (const FieldDesc& d : t->fields) f(d);
}
// Levenshtein distance in bytes, ignoring case, kept in a single row: 'sped' to 'speed' is 1.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's entry at j - 1, which row[j - 1] has already overwritten; up saves
    // row[j] for the next column.
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// "; near: a, b" with the names a typo of `wanted` is likely to be, nearest first.
std::string Near(std::string_view wanted, std::vector<std::string> names) {
  // Allows two edits up to eight bytes and a third of the length beyond: a 12-byte name allows
  // four.
  const size_t most = std::max<size_t>(2, wanted.size() / 3);
  std::vector<std::pair<size_t, std::string>> near;
  // Sorting lets unique drop repeats, and the stable sort below then keeps names at equal distance
  // in byte order.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (std::string& n : names)
    if (size_t d = EditDistance(wanted, n); d <= most) near.emplace_back(d, std::move(n));
  std::stable_sort(near.begin(), near.end(), [](auto& a, auto& b) { return a.first < b.first; });
  std::string out;
  for (size_t i = 0; i < near.size() && i < 4; ++i) out += (i ? ", " : "; near: ") + near[i].second;
  return out;
}
}  // namespace

// Each star first matches nothing; on a mismatch the latest star takes in one more character and
// matching resumes after it. With 'a*c' and 'abcc' the star grows over 'b' and then the first 'c',
// so the last 'c' ends both strings. Case counts, and a star also crosses '/'.
bool ValuePaths::GlobMatch(std::string_view p, std::string_view s) {
  // Iterative wildcard match with one backtrack point: linear for the patterns we see.
  size_t pi = 0, si = 0, star = std::string_view::npos, mark = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '*') { star = pi++; mark = si; }
    else if (pi < p.size() && p[pi] == s[si]) { ++pi; ++si; }
    else if (star != std::string_view::npos) { pi = star + 1; si = ++mark; }
    else return false;
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::string ValuePaths::ObjectPath(const GameObject* go) { return codec::PathOf(go); }

// Checks shape alone; a valid pattern may still match nothing. The prefix is tested before the
// colon, so a saved key may contain one.
bool ValuePaths::IsValidPattern(const std::string& pattern) {
  std::string_view p = pattern;
  if (p.starts_with(kPrefs)) return p.size() > kPrefs.size();
  InstancePath ip;
  if (p.find(':') != std::string_view::npos) return SplitInstance(p, ip);
  std::string_view type, field;
  return SplitClass(p, type, field);
}

std::vector<std::pair<std::string, Value>> ValuePaths::Read(const Engine& engine, const std::string& pattern) {
  std::vector<std::pair<std::string, Value>> out;
  std::string_view p = pattern;
  if (p.starts_with(kPrefs)) {
    std::string_view keyPattern = p.substr(kPrefs.size());
    for (const std::string& key : Prefs::Keys())
      if (GlobMatch(keyPattern, key)) out.emplace_back("Prefs." + key, Value(Prefs::GetInt(key)));
    // An exact key gets a row even when absent, but a wildcard that matches no key yields an empty
    // result.
    if (out.empty() && keyPattern.find('*') == std::string_view::npos)
      out.emplace_back(pattern, Value(0));  // an absent entry reads as 0
    // Needs no sort: Prefs::Keys is sorted and the shared prefix keeps that order.
    return out;
  }
  InstancePath ip;
  if (p.find(':') != std::string_view::npos) {
    if (!SplitInstance(p, ip)) return out;
    for (const GameObject* go : engine.objects()) {
      if (!go) continue;
      std::string objPath = ObjectPath(go);
      if (!GlobMatch(ip.object, objPath)) continue;
      for (const Component* c : go->components()) {
        const TypeDesc& type = c->type();
        // Compares the component's own type name, so a pattern naming just its base class does not
        // match; inherited fields appear under the derived name.
        if (!GlobMatch(ip.type, type.name)) continue;
        ForEachField(type, [&](const FieldDesc& f) {
          if (!GlobMatch(ip.field, f.name)) return;
          // Two components of one type on an object, or a field name repeated in a base, also give
          // equal paths; the earlier one is kept.
          std::string full = objPath + ":" + type.name + "." + f.name;
          // The first object of a path wins, as GameObject::Find would pick it.
          if (std::none_of(out.begin(), out.end(), [&](auto& kv) { return kv.first == full; }))
            out.emplace_back(std::move(full), f.read(c));
        });
      }
    }
  } else {
    std::string_view typePattern, fieldPattern;
    if (!SplitClass(p, typePattern, fieldPattern)) return out;
    for (const TypeDesc* t : Types::All()) {
      if (!GlobMatch(typePattern, t->name)) continue;
      for (const GlobalDesc& g : t->globals)
        if (GlobMatch(fieldPattern, g.name)) out.emplace_back(t->name + "." + g.name, g.read());
    }
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first < b.first; });
  return out;
}

std::string ValuePaths::WhyNothing(const Engine& engine, const std::string& pattern) {
  std::string_view p = pattern;
  if (p.starts_with(kPrefs) || !Read(engine, pattern).empty()) return "";
  auto quoted = [](std::string_view s) { return "'" + std::string(s) + "'"; };
  InstancePath ip;
  if (p.find(':') != std::string_view::npos) {
    if (!SplitInstance(p, ip)) return "not a watch path";
    // The type and its field first: they do not depend on the scene.
    std::vector<const TypeDesc*> types;
    std::vector<std::string> typeNames;
    for (const TypeDesc* t : Types::All()) {
      if (GlobMatch(ip.type, t->name)) types.push_back(t);
      typeNames.push_back(t->name);
    }
    if (types.empty()) return "no component type " + quoted(ip.type) + Near(ip.type, typeNames);
    std::vector<std::string> fieldNames;
    bool fieldFound = false;
    for (const TypeDesc* t : types)
      ForEachField(*t, [&](const FieldDesc& f) {
        fieldFound = fieldFound || GlobMatch(ip.field, f.name);
        fieldNames.push_back(f.name);
      });
    if (!fieldFound) return quoted(ip.type) + " has no field " + quoted(ip.field) + Near(ip.field, fieldNames);
    std::vector<std::string> objectNames;
    bool objectFound = false;
    for (const GameObject* go : engine.objects()) {
      if (!go) continue;
      std::string path = ObjectPath(go);
      objectFound = objectFound || GlobMatch(ip.object, path);
      objectNames.push_back(std::move(path));
    }
    if (!objectFound) return "no object " + quoted(ip.object) + Near(ip.object, objectNames);
    // Each part matches something by itself, but no object combines them, such as an existing
    // object without that component.
    return "no object " + quoted(ip.object) + " has a " + quoted(ip.type) + " with a field " + quoted(ip.field);
  }
  std::string_view typePattern, fieldPattern;
  if (!SplitClass(p, typePattern, fieldPattern)) return "not a watch path";
  std::vector<std::string> typeNames, names;
  bool typeFound = false, instanceField = false;
  for (const TypeDesc* t : Types::All()) {
    typeNames.push_back(t->name);
    if (!GlobMatch(typePattern, t->name)) continue;
    typeFound = true;
    for (const GlobalDesc& g : t->globals) names.push_back(g.name);
    ForEachField(*t, [&](const FieldDesc& f) {
      names.push_back(f.name);
      // Accepts up to two edits so that a mistyped instance field still brings the hint about
      // watching it on an object.
      instanceField = instanceField || GlobMatch(fieldPattern, f.name) || EditDistance(fieldPattern, f.name) <= 2;
    });
  }
  if (!typeFound) return "no class " + quoted(typePattern) + Near(typePattern, typeNames);
  std::string why = quoted(typePattern) + " has no class-wide value " + quoted(fieldPattern) + Near(fieldPattern, names);
  // Class.field names class-wide values; an instance field is watched on its object.
  if (instanceField) why += " (a field of each instance is watched as 'Object/Path:" + std::string(typePattern) + ".field')";
  return why;
}

// Object and component names are compared exactly here, so a '*' in them is no wildcard. The first
// failing step returns false and, when why is not null, stores its reason there.
bool ValuePaths::Write(Engine& engine, const std::string& path, const Value& value, std::string* why) {
  auto fail = [why](std::string w) {
    if (why) *why = std::move(w);
    return false;
  };
  std::string_view p = path;
  if (p.starts_with(kPrefs)) {
    if (!value.isNumber()) return fail("saved entries hold whole numbers");
    double d = value.number();
    if (d != static_cast<double>(static_cast<int>(d))) return fail("saved entries hold whole numbers");
    // SetInt throws for a key that is not UTF-8 or a file that cannot be written; both become a
    // false return with the message.
    try {
      Prefs::SetInt(p.substr(kPrefs.size()), static_cast<int>(d));
    } catch (const std::exception& e) {
      return fail(e.what());
    }
    return true;
  }
  InstancePath ip;
  if (p.find(':') != std::string_view::npos) {
    if (!SplitInstance(p, ip)) return fail("expected Object/Path:Component.field");
    for (GameObject* go : engine.objects()) {
      // The first object with this path settles the result: if it lacks the component, a later
      // object sharing the path is not tried.
      if (!go || ObjectPath(go) != ip.object) continue;
      for (Component* c : go->components()) {
        if (c->type().name != ip.type) continue;
        const FieldDesc* f = c->type().FindField(ip.field);
        if (!f) return fail(c->type().name + " has no field '" + std::string(ip.field) + "'");
        if (!f->write(c, value)) return fail("the value does not fit the field's type");
        return true;
      }
      return fail("'" + std::string(ip.object) + "' has no " + std::string(ip.type));
    }
    return fail("no object '" + std::string(ip.object) + "'");
  }
  std::string_view typeName, field;
  if (!SplitClass(p, typeName, field)) return fail("expected Class.field, Object:Component.field or Prefs.key");
  const TypeDesc* t = Types::Find(typeName);
  if (!t) return fail("no class named '" + std::string(typeName) + "'");
  const GlobalDesc* g = t->FindGlobal(field);
  if (!g) return fail(std::string(typeName) + " has no class-wide value '" + std::string(field) + "'");
  if (!g->write(value)) return fail("the value does not fit the class-wide value's type");
  return true;
}

}  // namespace engine
