/*
 * Finds scene objects by path, lists and reads component fields, and writes single values back
 * with a reason when one is refused. A field write hands its JSON to the field's own loader
 * together with an EditContext, which resolves object references and assets on the spot. A refusal
 * leaves the loader as a Refused exception, and InspectorModel::Write turns it into false and a
 * message.
 */
#include "engine/tools/inspector_model.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/io/assets.h"
#include "engine/scene/value_paths.h"

namespace engine {

namespace {

// Thrown by EditContext::Fail and caught in InspectorModel::Write. Having its own type keeps any
// other exception from being reported as a refused value.
struct Refused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The scene reader's context for one edit: references are found at once by path, assets by name
// (or "kind/name"), and a failure carries the reader's own words.
class EditContext final : public LoadContext {
 public:
  explicit EditContext(const Engine& engine) : engine_(engine) {}
  [[noreturn]] void Fail(const std::string& what) override { throw Refused(what); }
  // Path tracking can stay empty because Write puts the type and field name in front of the
  // message itself.
  void PushPath(const std::string&) override {}
  void PopPath() override {}
  void DeferRef(const nlohmann::json& j, const TypeDesc* type, std::function<void(Object*)> assign) override {
    if (j.is_null()) return assign(nullptr);
    const nlohmann::json* path = j.is_string() ? &j : (j.is_object() && j.contains("ref") ? &j["ref"] : nullptr);
    if (!path || !path->is_string()) Fail("expected an object path (\"Root/Child\", \"Root/Child:Type\") or null");
    // The form the inspector shows a reference in is the form it takes back.
    const std::string text = path->get<std::string>();
    if (Object* o = codec::FindReferenced(text, type)) return assign(o);
    // The lookup has already failed, and this only picks the message. "Root/Child:Type" is cut to
    // "Root/Child"; with no colon, rfind gives npos and substr keeps the whole text.
    const std::string objectPath = text.substr(0, text.rfind(':'));
    if (!InspectorModel::FindByPath(engine_, objectPath)) Fail("no object at '" + objectPath + "'");
    Fail("'" + text + "' is not " + (type ? "a " + type->name : std::string("an object path")));
  }
  std::shared_ptr<Asset> LoadAsset(const nlohmann::json& j, const char* kind) override {
    if (j.is_null()) return nullptr;
    const nlohmann::json* name = j.is_string() ? &j : (j.is_object() && j.contains("asset") ? &j["asset"] : nullptr);
    if (!name || !name->is_string()) Fail(std::string("expected the name of a ") + kind + " asset");
    std::string path = name->get<std::string>();
    // A short name gets the kind put in front: for kind "k", "a" becomes "k/a", while "k/a" stays
    // as it is.
    if (!path.starts_with(std::string(kind) + "/")) path = std::string(kind) + "/" + path;
    try {
      // An AssetError is turned into a Refused here, since Write does not catch asset errors.
      return Assets::Get(path);
    } catch (const AssetError& e) {
      Fail(e.what());
    }
  }

 private:
  const Engine& engine_;
};

}  // namespace

std::vector<GameObject*> InspectorModel::Roots(const Engine& engine) {
  std::vector<GameObject*> out;
  // The object list may hold null entries, so each pointer is tested before its transform is used.
  for (GameObject* go : engine.objects())
    if (go && !go->transform()->parent()) out.push_back(go);
  return out;
}

std::string InspectorModel::PathOf(const GameObject* go) { return ValuePaths::ObjectPath(go); }

GameObject* InspectorModel::FindByPath(const Engine& engine, std::string_view path) {
  const size_t slash = path.find('/');
  // Without a slash, npos makes substr take the whole path as the root's name.
  const std::string_view root = path.substr(0, slash);
  for (GameObject* go : Roots(engine)) {
    if (go->name != root) continue;
    if (slash == std::string_view::npos) return go;
    // Roots may share a name, so a miss below this one goes on to the next root instead of ending
    // the search.
    if (Transform* t = go->transform()->Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

std::vector<const FieldDesc*> InspectorModel::Fields(const Component& c) {
  std::vector<const TypeDesc*> chain;
  // The walk goes from the type up to its bases; inserting at the front turns that round, so base
  // fields come out first.
  for (const TypeDesc* t = &c.type(); t; t = t->base) chain.insert(chain.begin(), t);
  std::vector<const FieldDesc*> out;
  for (const TypeDesc* t : chain)
    for (const FieldDesc& f : t->fields) out.push_back(&f);
  return out;
}

Value InspectorModel::Read(const Component& c, const FieldDesc& field) { return field.read(&c); }

bool InspectorModel::Write(Component& c, const FieldDesc& field, const nlohmann::json& value, std::string* why) {
  const Engine* engine = Engine::current();
  if (!engine) {
    if (why) *why = "no engine is running";
    return false;
  }
  EditContext ctx(*engine);
  try {
    field.load(&c, value, ctx);
  } catch (const Refused& e) {
    // `why` may be null when the caller wants no reason. The text reads like "Type.field: no
    // object at 'Root/Child'".
    if (why) *why = c.type().name + "." + field.name + ": " + e.what();
    return false;
  }
  return true;
}

bool InspectorModel::WriteGlobal(const GlobalDesc& global, const Value& value, std::string* why) {
  if (global.write(value)) return true;
  if (why) *why = global.name + ": the value does not fit its type";
  return false;
}

// The key becomes the value path "Prefs.<key>", and ValuePaths does the write and fills in the
// reason.
bool InspectorModel::WritePref(Engine& engine, const std::string& key, int value, std::string* why) {
  return ValuePaths::Write(engine, "Prefs." + key, Value(value), why);
}

}  // namespace engine
