#pragma once
// ActivationTrigger: a trigger volume that, after a number of entries, acts on a target object:
// sends it a message, replaces it, activates, enables, animates or deactivates it.
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/script_component.h"

namespace engine {
// A reference to any engine object: an object ({"ref": path}) or one of its components
// ({"ref": path, "component": type}).
template <>
struct FieldCodec<Ref<Object>> {
  static constexpr bool kIsRef = true;
  static void Load(Ref<Object>& v, const nlohmann::json& j, LoadContext& ctx) {
    const TypeDesc* type = j.is_object() && j.contains("component") ? &Component::StaticType() : nullptr;
    ctx.DeferRef(j, type, [&v](Object* o) { v = o; });
  }
  static Value Read(const Ref<Object>& v) { return codec::ReadObject(v.get()); }
  static bool Write(Ref<Object>& v, const Value& x) {
    if (!x.isNull()) return false;
    v = nullptr;
    return true;
  }
};
}  // namespace engine

namespace game {

enum class TriggerAction : int { Broadcast = 0, Replace = 1, Activate = 2, Enable = 3, Animate = 4, Deactivate = 5 };

class ActivationTrigger : public engine::ScriptComponent {
  ENGINE_TYPE(ActivationTrigger, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<ActivationTrigger>& t);

  // ---- settings ----
  engine::Ref<engine::Object> target;      // object or behaviour acted on; none: this object
  engine::Ref<engine::GameObject> source;  // what Replace puts in the target's place
  TriggerAction action = TriggerAction::Activate;
  int remaining = 1;    // entries left before it acts
  bool repeat = false;  // act on every entry once remaining has run out

  void OnTriggerEnter(engine::Collider* other) override;
  void Fire();
};

}  // namespace game
