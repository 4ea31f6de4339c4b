#pragma once
// Engine: owns the scene's objects and runs the frame in its fixed order. Subsystems (physics,
// rendering, GUI, audio) plug in as modules; the engine never knows the game.
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_context.h"
#include "engine/core/coroutine.h"
#include "engine/core/game_object.h"

namespace engine {

class Asset;
class ScriptComponent;
class SceneCatalog;
class PreparedScene;
class SceneReader;

// A part of the engine with its own step in the frame. Every hook is optional.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void OnSceneUnloading() {}
  virtual void OnSceneLoaded() {}
  virtual void FixedStep() {}    // the physics step with its trigger and collision messages
  virtual void Animate() {}      // after Update and the coroutines, before LateUpdate
  virtual void Render() {}
  virtual void Gui() {}
  virtual void EndFrame() {}
  // A scene that is likely to come next was read and its assets made (Application::PreloadLevel):
  // the module may get ready for them now, while the player is shown something still.
  virtual void Preload(const std::vector<std::shared_ptr<Asset>>& /*assets*/) {}

  double secondsThisFrame = 0;  // spent in this module's hooks during the last frame
};

// An engine is its context (see engine_context.h) and the frame that runs on it.
class Engine : public EngineContext {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine being run; components reach it through the static facades.
  static Engine* current() { return static_cast<Engine*>(EngineContext::current()); }

  SceneCatalog& scenes() { return *scenes_; }
  void AddModule(EngineModule* module);
  void RemoveModule(EngineModule* module);
  // A module that lives as long as this engine (created on first use by a subsystem). It is
  // destroyed after every object, so components may still reach it as they leave.
  EngineModule* AddOwnedModule(std::unique_ptr<EngineModule> module);
  template <class T>
  T* FindModule() const {
    for (EngineModule* m : modules_)
      if (auto* t = dynamic_cast<T*>(m)) return t;
    return nullptr;
  }

  // Loads a registered scene at once (used at start-up; throws LoadError on a bad file).
  void LoadScene(const std::string& name);
  // Application::LoadLevel: takes effect at the start of the next frame.
  void RequestLoad(const std::string& name);
  // Application::PreloadLevel: reads and checks the scene now, making its assets, and lets the
  // modules prepare for them; builds nothing. A bad or unknown scene is left for its load to report.
  void PreloadScene(const std::string& name);
  const std::string& loadedSceneName() const { return loadedScene_; }
  const std::vector<std::string>& loadsThisFrame() const { return loadsThisFrame_; }

  // Runs one frame of `dt` seconds (capped by the caller in a window).
  void RunFrame(float dt);
  // Called in step 2 of every frame, after a pending load: input and scripted `set` land here.
  std::function<void()> onInputStep;

  // Wall-clock seconds of the last RunFrame, the modules' hooks included, and each module's
  // secondsThisFrame: measured only while someone looks at them, since reading the clock around
  // every hook is a sizeable part of a headless frame.
  double frameSeconds() const { return frameSeconds_; }
  void SetTimingFrames(bool on) { timingFrames_ = on; }
  bool timingFrames() const { return timingFrames_; }
  const std::vector<EngineModule*>& modules() const { return modules_; }

  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }

  // Objects, in creation order (for scenes: file order). Destroyed slots are skipped.
  const std::vector<GameObject*>& objects() const { return objects_; }
  std::vector<Component*> ComponentsOfType(const TypeDesc& type) const;
  // Scripts in creation order, for modules that call a message on each (the GUI passes). Slots
  // of scripts destroyed this frame are null until the frame ends.
  const std::vector<ScriptComponent*>& scripts() const { return scripts_; }
  // The scripts whose type handles one of the frame's messages (FixedUpdate, Update, LateUpdate,
  // OnGui), in creation order, with the same null slots as scripts().
  const std::vector<ScriptComponent*>& handlers(Message m) const { return handlers_[ListOf(m)]; }

  // Object management, through GameObject and Object.
  GameObject* CreateObject(std::string name);
  void Destroy(Object* o, float delay);
  void DestroyImmediate(Object* o);
  void DontDestroyOnLoad(GameObject* go);
  GameObject* Instantiate(const GameObject* original, const Vector3* position, const Quaternion* rotation);
  void DestroyAll();  // every object, the kept ones too (at shutdown)

  // Coroutines and invokes, through ScriptComponent.
  CoroutineHandle StartCoroutine(ScriptComponent* owner, Coroutine routine);
  void StopCoroutine(ScriptComponent* owner, CoroutineHandle h);
  void StopCoroutines(ScriptComponent* owner);
  bool CoroutineRunning(uint64_t id) const;
  void Invoke(ScriptComponent* owner, std::string_view method, float delay, float rate);
  void CancelInvoke(ScriptComponent* owner, std::string_view method);  // empty: all
  bool IsInvoking(const ScriptComponent* owner, std::string_view method) const;
  size_t coroutineCount() const { return coroutines_.size(); }

  // Calls `fn` for a message of `c`, logging an exception with the object and component. The
  // same exception from the same handler of the same component, again and again, is logged the
  // first time; how many more times it came is logged once it stops (a frame without it, another
  // exception there, or the scene's end).
  template <class F>
  static void Guard(const Component* c, const char* message, F&& fn) {
    try {
      fn();
    } catch (...) {
      ReportException(c, message);
    }
  }
  static void ReportException(const Component* c, const char* message);

  // Called by components and objects as they join and leave the scene.
  void Attach(Component* c);
  void Detach(Component* c);
  void Activate(GameObject* go);  // awake/enable what became active, in order

 private:
  struct CoroutineEntry {
    ScriptComponent* owner;
    Coroutine::Handle handle;
    uint64_t id;
    bool running = false;
    bool stopped = false;
  };
  struct InvokeEntry {
    ScriptComponent* owner;
    std::string method;
    double at;
    float rate;  // negative: once
    bool cancelled = false;
  };

  void ForEachModule(void (EngineModule::*hook)());
  void RunFrameSteps(float dt);
  void DoLoad(const std::string& name);
  std::unique_ptr<PreparedScene> Prepare(const std::string& name);  // read and checked, nothing touched yet
  void BuildScene(const std::string& name, const PreparedScene& file);
  void LoadRequested();
  void UnloadScene();
  void StartPending();
  void RunFixedSteps();
  void ResumeCoroutines(bool fixedStep);
  void Resume(size_t index);
  static bool Live(const ScriptComponent* s);
  void RunInvokes();
  void DestroyDue();
  void AwakeAndEnable(GameObject* go);  // each component not yet awoken, then enabled if live
  void DestroyNow(GameObject* go);
  void StopOwned(Component* c);  // coroutines, invokes and the script slot of a leaving component
  void DestroyComponentNow(Component* c);
  void Compact();
  struct RepeatedError {
    int id;  // the component's instance id
    std::string where, what;
    int more;  // times it came again without being logged
    int lastFrame;
  };
  bool Repeated(int id, const std::string& where,
                const std::string& what);  // true: counted, not logged
  static void SayRepeats(const RepeatedError& r);
  void EndRepeats(bool all);  // all, or those that did not come this frame

  static constexpr Message kListed[] = {Message::FixedUpdate, Message::Update, Message::LateUpdate, Message::OnGui};
  static constexpr size_t kLists = std::size(kListed);
  static constexpr size_t ListOf(Message m) {
    for (size_t i = 0; i < kLists; ++i)
      if (kListed[i] == m) return i;
    return kLists;  // not a listed message: no such list
  }

  std::unique_ptr<SceneCatalog> scenes_;
  const SceneReader* reader_;  // the one installed when the engine was made
  std::vector<EngineModule*> modules_;
  std::vector<std::unique_ptr<EngineModule>> ownedModules_;
  std::vector<GameObject*> objects_;  // owned
  std::vector<ScriptComponent*> scripts_;
  std::vector<ScriptComponent*> handlers_[kLists];
  std::vector<CoroutineEntry> coroutines_;
  std::vector<InvokeEntry> invokes_;
  struct PendingDestroy {
    Ref<Object> target;
    double at;
  };
  std::vector<PendingDestroy> pendingDestroy_;
  std::vector<RepeatedError> repeats_;
  std::string loadedScene_;
  std::string pendingLoad_;
  bool hasPendingLoad_ = false;
  std::vector<std::string> loadsThisFrame_;
  std::string lastRefusal_;  // the last refused run-time load, said once
  bool quit_ = false;
  bool loading_ = false;  // building a scene: awake and enable wait for the whole file
  bool needsCompact_ = false;
  bool firstFrame_ = true;
  uint64_t nextCoroutineId_ = 1;
  size_t unstarted_ = 0;  // scripts attached but not started: lets a frame skip the start pass
  double fixedTime_ = 0;
  double frameSeconds_ = 0;
  bool timingFrames_ = false;
};

}  // namespace engine
