/*
 * Turns the text of a scene file into live objects in passes, so that a broken file is refused
 * before the engine is touched. Parse checks the shape of the JSON, Check loads its values and
 * assets into scratch storage and tests its references, and Build creates the objects. The later
 * passes index the JSON without testing it again, so they rely on Parse having accepted it. A
 * Context goes through each of these passes, holding the path of the value in hand for error
 * messages and the references to be settled once the walk is over. SceneFiles at the end offers
 * the passes to the engine as a SceneReader.
 */
#include "engine/scene/scene_loader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/registration.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_reader.h"
#include "engine/core/transform.h"
#include "engine/io/assets.h"
#include "engine/io/json_file.h"
#include "engine/scene/builtin_assets.h"
#include "engine/scene/model.h"

namespace engine {

using nlohmann::json;

// The parsed scene and the path it is named by in errors. It is held through a pointer, so
// references into root stay good when the SceneFile is moved.
struct SceneFile::Doc {
  std::string path;
  json root;
};

// The constructor, move and destructor are defined here, below Doc, because unique_ptr needs the
// complete type to destroy it.
SceneFile::SceneFile(std::unique_ptr<Doc> doc) : doc_(std::move(doc)) {}
SceneFile::SceneFile(SceneFile&&) noexcept = default;
SceneFile::~SceneFile() = default;

namespace {

// Tracks where in the file we are, so that every complaint can say so.
class Context final : public LoadContext {
 public:
  explicit Context(const std::string& file) : file_(file) {}

  // Never returns: callers go on to use the value they have just tested, and may leave a segment
  // pushed since the throw ends the walk. A message reads like "a.scene:
  // /objects/0/components/1/type: ...".
  [[noreturn]] void Fail(const std::string& what) override { throw SceneError(file_ + ": " + Where() + ": " + what); }
  void Warn(const std::string& what) const { Log::Warning(file_ + ": " + Where() + ": " + what); }
  void PushPath(const std::string& segment) override { path_.push_back(segment); }
  void PopPath() override { path_.pop_back(); }

  // Checks the form of a reference at once but leaves its target for later, since it may name an
  // object further down the file. A null value returns without calling assign, so the field stays
  // as it was.
  void DeferRef(const json& j, const TypeDesc* type, std::function<void(Object*)> assign) override {
    if (j.is_null()) return;
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
      Fail("expected a reference {\"ref\": \"Path/To/Object\"} or null");
    for (auto& [key, v] : j.items())
      if (key != "ref" && key != "component") Fail("unknown key '" + key + "' in a reference");
    // The current path is copied along, because by the time the reference is settled the walk has
    // left this place.
    Pending p{path_, j["ref"].get<std::string>(), "", type, std::move(assign)};
    if (j.contains("component")) {
      if (!j["component"].is_string()) Fail("\"component\" must be a type name");
      p.component = j["component"].get<std::string>();
      const TypeDesc* named = Types::Find(p.component);
      if (!named) Fail("unknown component type '" + p.component + "'");
      // "component" may narrow the field's type but not leave it: the named type has to be the
      // field's type or derive from it. A null type means the field holds a GameObject, where
      // naming a component makes no sense.
      if (type && !named->IsA(*type)) Fail(p.component + " is not a " + type->name);
      if (!type) Fail("this field holds an object, not a component");
    }
    pending_.push_back(std::move(p));
  }

  std::shared_ptr<Asset> LoadAsset(const json& j, const char* kind) override {
    if (j.is_null()) return nullptr;
    if (!j.is_object() || j.size() != 1 || !j.contains("asset") || !j["asset"].is_string())
      Fail(std::string("expected an asset {\"asset\": \"") + kind + "/name\"} or null");
    std::string path = j["asset"].get<std::string>();
    // A starts-with test: rfind from position 0 can only match at the front, so for kind "mesh"
    // the path "mesh/cube" passes and "material/mesh/x" does not.
    if (path.rfind(std::string(kind) + "/", 0) != 0)
      Fail("expected an asset of kind '" + std::string(kind) + "', found '" + path + "'");
    try {
      return Assets::Get(path);
    } catch (const AssetError& e) {
      // Rethrown as a SceneError, so that the message also tells which value of the scene asked
      // for the asset.
      Fail(e.what());
    }
  }

  // Needs all of the scene's objects to exist. Objects before firstObject were in the engine
  // earlier and are not searched, so a name they share with this scene cannot catch a reference.
  void ResolveRefs(Engine& engine, size_t firstObject) {
    for (auto& p : pending_) {
      // Puts the path back to where the reference was written, so a failure names that place. What
      // path_ held before is lost, so this runs after the walk.
      path_ = p.where;
      GameObject* target = FindByPath(engine, firstObject, p.ref);
      if (!target) Fail("dangling reference: no object '" + p.ref + "' in this scene");
      if (!p.type) {
        p.assign(target);
        continue;
      }
      const TypeDesc* want = p.component.empty() ? p.type : Types::Find(p.component);
      Component* c = target->GetComponent(*want);
      if (!c) Fail("dangling reference: '" + p.ref + "' has no " + want->name);
      p.assign(c);
    }
  }

  // The same resolution against the file itself, before anything is built: the first root of the
  // name, then children by name, and for a component field a component of the wanted type.
  void CheckRefs(const json& roots) {
    // The assign callbacks are not called here; only the existence of each target is tested, and
    // the list is then emptied.
    for (auto& p : pending_) {
      path_ = p.where;
      const json* target = FindInFile(roots, p.ref);
      if (!target) Fail("dangling reference: no object '" + p.ref + "' in this scene");
      if (!p.type) continue;
      const TypeDesc* want = p.component.empty() ? p.type : Types::Find(p.component);
      // The Transform is never listed under "components", yet every object has one, so a field
      // wanting a Transform or one of its base types is met by any object.
      bool found = Transform::StaticType().IsA(*want);
      if (target->contains("components"))
        for (const json& c : (*target)["components"]) found = found || Types::Find(c["type"].get<std::string>())->IsA(*want);
      if (!found) Fail("dangling reference: '" + p.ref + "' has no " + want->name);
    }
    pending_.clear();
  }

 private:
  struct Pending {
    std::vector<std::string> where;
    std::string ref;
    std::string component;
    const TypeDesc* type;
    std::function<void(Object*)> assign;
  };

  // Joins the segments with slashes: "objects", "0", "name" gives "/objects/0/name". With nothing
  // pushed it is "/", the whole file.
  std::string Where() const {
    std::string where;
    for (auto& seg : path_) where += "/" + seg;
    return where.empty() ? "/" : where;
  }

  // For "Truck/Wheel/Hub" the root name is "Truck" and rest goes from "Wheel/Hub" to "Hub" to
  // empty, one child level a turn. Among siblings of one name only the first is followed; if that
  // leads nowhere, at becomes null and the next root of the same name is tried. Null when none
  // fits.
  static const json* FindInFile(const json& roots, const std::string& path) {
    size_t slash = path.find('/');
    const std::string rootName = path.substr(0, slash);
    for (const json& root : roots) {
      if (root["name"].get<std::string>() != rootName) continue;
      const json* at = &root;
      std::string_view rest = slash == std::string::npos ? std::string_view{} : std::string_view(path).substr(slash + 1);
      while (at && !rest.empty()) {
        size_t cut = rest.find('/');
        std::string_view part = rest.substr(0, cut);
        const json* next = nullptr;
        if (at->contains("children"))
          for (const json& child : (*at)["children"])
            if (child["name"].get<std::string>() == part) { next = &child; break; }
        at = next;
        rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
      }
      if (at) return at;
    }
    return nullptr;
  }

  static GameObject* FindByPath(Engine& engine, size_t first, const std::string& path) {
    size_t slash = path.find('/');
    std::string rootName = path.substr(0, slash);
    const auto& objects = engine.objects();
    for (size_t i = first; i < objects.size(); ++i) {
      GameObject* go = objects[i];
      // Slots may be null, and only objects without a parent count as roots, so a child that bears
      // the root's name is passed over.
      if (!go || go->transform()->parent() || go->name != rootName) continue;
      if (slash == std::string::npos) return go;
      if (Transform* t = go->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
  }

  std::string file_;
  std::vector<std::string> path_;
  std::vector<Pending> pending_;
};

const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation",
                                   "scale", "components", "children", "model"};

// Tests the shape of an object and its children without loading a value or an asset. The later
// passes use operator[] on const JSON, which must not be given a missing key, and use type and
// field lookups without a null test; both rest on what is refused here.
void CheckObject(const json& o, Context& ctx) {
  if (!o.is_object()) ctx.Fail("expected an object");
  for (auto& [key, v] : o.items()) {
    bool known = false;
    for (const char* k : kObjectKeys) known = known || key == k;
    if (!known) ctx.Fail("unknown key '" + key + "'");
  }
  if (!o.contains("name") || !o["name"].is_string()) ctx.Fail("every object needs a \"name\" string");
  if (o.contains("tag") && !o["tag"].is_string()) ctx.Fail("\"tag\" must be a string");
  // Read as 64 bits before the range test, since BuildObject narrows it to int: 4294967296 would
  // otherwise turn into 0 and pass. 18446744073709551615 reads as -1 and is refused too.
  if (o.contains("layer") && (!o["layer"].is_number_integer() || o["layer"].get<int64_t>() < 0 || o["layer"].get<int64_t>() > 31))
    ctx.Fail("\"layer\" must be a whole number from 0 to 31");
  if (o.contains("active") && !o["active"].is_boolean()) ctx.Fail("\"active\" must be true or false");
  if (o.contains("model")) {
    const json& m = o["model"];
    // Comparing the size refuses unknown keys: with "colliders" there must be exactly two entries,
    // without it exactly one.
    bool ok = m.is_string() || (m.is_object() && m.contains("name") && m["name"].is_string() &&
                                (!m.contains("colliders") || m["colliders"].is_boolean()) &&
                                m.size() == (m.contains("colliders") ? 2u : 1u));
    if (!ok) { ctx.PushPath("model"); ctx.Fail("\"model\" must be a name, or {\"name\": ..., \"colliders\": true}"); }
  }
  if (o.contains("components")) {
    ctx.PushPath("components");
    const json& list = o["components"];
    if (!list.is_array()) ctx.Fail("expected an array of components");
    for (size_t i = 0; i < list.size(); ++i) {
      ctx.PushPath(std::to_string(i));
      const json& c = list[i];
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        ctx.Fail("a component needs a \"type\" string");
      std::string typeName = c["type"].get<std::string>();
      const TypeDesc* type = Types::Find(typeName);
      if (!type) ctx.Fail("unknown component type '" + typeName + "'");
      // A type without a factory is known to the registry but cannot be made from a scene.
      if (!type->factory) ctx.Fail("component type '" + typeName + "' cannot be created");
      if (type->IsA(Transform::StaticType())) ctx.Fail("the Transform comes with every object; use position, rotation and scale");
      for (auto& [key, v] : c.items()) {
        if (key == "type") continue;
        if (key == "enabled") {
          if (!v.is_boolean()) { ctx.PushPath(key); ctx.Fail("\"enabled\" must be true or false"); }
          continue;
        }
        if (!type->FindField(key)) { ctx.PushPath(key); ctx.Fail("unknown field '" + key + "' of " + typeName); }
      }
      ctx.PopPath();
    }
    ctx.PopPath();
  }
  if (o.contains("children")) {
    ctx.PushPath("children");
    const json& kids = o["children"];
    if (!kids.is_array()) ctx.Fail("expected an array of objects");
    for (size_t i = 0; i < kids.size(); ++i) {
      ctx.PushPath(std::to_string(i));
      CheckObject(kids[i], ctx);
      ctx.PopPath();
    }
    ctx.PopPath();
  }
}

// Every value, asset and reference of an object and its children, loaded into scratch values.
std::shared_ptr<Model> ModelOf(const json& o, Context& ctx) {
  // Takes both forms of "model", the plain name and the object with "name". An asset error comes
  // out as a SceneError at this object's "model".
  const json& m = o["model"];
  ctx.PushPath("model");
  std::shared_ptr<Model> model;
  try {
    model = Assets::Get<Model>(m.is_string() ? m.get<std::string>() : m["name"].get<std::string>());
  } catch (const AssetError& e) {
    ctx.Fail(e.what());
  }
  ctx.PopPath();
  return model;
}

// Loads into values that are thrown away, to meet every bad value before an object exists.
// References found on the way gather in ctx, for CheckRefs to test after the whole walk.
void CheckValues(const json& o, Context& ctx) {
  Vector3 v;
  for (const char* key : {"position", "rotation", "scale"})
    if (o.contains(key)) { ctx.PushPath(key); codec::Load(v, o[key], ctx); ctx.PopPath(); }
  if (o.contains("model")) ModelOf(o, ctx);  // read (and kept) now, so a bad file stops the load early
  if (o.contains("components")) {
    ctx.PushPath("components");
    const json& list = o["components"];
    for (size_t i = 0; i < list.size(); ++i) {
      ctx.PushPath(std::to_string(i));
      const TypeDesc* type = Types::Find(list[i]["type"].get<std::string>());
      for (auto& [key, value] : list[i].items()) {
        if (key == "type") continue;
        ctx.PushPath(key);
        if (key == "enabled") {
          // Only a Behaviour has an enabled switch. Here the registered type answers that, as
          // there is no instance to ask yet.
          if (!type->IsA(Behaviour::StaticType())) ctx.Fail(type->name + " cannot be disabled");
        } else {
          type->FindField(key)->check(value, ctx);
        }
        ctx.PopPath();
      }
      ctx.PopPath();
    }
    ctx.PopPath();
  }
  if (o.contains("children")) {
    ctx.PushPath("children");
    for (size_t i = 0; i < o["children"].size(); ++i) {
      ctx.PushPath(std::to_string(i));
      CheckValues(o["children"][i], ctx);
      ctx.PopPath();
    }
    ctx.PopPath();
  }
}

// Creates the object, then its components, its model and its children, each child with this
// object's transform as parent. References are only noted in ctx; their fields are filled by
// ResolveRefs after the last object is built.
void BuildObject(const json& o, Transform* parent, Engine& engine, Context& ctx) {
  GameObject* go = engine.CreateObject(o["name"].get<std::string>());
  if (o.contains("tag")) go->tag = o["tag"].get<std::string>();
  if (o.contains("layer")) go->layer = o["layer"].get<int>();
  Transform* t = go->transform();
  if (parent) t->SetParent(parent, false);
  Vector3 v;
  if (o.contains("position")) { ctx.PushPath("position"); codec::Load(v, o["position"], ctx); t->setLocalPosition(v); ctx.PopPath(); }
  if (o.contains("rotation")) { ctx.PushPath("rotation"); codec::Load(v, o["rotation"], ctx); t->setLocalEulerAngles(v); ctx.PopPath(); }
  if (o.contains("scale")) { ctx.PushPath("scale"); codec::Load(v, o["scale"], ctx); t->setLocalScale(v); ctx.PopPath(); }
  // Set before any component is added, so the components of an inactive object join one that is
  // already inactive.
  if (o.contains("active")) go->SetActive(o["active"].get<bool>());
  if (o.contains("components")) {
    ctx.PushPath("components");
    const json& list = o["components"];
    for (size_t i = 0; i < list.size(); ++i) {
      ctx.PushPath(std::to_string(i));
      const json& c = list[i];
      const TypeDesc* type = Types::Find(c["type"].get<std::string>());
      Component* comp = go->AddComponent(*type);
      // The JSON object iterates its keys in sorted order, not the file's, so "center" is loaded
      // before "enabled" and "radius" after it.
      for (auto& [key, value] : c.items()) {
        if (key == "type") continue;
        ctx.PushPath(key);
        if (key == "enabled") {
          if (auto* b = dynamic_cast<Behaviour*>(comp)) b->setEnabled(value.get<bool>());
          else ctx.Fail(type->name + " cannot be disabled");
        } else {
          const FieldDesc* field = type->FindField(key);
          // Only a warning: the value is still loaded below.
          if (field->role == FieldRole::State)
            ctx.Warn("'" + key + "' of " + type->name + " is run-time state, not a setting; the scene sets it all the same");
          field->load(comp, value, ctx);
        }
        ctx.PopPath();
      }
      ctx.PopPath();
    }
    ctx.PopPath();
  }
  if (o.contains("model")) {
    // The model's tree hangs under the object, so the object places and scales all of it.
    const json& m = o["model"];
    // is_object has to be tested first, because value() throws when called on a string. Without
    // "colliders" the default is false.
    ModelOf(o, ctx)->Instantiate(t, m.is_object() && m.value("colliders", false));
  }
  if (o.contains("children")) {
    ctx.PushPath("children");
    const json& kids = o["children"];
    for (size_t i = 0; i < kids.size(); ++i) {
      ctx.PushPath(std::to_string(i));
      BuildObject(kids[i], t, engine, ctx);
      ctx.PopPath();
    }
    ctx.PopPath();
  }
}

}  // namespace

// Checks the form only: no asset is read and no reference looked up, so a parsed scene may still
// fail in Check. Throws SceneError.
SceneFile SceneFile::Parse(const std::string& text, const std::string& path) {
  auto doc = std::make_unique<Doc>();
  doc->path = path;
  try {
    doc->root = ParseJsonText(text, path);
  } catch (const JsonFileError& e) {
    throw SceneError(e.what());
  }
  Context ctx(path);
  const json& root = doc->root;
  if (!root.is_object()) ctx.Fail("a scene is an object with an \"objects\" array");
  for (auto& [key, v] : root.items())
    if (key != "objects") { ctx.PushPath(key); ctx.Fail("unknown key '" + key + "'"); }
  if (!root.contains("objects") || !root["objects"].is_array()) ctx.Fail("a scene needs an \"objects\" array");
  ctx.PushPath("objects");
  for (size_t i = 0; i < root["objects"].size(); ++i) {
    ctx.PushPath(std::to_string(i));
    CheckObject(root["objects"][i], ctx);
    ctx.PopPath();
  }
  return SceneFile(std::move(doc));
}

SceneFile SceneFile::Read(const std::string& path) {
  json parsed;
  std::string text;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneError(path + ": cannot be read");
    std::stringstream buf;
    // An empty file sets the fail bit of buf here, but str() still gives an empty text, which is
    // left to Parse to judge.
    buf << in.rdbuf();
    text = buf.str();
  }
  return Parse(text, path);
}

// Changes nothing in the document and needs no engine. References are tested last, when every one
// of them has been gathered.
void SceneFile::Check() const {
  Context ctx(doc_->path);
  const json& objects = doc_->root["objects"];
  ctx.PushPath("objects");
  for (size_t i = 0; i < objects.size(); ++i) {
    ctx.PushPath(std::to_string(i));
    CheckValues(objects[i], ctx);
    ctx.PopPath();
  }
  ctx.PopPath();
  ctx.CheckRefs(objects);
}

// Lists the assets the scene names that have already been made, each path once; one that Made
// returns null for is left out. Nothing is loaded here, so calling it before Check can give a
// shorter list.
std::vector<std::shared_ptr<Asset>> SceneFile::Assets() const {
  std::vector<std::shared_ptr<Asset>> out;
  std::vector<std::string> seen;
  auto add = [&](const std::string& path) {
    // A path is noted before it is looked up, so one without an asset is not asked for again
    // either.
    if (std::find(seen.begin(), seen.end(), path) != seen.end()) return;
    seen.push_back(path);
    // The name before :: is looked up among types and namespaces only, so this is the Assets class
    // and not the method we are in.
    if (std::shared_ptr<Asset> a = Assets::Made(path)) out.push_back(std::move(a));
  };
  // Iterative: nesting is bounded by the reader, but a walk of its own needs no stack for it.
  std::vector<const json*> todo{&doc_->root};
  while (!todo.empty()) {
    const json& j = *todo.back();
    todo.pop_back();
    if (j.is_object()) {
      // Exactly one key, "asset", with a string is an asset reference, which has nothing below it
      // to walk.
      if (j.size() == 1 && j.contains("asset") && j["asset"].is_string()) {
        add(j["asset"].get<std::string>());
        continue;
      }
      if (const auto m = j.find("model"); m != j.end() && (m->is_string() || (m->is_object() && m->contains("name"))))
        add(std::string(Model::kAssetKind) + "/" + (m->is_string() ? m->get<std::string>() : (*m)["name"].get<std::string>()));
      // Pushed back to front, so that popping from the end visits the values front to back.
      for (auto it = j.rbegin(); it != j.rend(); ++it) todo.push_back(&*it);
    } else if (j.is_array()) {
      for (auto it = j.rbegin(); it != j.rend(); ++it) todo.push_back(&*it);
    }
  }
  return out;
}

void SceneFile::Build(Engine& engine) const {
  Context ctx(doc_->path);
  // Taken before anything is created: with 5 objects in the engine, the scene's own begin at index
  // 5, and ResolveRefs searches from there.
  size_t first = engine.objects().size();
  const json& objects = doc_->root["objects"];
  ctx.PushPath("objects");
  for (size_t i = 0; i < objects.size(); ++i) {
    ctx.PushPath(std::to_string(i));
    BuildObject(objects[i], nullptr, engine, ctx);
    ctx.PopPath();
  }
  ctx.PopPath();
  ctx.ResolveRefs(engine, first);
}

// The engine's scene reader: scene files, checked whole before anything is built.
namespace {

// Owns the checked file between Prepare and Build, so the scene is built from the very document
// that was checked, without reading the disk again.
class PreparedSceneFile final : public PreparedScene {
 public:
  explicit PreparedSceneFile(SceneFile file) : file_(std::move(file)) {}
  std::vector<std::shared_ptr<Asset>> Assets() const override { return file_.Assets(); }
  void Build(Engine& engine) const override { file_.Build(engine); }

 private:
  SceneFile file_;
};

class SceneFiles final : public SceneReader {
 public:
  void Attach(Engine&) const override { RegisterBuiltinAssetKinds(); }
  // Reads and checks the whole scene before returning it; any failure leaves as an exception and
  // no PreparedScene is made. A null path means the name was not matched to a file.
  std::unique_ptr<PreparedScene> Prepare(const std::string& name, const std::string* path) const override {
    if (!path) throw SceneError("no scene named '" + name + "'");
    SceneFile file = SceneFile::Read(*path);
    file.Check();
    return std::make_unique<PreparedSceneFile>(std::move(file));
  }
};

// Has static storage because its address is what gets installed below. It holds no state of its
// own.
const SceneFiles sceneFiles;

}  // namespace

ENGINE_REGISTRATION(SceneFiles) {
  SceneReader::Install(&sceneFiles);
}

}  // namespace engine
