/*
 * Builds objects from components, keeps their active state in step with the hierarchy, and finds
 * and messages them by name, tag or type. An object owns its components through raw pointers, the
 * Transform first, and reaches parents and children through that Transform. The active state is
 * cached per object and pushed down the tree on a change, so searches and message delivery just
 * read the flag. Work on the wider scene goes to the current engine. Message handlers may destroy
 * objects, so delivery works from checked handles gathered beforehand.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"

namespace engine {

// The Transform is put in by hand because AddComponent refuses one. It takes the first place in
// the list, which the destructor relies on to delete it last.
GameObject::GameObject(std::string n) {
  name = std::move(n);
  auto* t = new Transform();
  t->gameObject_ = this;
  t->type_ = &t->type();
  components_.push_back(t);
  transform_ = t;
}

GameObject::~GameObject() {
  // In reverse order of adding, so a component's destructor can still use those added before it,
  // the Transform included.
  for (auto it = components_.rbegin(); it != components_.rend(); ++it) delete *it;
}

// An engine must be current, as the pointer is used without a test.
GameObject* GameObject::Create(std::string n) { return Engine::current()->CreateObject(std::move(n)); }

GameObject* GameObject::Create(std::string n, std::initializer_list<std::string_view> components) {
  GameObject* go = Create(std::move(n));
  // A type that cannot be added is logged and skipped; the object is still returned with the rest.
  for (std::string_view type : components) go->AddComponent(type);
  return go;
}

// Finds only objects active in the hierarchy. A plain name matches at any depth, while one with a
// slash starts at a root: "A/B/C" looks for a root "A" and then "B/C" below it.
GameObject* GameObject::Find(std::string_view n) {
  Engine* e = Engine::current();
  if (!e) return nullptr;
  if (n.find('/') != std::string_view::npos) {
    size_t slash = n.find('/');
    std::string_view rootName = n.substr(0, slash);
    for (GameObject* go : e->objects()) {
      if (!go || go->destroyed_ || go->transform_->parent() || go->name != rootName) continue;
      Transform* t = go->transform_->Find(n.substr(slash + 1));
      // A missing or inactive target does not end the search, since another root may have the same
      // name.
      if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
    return nullptr;
  }
  for (GameObject* go : e->objects())
    if (go && !go->destroyed_ && go->activeInHierarchy_ && go->name == n) return go;
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
  std::vector<GameObject*> out;
  if (Engine* e = Engine::current())
    for (GameObject* go : e->objects())
      if (go && !go->destroyed_ && go->activeInHierarchy_ && go->tag == t) out.push_back(go);
  return out;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
  // Gathers every match and then takes the first in the engine's object order, so it costs a full
  // walk.
  auto all = FindGameObjectsWithTag(t);
  return all.empty() ? nullptr : all.front();
}

// Under an inactive parent, SetActive(true) only records the wish: false && true leaves the object
// inactive until the parent comes on. Outside the scene too, only the object's own flag changes.
void GameObject::SetActive(bool a) {
  if (a == activeSelf_) return;
  activeSelf_ = a;
  Transform* p = transform_->parent();
  bool parentActive = p ? p->gameObject()->activeInHierarchy_ : true;
  if (inScene_) UpdateActiveInHierarchy(parentActive);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && activeSelf_;
  // Descendants depend on this object only through the combined state, so if that stays the same
  // the whole subtree can be left alone.
  if (now == activeInHierarchy_) return;
  // Set before any handler runs, so handlers see the new state and a nested call compares against
  // it.
  activeInHierarchy_ = now;
  if (now) {
    Engine::current()->Activate(this);
  } else {
    // Children first off, then this object: the reverse of switching on.
    // Handlers may destroy what is being walked: children and components go by checked handles.
    std::vector<Ref<GameObject>> children;
    for (Transform* child : transform_->children()) children.emplace_back(child->gameObject());
    for (const Ref<GameObject>& child : children)
      if (child) child->UpdateActiveInHierarchy(false);
    // Each script's coroutines are stopped before it goes out of use.
    ForEachComponent(this, [](Component* c) {
      if (auto* s = dynamic_cast<ScriptComponent*>(c)) Engine::current()->StopCoroutines(s);
      c->SetLive(false);
    });
    return;
  }
  // Reached only when switching on, after this object's own activation, so a parent comes on
  // before its children.
  for (Transform* child : transform_->children()) child->gameObject()->UpdateActiveInHierarchy(true);
}

// Returns null, with an error logged, for an abstract type, a Transform or an object being
// destroyed. Otherwise the object owns the new component until its own destructor deletes it.
Component* GameObject::AddComponent(const TypeDesc& type) {
  if (!type.factory) {
    Log::Error("AddComponent: " + type.name + " cannot be added (it is abstract)");
    return nullptr;
  }
  if (type.IsA(Transform::StaticType())) {
    Log::Error("AddComponent: an object has exactly one Transform");
    return nullptr;
  }
  // The engine is walking this list to destroy what is on it.
  if (destroyed_) {
    Log::Error("AddComponent: '" + name + "' is being destroyed; no " + type.name + " is added");
    return nullptr;
  }
  Component* c = type.factory().release();
  // Owner and type are filled in before the fields are stamped and the component listed. Attach
  // comes last, so whatever it runs finds the component complete and on its object.
  c->gameObject_ = this;
  c->type_ = &c->type();
  c->type_->StampFields(c);
  components_.push_back(c);
  ForgetLookup();
  if (inScene_) Engine::current()->Attach(c);
  return c;
}

Component* GameObject::AddComponent(std::string_view typeName) {
  const TypeDesc* t = Types::Find(typeName);
  if (!t) {
    Log::Error("AddComponent: no component type named '" + std::string(typeName) + "'");
    return nullptr;
  }
  return AddComponent(*t);
}

// The first match in order of adding wins, whether or not the object is active.
Component* GameObject::GetComponent(const TypeDesc& type) const {
  for (Component* c : components_)
    if (IsA(c, type)) return c;
  return nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  const TypeDesc* t = Types::Find(typeName);
  // An unknown type name gives null without a log entry, unlike AddComponent.
  return t ? GetComponent(*t) : nullptr;
}

// Depth first, starting with this object. An inactive object does not offer its own components.
Component* GameObject::GetComponentInChildren(const TypeDesc& type) const {
  if (activeInHierarchy_)
    if (Component* c = GetComponent(type)) return c;
  for (Transform* child : transform_->children())
    if (Component* c = child->gameObject()->GetComponentInChildren(type)) return c;
  return nullptr;
}

// Reports each object before its children. `out` runs while the live component and child lists are
// being walked, so it must not add, remove or reparent anything.
void GameObject::CollectInChildren(const TypeDesc& type, bool includeInactive,
                                   const std::function<void(Component*)>& out) const {
  if (!includeInactive && !activeInHierarchy_) return;  // nor any of its children
  for (Component* c : components_)
    if (IsA(c, type)) out(c);
  for (Transform* child : transform_->children()) child->gameObject()->CollectInChildren(type, includeInactive, out);
}

std::vector<Component*> GameObject::GetComponentsInChildren(const TypeDesc& type, bool includeInactive) const {
  std::vector<Component*> out;
  CollectInChildren(type, includeInactive, [&out](Component* c) { out.push_back(c); });
  return out;
}

Component* GameObject::GetComponentInParent(const TypeDesc& type) const {
  for (const Transform* t = transform_; t; t = t->parent()) {
    const GameObject* go = t->gameObject();
    // An inactive object is passed over but the climb goes on, because its parent may still be
    // active.
    if (go->activeInHierarchy_)
      if (Component* c = go->GetComponent(type)) return c;
  }
  return nullptr;
}

std::vector<Component*> GameObject::GetComponentsInParent(const TypeDesc& type, bool includeInactive) const {
  std::vector<Component*> out;
  for (const Transform* t = transform_; t; t = t->parent()) {
    const GameObject* go = t->gameObject();
    if (!includeInactive && !go->activeInHierarchy_) continue;
    for (Component* c : go->components_)
      if (IsA(c, type)) out.push_back(c);
  }
  return out;
}

// Returns how many scripts on the object have the method, counted before the call, so the outcome
// of a handler does not change the number.
int GameObject::DeliverMessage(const Ref<GameObject>& go, std::string_view method, const Value& arg) {
  // Tested at delivery time: an earlier receiver may have destroyed this object or switched it
  // off.
  if (!go || !go->activeInHierarchy_) return 0;
  int receivers = 0;
  // Guard gets a C string, and a string_view need not end in a null, so the name is copied.
  const std::string what(method);
  ForEachScript(go.get(), Message::Count, [&](ScriptComponent* s) {
    const MethodDesc* m = s->type().FindMethod(method);
    if (!m) return;
    ++receivers;
    if (m->call) Engine::Guard(s, what.c_str(), [&] { m->call(s, arg); });
    else if (m->coroutine) Engine::Guard(s, what.c_str(), [&] { s->StartCoroutine(m->coroutine(s, arg)); });
  });
  return receivers;
}

void GameObject::SendMessage(std::string_view method) {
  SendMessage(method, Value(), SendMessageOptions::RequireReceiver);
}

// The receivers' names are taken first: a handler may destroy this object or its relatives.
void GameObject::SendMessage(std::string_view method, const Value& arg, SendMessageOptions options) {
  const std::string self = name;
  if (DeliverMessage(Ref<GameObject>(this), method, arg) == 0 && options == SendMessageOptions::RequireReceiver)
    Log::Error("SendMessage " + std::string(method) + " has no receiver on '" + self + "'");
}

void GameObject::BroadcastMessage(std::string_view method, const Value& arg,
                                  SendMessageOptions options) {
  const std::string self = name;
  std::vector<Ref<GameObject>> all{Ref<GameObject>(this)};
  // The list grows while it is walked, hence the index rather than iterators. A root with children
  // A and B, and C under A, gives root, A, B, C. It is complete before the first delivery, so
  // objects that handlers add get nothing.
  for (size_t i = 0; i < all.size(); ++i)
    for (Transform* child : all[i]->transform_->children()) all.emplace_back(child->gameObject());
  int receivers = 0;
  for (const Ref<GameObject>& go : all) receivers += DeliverMessage(go, method, arg);
  // One error for the whole tree, and only if no object in it had a receiver; inactive objects
  // count as having none.
  if (receivers == 0 && options == SendMessageOptions::RequireReceiver)
    Log::Error("BroadcastMessage " + std::string(method) + " has no receiver on '" + self + "'");
}

void GameObject::SendMessageUpwards(std::string_view method, const Value& arg,
                                    SendMessageOptions options) {
  const std::string self = name;
  std::vector<Ref<GameObject>> chain;
  // The chain is fixed before delivery, so a handler that changes parents does not alter who is
  // told. A receiver does not stop the message on its way up.
  for (Transform* t = transform_; t; t = t->parent()) chain.emplace_back(t->gameObject());
  int receivers = 0;
  for (const Ref<GameObject>& go : chain) receivers += DeliverMessage(go, method, arg);
  if (receivers == 0 && options == SendMessageOptions::RequireReceiver)
    Log::Error("SendMessageUpwards " + std::string(method) + " has no receiver on '" + self + "'");
}

// With no engine current the result is empty rather than an error.
std::vector<Component*> FindComponentsOfType(const TypeDesc& type) {
  Engine* e = Engine::current();
  return e ? e->ComponentsOfType(type) : std::vector<Component*>{};
}

}  // namespace engine
