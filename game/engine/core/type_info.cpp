/*
 * Links type descriptors into base chains, searches those chains for members by name, and keeps
 * the table that maps type names to descriptors. SetBase must run on a base before its derived
 * types, which copy its ancestor list.
 */
#include "engine/core/type_info.h"

#include <map>

#include "engine/core/component.h"

namespace engine {

std::string detail::KindPrefixed(std::string_view prefix, std::string_view name) {
  std::string out(prefix);
  out += name;
  return out;
}

void TypeDesc::SetBase(const TypeDesc* b) {
  base = b;
  depth = b ? b->depth + 1 : 0;
  if (depth >= kMaxDepth) throw std::logic_error("type hierarchy too deep: " + name);
  // A base at depth 2 has ancestors 0 and 1 filled; a type derived from it copies those and puts
  // the base in slot 2.
  for (int i = 0; i < depth - 1; ++i) ancestors[i] = b->ancestors[i];
  if (b) ancestors[depth - 1] = b;
}

// Searches the most derived type first, so its entry hides a base's of the same name.
template <class D>
static const D* FindIn(const TypeDesc* t, std::vector<D> TypeDesc::*list, std::string_view name) {
  for (; t; t = t->base)
    for (const D& d : t->*list)
      if (d.name == name) return &d;
  return nullptr;
}

const FieldDesc* TypeDesc::FindField(std::string_view f) const { return FindIn(this, &TypeDesc::fields, f); }
const GlobalDesc* TypeDesc::FindGlobal(std::string_view g) const { return FindIn(this, &TypeDesc::globals, g); }
const MethodDesc* TypeDesc::FindMethod(std::string_view m) const { return FindIn(this, &TypeDesc::methods, m); }

void TypeDesc::StampFields(Component* c) const {
  for (const TypeDesc* t = this; t; t = t->base)
    for (const FieldDesc& f : t->fields)
      if (f.stamp) f.stamp(c);
}

namespace {
struct Registry {
  std::map<std::string, const TypeDesc*, std::less<>> byName;
  std::vector<const TypeDesc*> all;
};
// Built on first use, so types can register before main.
Registry& registry() {
  static Registry r;
  return r;
}
}  // namespace

void Types::Register(const TypeDesc& type) {
  auto& r = registry();
  // The first type to claim a name keeps it; repeats are ignored.
  if (r.byName.emplace(type.name, &type).second) r.all.push_back(&type);
}

const TypeDesc* Types::Find(std::string_view name) {
  auto& r = registry();
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}

const std::vector<const TypeDesc*>& Types::All() { return registry().all; }

}  // namespace engine
