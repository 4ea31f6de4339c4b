/*
 * Keeps the living objects of a scene and drives them through one frame at a time: load, input,
 * Start, fixed steps, Update, coroutines and invokes, LateUpdate, drawing, destruction. Objects
 * and scripts sit in flat lists that handlers may change while a loop walks them, so leaving
 * entries are only nulled or marked, and Compact closes the gaps once those loops are over.
 * Loading reads and checks a scene first, then tears the old one down, builds the new one and
 * wakes it. The awaiters note in the coroutine's promise what it waits for, and ResumeCoroutines
 * tests that note.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/scene_catalog.h"
#include "engine/core/scene_reader.h"

namespace engine {

namespace {
// Frame times are sums of floats; a wait that lands a hair short of its frame still counts.
constexpr double kTimeSlack = 1e-5;
}

// Waiting on a coroutine that has ended, or whose id is no longer listed, does not suspend at all:
// the caller runs straight on.
bool CoroutineHandle::await_ready() const noexcept {
  return !Engine::current() || !Engine::current()->CoroutineRunning(id);
}
void CoroutineHandle::await_suspend(Coroutine::Handle h) const noexcept {
  h.promise().wait = WaitKind::Coroutine;
  h.promise().waitFor = id;
}
// The frame is noted beside the end time because ResumeCoroutines asks for a later frame too: a
// wait of 0 seconds still gives up the rest of the current frame.
void WaitForSeconds::await_suspend(Coroutine::Handle h) const noexcept {
  h.promise().wait = WaitKind::Seconds;
  h.promise().until = Time::timeAsDouble() + seconds;
  h.promise().frame = Time::frameCount();
}
void NextFrame::await_suspend(Coroutine::Handle h) const noexcept {
  h.promise().wait = WaitKind::NextFrame;
  h.promise().frame = Time::frameCount();
}
// Notes how many fixed steps are complete; the wait ends at the first fixed-step resume pass that
// sees a higher count.
void WaitForFixedUpdate::await_suspend(Coroutine::Handle h) const noexcept {
  h.promise().wait = WaitKind::FixedUpdate;
  h.promise().fixedStep = Time::fixedStepCount();
}

// reader_ may be null. The engine still comes up, and Prepare throws a LoadError once a scene is
// to be read.
Engine::Engine() : scenes_(std::make_unique<SceneCatalog>()), reader_(SceneReader::installed()) {
  MakeCurrent();
  if (reader_) reader_->Attach(*this);
}

Engine::~Engine() {
  // The leaving components and modules reach this engine through the facades; another engine
  // that was current stays so.
  restore_ = isCurrent() ? nullptr : EngineContext::current();
  MakeCurrent();
  DestroyAll();
  // The plain pointers go before the modules they point to, so no list names a module that is
  // already destroyed while the owned ones are taken down.
  modules_.clear();
  while (!ownedModules_.empty()) ownedModules_.pop_back();  // newest first
}

void Engine::AddModule(EngineModule* m) { modules_.push_back(m); }
// By index: a module may be added from inside a hook (the first physics component made by a
// script creates the physics module).
namespace {
// Steady clock seconds from an arbitrary origin: only the difference of two readings means
// something.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// The size is read again on every turn, so a module added by a hook gets that same hook later in
// this pass.
void Engine::ForEachModule(void (EngineModule::*hook)()) {
  if (!timingFrames_) {
    for (size_t i = 0; i < modules_.size(); ++i) (modules_[i]->*hook)();
    return;
  }
  for (size_t i = 0; i < modules_.size(); ++i) {
    const double start = Now();
    (modules_[i]->*hook)();
    // Added up, because a module has several hooks in a frame and FixedStep may run more than
    // once; RunFrame sets the sum back to zero.
    modules_[i]->secondsThisFrame += Now() - start;
  }
}

// The returned pointer is borrowed: ownedModules_ keeps the module until the engine is destroyed.
EngineModule* Engine::AddOwnedModule(std::unique_ptr<EngineModule> m) {
  EngineModule* raw = m.get();
  ownedModules_.push_back(std::move(m));
  AddModule(raw);
  return raw;
}
// Only ends the hooks. An owned module taken off this list stays alive in ownedModules_.
void Engine::RemoveModule(EngineModule* m) {
  modules_.erase(std::remove(modules_.begin(), modules_.end(), m), modules_.end());
}

// Must be called while an exception is being handled, as Guard and Resume do: the bare throw below
// raises that exception again to read its text, and with none in flight it would end the program.
void Engine::ReportException(const Component* c, const char* message) {
  std::string where = "exception in ";
  where += message;
  if (c && c->gameObject()) {
    where += " of '" + c->gameObject()->name + "' (" + c->type().name + ")";
  }
  std::string what;
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
    what = "unknown exception";
  }
  // Repeats are counted per component, so without a component or a current engine each exception
  // is logged in full.
  if (Engine* e = current(); e && c && e->Repeated(c->GetInstanceID(), where, what)) return;
  Log::Error(where + ": " + what);
}

// One entry stands for one handler of one component. If it throws "a" three times and then "b",
// the first "a" is logged by the caller, the next two raise more to 2, and "b" writes the "2 more
// times" line, takes over the entry and returns false so that it is logged itself.
bool Engine::Repeated(int id, const std::string& where, const std::string& what) {
  const int frame = Time::frameCount();
  for (RepeatedError& r : repeats_) {
    if (r.id != id || r.where != where) continue;
    if (r.what == what) {
      ++r.more;
      r.lastFrame = frame;
      return true;
    }
    SayRepeats(r);
    r = {id, where, what, 0, frame};
    return false;
  }
  repeats_.push_back({id, where, what, 0, frame});
  return false;
}

void Engine::SayRepeats(const RepeatedError& r) {
  if (r.more > 0)
    Log::Error(r.where + ": " + r.what + " (" + std::to_string(r.more) + " more " +
               (r.more == 1 ? "time" : "times") + ", the last in frame " +
               std::to_string(r.lastFrame) + ")");
}

void Engine::EndRepeats(bool all) {
  if (repeats_.empty()) return;
  const int frame = Time::frameCount();
  std::erase_if(repeats_, [&](const RepeatedError& r) {
    // An error that came in frames 10, 11 and 12 has lastFrame 12. It is kept at the end of frame
    // 12 and summed up at the end of frame 13. One that came a single time leaves without a line,
    // as its more is 0.
    if (!all && r.lastFrame >= frame) return false;
    SayRepeats(r);
    return true;
  });
}

// ---- objects ---------------------------------------------------------------------------------

GameObject* Engine::CreateObject(std::string name) {
  auto* go = new GameObject(std::move(name));
  // The object remembers its slot, so that DestroyNow can null it without searching the list.
  go->objectIndex_ = objects_.size();
  objects_.push_back(go);
  go->inScene_ = true;
  go->activeInHierarchy_ = go->activeSelf_;
  return go;
}

// Enters a script into the creation-order list and into one list for each frame message its type
// handles, then wakes the component if its object is already active.
void Engine::Attach(Component* c) {
  if (auto* s = dynamic_cast<ScriptComponent*>(c)) {
    s->scriptIndex_ = scripts_.size();
    scripts_.push_back(s);
    for (size_t l = 0; l < kLists; ++l)
      if (s->type().Handles(kListed[l])) {
        s->handlerIndex_[l] = handlers_[l].size();
        handlers_[l].push_back(s);
      }
    ++unstarted_;
  }
  GameObject* go = c->gameObject();
  // A component held back here is not lost: AwakeAndEnable wakes it when the scene is built or
  // when its object becomes active.
  if (loading_ || !go->activeInHierarchy()) return;
  // Set before the call, so that an activation caused by the Awake handler itself does not wake
  // the component a second time.
  c->awoken_ = true;
  c->OnComponentAwake();
  // Asked only after Awake, whose handler may have disabled the component or switched its object
  // off.
  if (c->isActiveAndEnabled()) c->SetLive(true);
}

void Engine::Activate(GameObject* go) {
  if (loading_) return;
  AwakeAndEnable(go);
}

void Engine::AwakeAndEnable(GameObject* go) {
  // Handlers run below may destroy the object, so it is watched through a Ref rather than the bare
  // pointer.
  Ref<GameObject> self(go);
  ForEachComponent(go, [&self](Component* c) {
    if (!self || !self->activeInHierarchy_) return;  // a handler switched it off again, or destroyed it
    // Awake happens once in a component's life, while going live is repeated with each activation.
    if (!c->awoken_) {
      c->awoken_ = true;
      c->OnComponentAwake();
    }
    if (c->isActiveAndEnabled()) c->SetLive(true);
  });
}

// Objects that are inactive or being destroyed are passed over, but a disabled component on an
// active object is still listed.
std::vector<Component*> Engine::ComponentsOfType(const TypeDesc& type) const {
  std::vector<Component*> out;
  for (GameObject* go : objects_) {
    if (!go || go->destroyed_ || !go->activeInHierarchy_) continue;
    for (Component* c : go->components_)
      if (c->type_->IsA(type)) out.push_back(c);
  }
  return out;
}

// Even with no delay the object lives on until DestroyDue runs near the end of the frame. A
// negative delay counts as 0; at time 3.0 a delay of 0.5 makes it due at 3.5.
void Engine::Destroy(Object* o, float delay) {
  if (!o) return;
  pendingDestroy_.push_back({Ref<Object>(o), clock.time + std::max(0.0f, delay)});
}

void Engine::DestroyImmediate(Object* o) {
  if (!o) return;
  if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(go);
  else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
}

void Engine::DontDestroyOnLoad(GameObject* go) {
  // The mark goes on the root, where UnloadScene looks for it, so asking for a child keeps its
  // whole hierarchy.
  if (go) go->transform()->root()->gameObject()->dontDestroyOnLoad_ = true;
}

void Engine::DestroyDue() {
  if (pendingDestroy_.empty()) return;
  double now = clock.time + kTimeSlack;
  // The due entries are moved out first, because a destroy handler may call Destroy and grow
  // pendingDestroy_. What it adds waits for the next DestroyDue.
  std::vector<PendingDestroy> due;
  // Entries whose target is already gone fall on the due side as well and are dropped there, so
  // asking twice for the same object does no harm. Partition does not keep the order of the
  // requests.
  auto keep = std::partition(pendingDestroy_.begin(), pendingDestroy_.end(),
                             [now](const PendingDestroy& p) { return p.at > now && p.target; });
  due.assign(std::make_move_iterator(keep), std::make_move_iterator(pendingDestroy_.end()));
  pendingDestroy_.erase(keep, pendingDestroy_.end());
  for (auto& p : due)
    if (Object* o = p.target.get()) DestroyImmediate(o);
}

void Engine::StopOwned(Component* c) {
  if (auto* s = dynamic_cast<ScriptComponent*>(c)) {
    StopCoroutines(s);
    CancelInvoke(s, {});
    // A script leaving before its Start must come off the count, or StartPending would keep
    // scanning for it in every later frame.
    if (!s->started_ && unstarted_ > 0) --unstarted_;
    s->started_ = true;  // never to start now
    // The slot is nulled rather than erased, since a frame loop may be walking this list by index.
    // The search is the fallback for a remembered index that does not match.
    if (s->scriptIndex_ < scripts_.size() && scripts_[s->scriptIndex_] == s) scripts_[s->scriptIndex_] = nullptr;
    else std::replace(scripts_.begin(), scripts_.end(), s, static_cast<ScriptComponent*>(nullptr));
    for (size_t l = 0; l < kLists; ++l) {
      if (!s->type().Handles(kListed[l])) continue;
      auto& list = handlers_[l];
      if (s->handlerIndex_[l] < list.size() && list[s->handlerIndex_[l]] == s) list[s->handlerIndex_[l]] = nullptr;
      else std::replace(list.begin(), list.end(), s, static_cast<ScriptComponent*>(nullptr));
    }
    needsCompact_ = true;
  }
}

void Engine::DestroyNow(GameObject* go) {
  // Also stops re-entry: a handler that destroys the same object again, or a child of it, returns
  // here because the whole tree is marked before any handler runs.
  if (go->destroyed_) return;
  // The whole subtree goes: first every live component is switched off, then destroyed.
  std::vector<GameObject*> tree{go};
  // The list grows while it is walked, which collects the tree level by level with every parent
  // before its children. The deletion below goes backwards, so children go before their parents.
  for (size_t i = 0; i < tree.size(); ++i)
    for (Transform* child : tree[i]->transform_->children()) tree.push_back(child->gameObject());
  for (GameObject* g : tree) g->destroyed_ = true;
  for (GameObject* g : tree)
    for (Component* c : g->components_) c->SetLive(false);
  for (GameObject* g : tree)
    for (Component* c : g->components_) {
      StopOwned(c);
      // A component that never woke, for instance under an inactive object, gets no destroy
      // message.
      if (c->awoken_) c->OnComponentDestroy();
    }
  if (Transform* parent = go->transform_->parent_) std::erase(parent->children_, go->transform_);
  go->transform_->parent_ = nullptr;
  for (GameObject* g : tree)
    if (g->objectIndex_ < objects_.size() && objects_[g->objectIndex_] == g) objects_[g->objectIndex_] = nullptr;
  needsCompact_ = true;
  // Children are owned through the object list, not by their parent: delete each once.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    GameObject* g = *it;
    // Links are cut before each delete, since the children have already been deleted by this
    // point.
    g->transform_->children_.clear();
    g->transform_->parent_ = nullptr;
    delete g;
  }
}

void Engine::DestroyComponentNow(Component* c) {
  GameObject* go = c->gameObject();
  if (go && go->destroyed_) return;  // its object is on the way out and takes it along
  // An object cannot do without its transform, so destroying that component destroys the object
  // and its subtree.
  if (!go || c == go->transform_) {
    if (go) DestroyNow(go);
    return;
  }
  c->SetLive(false);
  StopOwned(c);
  if (c->awoken_) c->OnComponentDestroy();
  auto& list = go->components_;
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
  go->ForgetLookup();
  delete c;
}

void Engine::DestroyAll() {
  // With the keep marks gone, UnloadScene takes every object.
  for (GameObject* go : objects_) if (go) go->dontDestroyOnLoad_ = false;
  UnloadScene();
  Compact();
}

// Works in passes over all doomed objects: mark, switch off, send the destroy messages, then
// delete. A destroy handler can therefore still reach any other object of the scene, as none is
// freed until the last handler has run.
void Engine::UnloadScene() {
  EndRepeats(true);
  // Modules hear of it first, while the scene's objects still exist.
  ForEachModule(&EngineModule::OnSceneUnloading);
  std::vector<GameObject*> doomed;
  for (GameObject* go : objects_)
    if (go && !go->destroyed_ && !go->transform_->root()->gameObject()->dontDestroyOnLoad_) doomed.push_back(go);
  for (GameObject* go : doomed) go->destroyed_ = true;
  for (GameObject* go : doomed)
    for (Component* c : go->components_) c->SetLive(false);
  for (GameObject* go : doomed)
    for (Component* c : go->components_) {
      StopOwned(c);
      if (c->awoken_) c->OnComponentDestroy();
    }
  for (GameObject*& slot : objects_)
    if (slot && slot->destroyed_) slot = nullptr;
  for (GameObject* go : doomed) {
    go->transform_->children_.clear();
    go->transform_->parent_ = nullptr;
    delete go;
  }
  pendingDestroy_.clear();
  needsCompact_ = true;
  Compact();
}

// Must not run while a loop walks these lists by index, because entries move. The order is kept
// and the remembered indexes are rewritten: of the slots A, null, B, the last goes from index 2 to
// 1.
void Engine::Compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  std::erase(objects_, nullptr);
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->objectIndex_ = i;
  std::erase(scripts_, nullptr);
  for (size_t i = 0; i < scripts_.size(); ++i) scripts_[i]->scriptIndex_ = i;
  for (size_t l = 0; l < kLists; ++l) {
    std::erase(handlers_[l], nullptr);
    for (size_t i = 0; i < handlers_[l].size(); ++i) handlers_[l][i]->handlerIndex_[l] = i;
  }
  std::erase_if(coroutines_, [](const CoroutineEntry& e) { return !e.handle; });
  std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

// ---- scenes ----------------------------------------------------------------------------------

void Engine::LoadScene(const std::string& name) {
  MakeCurrent();
  DoLoad(name);
}

void Engine::RequestLoad(const std::string& name) {
  // Recorded before the check, so loadsThisFrame also shows names that turn out to be unknown.
  loadsThisFrame_.push_back(name);
  if (!scenes_->Has(name)) {
    Log::Error("LoadLevel: no scene named '" + name + "'; the load is ignored");
    return;
  }
  // Several requests in one frame: the last one wins, and the scene loads once.
  pendingLoad_ = name;
  hasPendingLoad_ = true;
}

void Engine::PreloadScene(const std::string& name) {
  if (!scenes_->Has(name)) return;
  MakeCurrent();
  // The prepared scene is a temporary and gone after its statement; these shared pointers keep its
  // assets alive until the modules have seen them.
  std::vector<std::shared_ptr<Asset>> assets;
  const bool pending = hasPendingLoad_;  // Prepare clears it: a load asked for still happens
  try {
    assets = Prepare(name)->Assets();
  } catch (const LoadError&) {
  }
  hasPendingLoad_ = pending;
  if (!assets.empty())
    for (EngineModule* m : modules_) m->Preload(assets);
}

// Prepare finishes before BuildScene starts, so a LoadError from it leaves the old scene standing.
void Engine::DoLoad(const std::string& name) { BuildScene(name, *Prepare(name)); }

// Parsed and checked whole (values, assets, references) before the old scene is torn down.
std::unique_ptr<PreparedScene> Engine::Prepare(const std::string& name) {
  // Cleared before anything can throw, so a failing request is not tried again in each frame. A
  // direct LoadScene thereby also cancels an earlier request.
  hasPendingLoad_ = false;
  if (!reader_) throw LoadError("no scene reader: scene '" + name + "' cannot be read");
  return reader_->Prepare(name, scenes_->PathOf(name));
}

void Engine::BuildScene(const std::string& name, const PreparedScene& file) {
  UnloadScene();
  // While this is set, Attach and Activate wake nothing, so no Awake handler sees a half-built
  // scene.
  loading_ = true;
  // Only kept objects are left at this point. With 2 of them and 5 built from the file, the waking
  // loop starts at index 2.
  size_t first = objects_.size();
  try {
    file.Build(*this);
  } catch (...) {
    // The flag has to drop before the exception passes on, or components attached later would not
    // be woken.
    loading_ = false;
    throw;
  }
  loading_ = false;
  loadedScene_ = name;
  clock.levelLoadTime = clock.time;
  // The size is read each time, since Awake handlers may append objects. Those are visited too,
  // and awoken_ spares their components a second Awake.
  for (size_t i = first; i < objects_.size(); ++i) {
    GameObject* go = objects_[i];
    if (go && !go->destroyed_ && go->activeInHierarchy_) AwakeAndEnable(go);
  }
  ForEachModule(&EngineModule::OnSceneLoaded);
}

// A bad scene asked for at run time is refused whole: one line says what and where, and the
// running scene carries on untouched. A script that keeps asking for it is told once, though the
// file is read again each time, so a mended file loads.
void Engine::LoadRequested() {
  // A copy, because a handler run during BuildScene may request another load and overwrite
  // pendingLoad_.
  const std::string name = pendingLoad_;
  std::unique_ptr<PreparedScene> file;
  std::string refusal;
  try {
    file = Prepare(name);
  } catch (const LoadError& e) {
    refusal = e.what();
  }
  if (!file) {
    refusal = "LoadLevel '" + name + "' refused, the running scene stays: " + refusal;
    if (refusal != lastRefusal_) Log::Error(refusal);
    lastRefusal_ = std::move(refusal);
    return;
  }
  // After a good load the next refusal is logged even if its text is the same as before.
  lastRefusal_.clear();
  BuildScene(name, *file);
}

inline bool Engine::Live(const ScriptComponent* s) { return s->live_; }

// ---- the frame -------------------------------------------------------------------------------

void Engine::RunFrame(float dt) {
  if (!timingFrames_) {
    RunFrameSteps(dt);
    return;
  }
  const double frameStart = Now();
  for (EngineModule* m : modules_) m->secondsThisFrame = 0;
  RunFrameSteps(dt);
  frameSeconds_ = Now() - frameStart;
}

void Engine::RunFrameSteps(float dt) {
  MakeCurrent();
  loadsThisFrame_.clear();
  // The frame's clock is set first so that a load and the input of frame N both see frame N.
  if (firstFrame_) {
    // The first frame does not advance time or frameCount, though deltaTime is still set to dt.
    firstFrame_ = false;
  } else {
    clock.time += dt;
    ++clock.frameCount;
  }
  clock.deltaTime = dt;
  // 1. A load asked for in the previous frame.
  if (hasPendingLoad_) LoadRequested();
  // 2. Input.
  if (onInputStep) onInputStep();
  // 3. (time, above) 4. Start.
  StartPending();
  // 5. Fixed steps.
  RunFixedSteps();
  // 6. Update.
  const auto& updates = handlers_[ListOf(Message::Update)];
  // The count is taken once: a script added by an Update is not visited in this pass, and the
  // slots before n stay in place because removal only nulls them.
  for (size_t i = 0, n = updates.size(); i < n; ++i) {
    ScriptComponent* s = updates[i];
    if (s && s->started_ && Live(s)) Guard(s, "Update", [s] { s->Update(); });
  }
  // 7. Coroutines and invokes that are due.
  ResumeCoroutines(false);
  RunInvokes();
  // Animations write this frame's pose: over what Update set, under what LateUpdate sets.
  ForEachModule(&EngineModule::Animate);
  // 8. LateUpdate.
  const auto& lateUpdates = handlers_[ListOf(Message::LateUpdate)];
  // A script made during this frame's Update may already be within n, but its Start has not run,
  // so started_ keeps it out until the next frame.
  for (size_t i = 0, n = lateUpdates.size(); i < n; ++i) {
    ScriptComponent* s = lateUpdates[i];
    if (s && s->started_ && Live(s)) Guard(s, "LateUpdate", [s] { s->LateUpdate(); });
  }
  // 9. Rendering, 10. the GUI.
  ForEachModule(&EngineModule::Render);
  ForEachModule(&EngineModule::Gui);
  // 11. Due destructions.
  DestroyDue();
  ForEachModule(&EngineModule::EndFrame);
  // Comes after the drawing hooks, so that an error reported from them still counts as seen in
  // this frame.
  EndRepeats(false);
  Compact();
}

void Engine::StartPending() {
  if (unstarted_ == 0) return;
  for (size_t i = 0, n = scripts_.size(); i < n; ++i) {
    ScriptComponent* s = scripts_[i];
    if (!s || s->started_ || !Live(s)) continue;
    // Flag and count change before the call. A Start that throws is not run again, and one that
    // destroys its own script is not taken off the count twice by StopOwned.
    s->started_ = true;
    --unstarted_;
    Guard(s, "Start", [s] { s->Start(); });
  }
}

void Engine::RunFixedSteps() {
  const double fixedDt = clock.fixedDeltaTime;
  while (fixedTime_ <= clock.time + kTimeSlack) {
    clock.inFixedStep = true;
    clock.fixedTime = fixedTime_;
    const auto& fixedUpdates = handlers_[ListOf(Message::FixedUpdate)];
    for (size_t i = 0, n = fixedUpdates.size(); i < n; ++i) {
      ScriptComponent* s = fixedUpdates[i];
      if (s && s->started_ && Live(s)) Guard(s, "FixedUpdate", [s] { s->FixedUpdate(); });
    }
    ForEachModule(&EngineModule::FixedStep);
    // Raised before the resume pass: a wait begun in this step's FixedUpdate at count 7 sees 8 and
    // ends in this same step, while one begun during the resume pass notes 8 and waits for the
    // next step.
    ++clock.fixedStepCount;
    ResumeCoroutines(true);
    clock.inFixedStep = false;
    fixedTime_ += fixedDt;
  }
}

// ---- coroutines and invokes ------------------------------------------------------------------

CoroutineHandle Engine::StartCoroutine(ScriptComponent* owner, Coroutine routine) {
  if (!routine.valid()) return {};
  // Only the object's activity matters here; a disabled script on an active object may start
  // coroutines.
  if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
    Log::Error("StartCoroutine: '" + (owner->gameObject() ? owner->gameObject()->name : std::string("?")) +
               "' is inactive, so the coroutine cannot start");
    return {};
  }
  uint64_t id = nextCoroutineId_++;
  coroutines_.push_back({owner, routine.Release(), id});
  // The body runs at once up to its first wait, before the caller gets the handle. If it ends
  // there, the id is still valid and simply reads as not running.
  Resume(coroutines_.size() - 1);
  return {id};
}

void Engine::Resume(size_t index) {
  // The list may grow while the body runs (it can start coroutines), but entries are only
  // removed at the end of the frame, so the index stays good where a reference would not.
  Coroutine::Handle h = coroutines_[index].handle;
  ScriptComponent* owner = coroutines_[index].owner;
  // Tells StopCoroutine and StopCoroutines not to destroy a body that is executing. They set
  // stopped instead, and the check after the resume destroys it.
  coroutines_[index].running = true;
  h.promise().wait = WaitKind::None;
  h.resume();
  CoroutineEntry* it = &coroutines_[index];
  it->running = false;
  if (auto error = h.promise().error) {
    h.promise().error = nullptr;
    // Thrown again only to be caught here, since ReportException reads the exception being
    // handled.
    try {
      std::rethrow_exception(error);
    } catch (...) {
      ReportException(owner, "a coroutine");
    }
    it->stopped = true;
  }
  if (h.done() || it->stopped) {
    h.destroy();
    it->handle = {};
    needsCompact_ = true;
  }
}

// Called after each fixed step and once after Update; a coroutine waiting for one kind of pass is
// left alone by the other.
void Engine::ResumeCoroutines(bool fixedStep) {
  const double now = clock.time + kTimeSlack;
  const int frame = clock.frameCount;
  for (size_t i = 0, n = coroutines_.size(); i < n; ++i) {
    CoroutineEntry& e = coroutines_[i];
    if (!e.handle || e.running) continue;
    const auto& p = e.handle.promise();
    bool due = false;
    switch (p.wait) {
      case WaitKind::FixedUpdate: due = fixedStep && clock.fixedStepCount > p.fixedStep; break;
      case WaitKind::NextFrame: due = !fixedStep && frame > p.frame; break;
      // A wait of 1 second begun at time 2.0 is over in the first later frame whose time, plus the
      // slack, reaches 3.0.
      case WaitKind::Seconds: due = !fixedStep && frame > p.frame && p.until <= now; break;
      // If the waiter stands later in the list than the coroutine it waits for, it goes on in the
      // same pass; if earlier, it was already passed and goes on in the next frame.
      case WaitKind::Coroutine: due = !fixedStep && !CoroutineRunning(p.waitFor); break;
      case WaitKind::None: due = !fixedStep; break;
    }
    // The entry reference must not be used after this call, as the resumed body may start
    // coroutines and move the list.
    if (due) Resume(i);
  }
}

// A coroutine stopped from within its own body counts as running until that body suspends.
bool Engine::CoroutineRunning(uint64_t id) const {
  for (const CoroutineEntry& e : coroutines_)
    if (e.id == id) return static_cast<bool>(e.handle);
  return false;
}

void Engine::StopCoroutine(ScriptComponent* owner, CoroutineHandle h) {
  for (CoroutineEntry& e : coroutines_) {
    // The owner must match as well, so a script cannot stop another script's coroutine. Stopping
    // one also releases whoever waits for it, as if it had ended.
    if (e.id != h.id || e.owner != owner || !e.handle) continue;
    if (e.running) { e.stopped = true; continue; }
    e.handle.destroy();
    e.handle = {};
    needsCompact_ = true;
  }
}

void Engine::StopCoroutines(ScriptComponent* owner) {
  for (CoroutineEntry& e : coroutines_) {
    if (e.owner != owner || !e.handle) continue;
    if (e.running) { e.stopped = true; continue; }
    e.handle.destroy();
    e.handle = {};
    needsCompact_ = true;
  }
}

void Engine::Invoke(ScriptComponent* owner, std::string_view method, float delay, float rate) {
  // The name is checked when the call is queued, so an unknown one is logged here and never enters
  // the list.
  const MethodDesc* m = owner->type().FindMethod(method);
  if (!m || !m->call) {
    Log::Error("Invoke: " + owner->type().name + " has no operation named '" + std::string(method) + "'");
    return;
  }
  invokes_.push_back({owner, std::string(method), clock.time + std::max(0.0f, delay), rate});
}

void Engine::CancelInvoke(ScriptComponent* owner, std::string_view method) {
  for (InvokeEntry& e : invokes_)
    if (e.owner == owner && (method.empty() || e.method == method)) {
      // Marked rather than erased, because RunInvokes may be walking the list when a called method
      // cancels.
      e.cancelled = true;
      needsCompact_ = true;
    }
}

bool Engine::IsInvoking(const ScriptComponent* owner, std::string_view method) const {
  for (const InvokeEntry& e : invokes_)
    if (!e.cancelled && e.owner == owner && (method.empty() || e.method == method)) return true;
  return false;
}

void Engine::RunInvokes() {
  const double now = clock.time + kTimeSlack;
  for (size_t i = 0, n = invokes_.size(); i < n; ++i) {
    if (invokes_[i].cancelled || invokes_[i].at > now) continue;
    ScriptComponent* owner = invokes_[i].owner;
    // Owner and name are copied out, since the called method may queue invokes and move the
    // entries.
    std::string method = invokes_[i].method;
    // Counted from the planned time, so lateness does not add up: due at 2.0 with rate 0.5 and
    // called at 2.03, it is next due at 2.5. A rate of 0 still repeats, moved on by the small
    // minimum. An entry fires at most once in a pass.
    if (invokes_[i].rate >= 0) invokes_[i].at += std::max(invokes_[i].rate, 1e-4f);
    else { invokes_[i].cancelled = true; needsCompact_ = true; }
    // A disabled script on an active object still gets its call. An inactive object misses it for
    // good, because the entry was already moved on or used up above.
    if (!owner->isActiveAndEnabled() && !owner->gameObject()->activeInHierarchy()) continue;
    if (const MethodDesc* m = owner->type().FindMethod(method))
      Guard(owner, method.c_str(), [&] { m->call(owner, Value()); });
  }
}

// ---- facades ---------------------------------------------------------------------------------

void Object::Destroy(Object* o, float delay) {
  // Without a current engine the request is dropped silently, as in the other facades here.
  if (Engine* e = Engine::current()) e->Destroy(o, delay);
}
void Object::DestroyImmediate(Object* o) {
  if (Engine* e = Engine::current()) e->DestroyImmediate(o);
}
void Object::DontDestroyOnLoad(Object* o) {
  Engine* e = Engine::current();
  if (!e) return;
  if (auto* go = dynamic_cast<GameObject*>(o)) e->DontDestroyOnLoad(go);
  else if (auto* c = dynamic_cast<Component*>(o)) e->DontDestroyOnLoad(c->gameObject());
}

void Application::LoadLevel(const std::string& name) {
  if (Engine* e = Engine::current()) e->RequestLoad(name);
}
void Application::PreloadLevel(const std::string& name) {
  if (Engine* e = Engine::current()) e->PreloadScene(name);
}
const std::string& Application::loadedLevelName() {
  // Static, so that the returned reference stays valid when there is no engine.
  static const std::string none;
  return Engine::current() ? Engine::current()->loadedSceneName() : none;
}
void Application::Quit() {
  // Only raises a flag; the frame in progress runs to its end.
  if (Engine* e = Engine::current()) e->RequestQuit();
}
bool Application::isQuitting() { return Engine::current() && Engine::current()->quitRequested(); }

}  // namespace engine
