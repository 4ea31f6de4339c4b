#pragma once
// What the inspector shows and edits, apart from drawing it: the scene tree, a component's
// fields read and written through the type table, class-wide values and saved entries. A field
// is written by the same reader a scene file goes through, so every kind the table knows can be
// edited: numbers, vectors and colours (lists of numbers), booleans, enumerations (by number),
// text, references by object path ("Root/Child") and assets by name.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/value.h"

namespace engine {

class Component;
class Engine;
class GameObject;
struct FieldDesc;
struct GlobalDesc;

class InspectorModel {
 public:
  // The scene's root objects, in creation order.
  static std::vector<GameObject*> Roots(const Engine& engine);
  // "Root/Child" of an object, and the object a path names (null when none).
  static std::string PathOf(const GameObject* go);
  static GameObject* FindByPath(const Engine& engine, std::string_view path);

  // Every field a component's type registers, its bases' first.
  static std::vector<const FieldDesc*> Fields(const Component& c);
  static Value Read(const Component& c, const FieldDesc& field);
  // Writes `value` (as a scene file would hold it) into the field; false with the reason in
  // `why`, the field unchanged, when the value is of the wrong kind or names nothing.
  static bool Write(Component& c, const FieldDesc& field, const nlohmann::json& value, std::string* why);

  // Class-wide values, and saved entries as a Prefs write with the game's durability.
  static bool WriteGlobal(const GlobalDesc& global, const Value& value, std::string* why);
  static bool WritePref(Engine& engine, const std::string& key, int value, std::string* why);
};

}  // namespace engine
