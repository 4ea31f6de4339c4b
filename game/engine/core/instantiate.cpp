// Object::Instantiate: a deep copy of an object tree with its components and their described
// field values. References that point inside the copied tree are pointed at the copies; the ones
// that point outside it are kept. The copy is built whole before any of its Awake runs.
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"

namespace engine {

namespace {
// Every field of the type and of its bases, bases first, for copying in a stable order.
void ForEachField(const TypeDesc& type, const std::function<void(const FieldDesc&)>& fn) {
  if (type.base) ForEachField(*type.base, fn);
  for (const FieldDesc& f : type.fields) fn(f);
}
}  // namespace

GameObject* Engine::Instantiate(const GameObject* original, const Vector3* position, const Quaternion* rotation) {
  if (!original || original->destroyed_) {
    Log::Error("Instantiate: the original is null or destroyed");
    return nullptr;
  }
  // Pre-order, as a scene file lists a tree, so the copies are made (and awoken) in that order.
  std::vector<const GameObject*> tree{original};
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* child : tree[i]->transform_->children()) tree.push_back(child->gameObject());

  const bool wasLoading = loading_;
  loading_ = true;  // no Awake or OnEnable until the whole copy exists
  std::unordered_map<const Object*, Object*> copies;
  std::vector<std::pair<const Component*, Component*>> components;  // in tree and component order
  std::vector<GameObject*> made;
  made.reserve(tree.size());
  for (const GameObject* from : tree) {
    GameObject* to = CreateObject(from == original ? from->name + "(Clone)" : from->name);
    to->tag = from->tag;
    to->layer = from->layer;
    to->hideFlags = from->hideFlags;
    copies[from] = to;
    copies[from->transform_] = to->transform_;
    Transform* t = to->transform_;
    const Transform* ft = from->transform_;
    if (from == original) {
      t->setPosition(position ? *position : ft->position());
      t->setRotation(rotation ? *rotation : ft->rotation());
      t->setLocalScale(ft->localScale());
    } else {
      t->SetParent(static_cast<Transform*>(copies.at(ft->parent())), false);
      t->setLocalPosition(ft->localPosition());
      t->setLocalRotation(ft->localRotation());
      t->setLocalScale(ft->localScale());
    }
    for (Component* c : from->components_) {
      if (c == from->transform_) continue;
      Component* copy = to->AddComponent(*c->type_);
      if (!copy) continue;
      copies[c] = copy;
      components.emplace_back(c, copy);
      if (c->type_->IsA(Behaviour::StaticType()))
        static_cast<Behaviour*>(copy)->enabled_ = static_cast<const Behaviour*>(c)->enabled_;
    }
    made.push_back(to);
  }
  // Values after every component exists, so that a setter may look at its neighbours.
  for (const auto& [fc, tc] : components)
    ForEachField(*fc->type_, [&, fc = fc, tc = tc](const FieldDesc& f) { if (f.copy) f.copy(tc, fc); });
  const std::function<Object*(Object*)> inside = [&copies](Object* o) -> Object* {
    auto it = copies.find(o);
    return it == copies.end() ? nullptr : it->second;
  };
  for (const auto& [fc, tc] : components)
    ForEachField(*tc->type_, [&, tc = tc](const FieldDesc& f) { if (f.remap) f.remap(tc, inside); });
  for (size_t i = 0; i < tree.size(); ++i)
    if (!tree[i]->activeSelf_) made[i]->SetActive(false);
  loading_ = wasLoading;
  if (loading_) return made.front();  // the scene being built awakes it with the rest
  Ref<GameObject> root(made.front());
  for (GameObject* go : made) {
    if (!root) break;  // an Awake destroyed the copy
    if (!go->destroyed_ && go->activeInHierarchy_) AwakeAndEnable(go);
  }
  return root.get();
}

GameObject* Object::Instantiate(const GameObject* original) {
  Engine* e = Engine::current();
  return e ? e->Instantiate(original, nullptr, nullptr) : nullptr;
}

GameObject* Object::Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation) {
  Engine* e = Engine::current();
  return e ? e->Instantiate(original, &position, &rotation) : nullptr;
}

Component* Object::Instantiate(const Component* original) {
  if (!original) return nullptr;
  const GameObject* from = original->gameObject();
  GameObject* to = Instantiate(from);
  if (!to) return nullptr;
  // The copy's components stand in the original's order.
  const auto& list = from->components();
  for (size_t i = 0; i < list.size() && i < to->components().size(); ++i)
    if (list[i] == original) return to->components()[i];
  return nullptr;
}

}  // namespace engine
