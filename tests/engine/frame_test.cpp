/*
 * Runs whole frames and compares the messages that scripts receive, and the engine's log lines,
 * with the expected ones. Make puts a Recorder on a new object; Recorders write lines of frame
 * number, object name and message to one shared log, which Take empties. A test usually calls Take
 * once to discard the lines of its preparation, acts, and calls Take again to compare what the
 * action caused. Engine log lines are collected separately through TakeFrameLines, so a test that
 * counts them must first drain what came before.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "support/recorder.h"

using engine::Engine;
using engine::GameObject;
using testing_support::Recorder;

namespace {
constexpr float kDt = 1.0f / 60.0f;

struct FrameTest : ::testing::Test {
  void SetUp() override {
    Recorder::log.clear();
    engine::Log::SetEcho(false);
    engine::Log::TakeFrameLines();
  }
  void TearDown() override { engine::Log::SetEcho(true); }
  Engine eng;
};

// The object is active when the component arrives, so its Awake and OnEnable lines are already in
// the log when this returns.
Recorder* Make(const char* name) {
  return GameObject::Create(name)->AddComponent<Recorder>();
}

// Copies before clearing, so each call returns just the lines written since the previous clear.
std::vector<std::string> Take() {
  auto out = Recorder::log;
  Recorder::log.clear();
  return out;
}
}  // namespace

TEST_F(FrameTest, MessagesRunInFrameOrderAndCreationOrder) {
  Make("a");
  Make("b");
  // Run-time creation awakes at once (the object is active when the component arrives).
  EXPECT_EQ(Take(), (std::vector<std::string>{"0 a Awake", "0 a OnEnable", "0 b Awake", "0 b OnEnable"}));
  eng.RunFrame(kDt);
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "0 a Start", "0 b Start",             // start before the first update
                        "0 a FixedUpdate", "0 b FixedUpdate",  // fixed steps before update
                        "0 a Update", "0 a Update-end", "0 b Update", "0 b Update-end",
                        "0 a LateUpdate", "0 b LateUpdate"}));
  eng.RunFrame(kDt);  // time 1/60: no fixed step is due yet (the next is at 0.02)
  EXPECT_EQ(Take(), (std::vector<std::string>{"1 a Update", "1 a Update-end", "1 b Update", "1 b Update-end",
                                              "1 a LateUpdate", "1 b LateUpdate"}));
}

TEST_F(FrameTest, FixedStepsFollowTheElapsedTime) {
  auto* r = Make("a");
  int steps = 0;
  for (int f = 0; f < 60; ++f) eng.RunFrame(kDt);
  // Each matching line adds 1. Frame 59 is at about 0.983 s, so the last step due is number 49, at
  // 0.98 s; with the one at time 0 that makes 50.
  for (auto& line : Take()) steps += line.ends_with("FixedUpdate");
  // Frames 0..59 cover times 0..59/60 s: fixed steps at 0, 0.02, ..., 0.98.
  EXPECT_EQ(steps, 50);
  (void)r;
}

TEST_F(FrameTest, ComponentAddedDuringAFrameStartsInTheNext) {
  auto* host = GameObject::Create("late");
  eng.RunFrame(kDt);
  Take();
  host->AddComponent<Recorder>();
  // Between frames the counter still shows the last frame run, so these lines carry 0 while Start
  // waits for frame 1.
  EXPECT_EQ(Take(), (std::vector<std::string>{"0 late Awake", "0 late OnEnable"}));
  eng.RunFrame(kDt);
  auto log = Take();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "1 late Start");
}

TEST_F(FrameTest, AnExceptionSkipsOnlyTheRestOfThatHandler) {
  auto* a = Make("a");
  Make("b");
  // Recorder logs "Update" before the throw and "Update-end" after it, so the missing second line
  // shows where the handler was cut off.
  a->throwInUpdate = true;
  eng.RunFrame(kDt);
  auto log = Take();
  auto has = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) != log.end(); };
  EXPECT_TRUE(has("0 a Update"));
  EXPECT_FALSE(has("0 a Update-end"));
  EXPECT_TRUE(has("0 b Update-end"));
  EXPECT_TRUE(has("0 a LateUpdate"));  // the same component's other handlers still run
  auto lines = engine::Log::TakeFrameLines();
  // One exception gives one line, which has to name the handler, the object, the component type
  // and the exception's text.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Update"), std::string::npos);
  EXPECT_NE(lines[0].find("'a'"), std::string::npos);
  EXPECT_NE(lines[0].find("Recorder"), std::string::npos);
  EXPECT_NE(lines[0].find("boom"), std::string::npos);
}

TEST_F(FrameTest, MissingReferenceIsReportedWithTheFieldName) {
  struct Holder : public engine::ScriptComponent {};
  engine::Ref<engine::Transform> target;
  // A reference does not know what its field is called; the name given here is what the error
  // message quotes below.
  target.setFieldName("target");
  auto* go = GameObject::Create("x");
  target = go->transform();
  EXPECT_EQ(target.get(), go->transform());
  // Takes effect inside the call, so the reference tests false without a frame being run.
  engine::Object::DestroyImmediate(go);
  EXPECT_FALSE(target);
  try {
    (void)target->position();
    FAIL() << "expected MissingReferenceError";
  } catch (const engine::MissingReferenceError& e) {
    EXPECT_NE(std::string(e.what()).find("'target'"), std::string::npos);
  }
}

TEST_F(FrameTest, DisablingStopsMessagesAndDestroyWaitsForTheEndOfTheFrame) {
  auto* a = Make("a");
  eng.RunFrame(kDt);
  Take();
  a->setEnabled(false);
  // OnDisable arrives inside setEnabled itself, before another frame runs.
  EXPECT_EQ(Take(), (std::vector<std::string>{"0 a OnDisable"}));
  eng.RunFrame(kDt);
  EXPECT_TRUE(Take().empty());
  a->setEnabled(true);
  engine::Ref<Recorder> handle(a);
  engine::Object::Destroy(a->gameObject(), 0.05f);  // at time 1/60: due at 4/60
  // Frames 2 and 3 are at 2/60 and 3/60 s, both short of the due time, so the handle must still be
  // valid.
  for (int f = 2; f <= 3; ++f) eng.RunFrame(kDt);
  EXPECT_TRUE(handle);
  eng.RunFrame(kDt);  // frame 4 reaches the delay: destroyed at its end
  EXPECT_FALSE(handle);
  auto log = Take();
  ASSERT_GE(log.size(), 2u);
  // The log also holds the lines of re-enabling and of the updates since, so only its tail is
  // compared: disable comes before destroy.
  EXPECT_EQ(log[log.size() - 2], "4 a OnDisable");
  EXPECT_EQ(log.back(), "4 a OnDestroy");
}

TEST_F(FrameTest, DeactivatingAParentSwitchesOffItsChildren) {
  auto* parent = Make("p");
  auto* child = Make("c");
  child->transform()->SetParent(parent->transform(), false);
  eng.RunFrame(kDt);
  Take();
  parent->gameObject()->SetActive(false);
  EXPECT_FALSE(child->gameObject()->activeInHierarchy());
  // The child's own flag stays set; only its state in the hierarchy changes, which is why it comes
  // back with the parent.
  EXPECT_TRUE(child->gameObject()->activeSelf());
  EXPECT_EQ(GameObject::Find("c"), nullptr);
  // Switching off reaches the child before the parent, switching on the parent before the child.
  EXPECT_EQ(Take(), (std::vector<std::string>{"0 c OnDisable", "0 p OnDisable"}));
  parent->gameObject()->SetActive(true);
  EXPECT_EQ(Take(), (std::vector<std::string>{"0 p OnEnable", "0 c OnEnable"}));
  EXPECT_EQ(GameObject::Find("p/c"), child->gameObject());
}

TEST_F(FrameTest, MessagesByNameReachRegisteredOperations) {
  auto* a = Make("a");
  auto* b = Make("b");
  b->transform()->SetParent(a->transform(), false);
  a->gameObject()->SendMessage("Add", engine::Value(5), engine::SendMessageOptions::RequireReceiver);
  EXPECT_EQ(a->counter, 5);
  // SendMessage stayed on a's own object, so b starts from 0 here: the broadcast takes a from 5 to
  // 7 and b from 0 to 2.
  a->gameObject()->BroadcastMessage("Add", engine::Value(2), engine::SendMessageOptions::RequireReceiver);
  EXPECT_EQ(a->counter, 7);
  EXPECT_EQ(b->counter, 2);
  // Drops earlier lines so that the next two checks see only what the unknown message name causes.
  engine::Log::TakeFrameLines();
  a->gameObject()->SendMessage("Nothing", {}, engine::SendMessageOptions::DontRequireReceiver);
  EXPECT_TRUE(engine::Log::TakeFrameLines().empty());
  a->gameObject()->SendMessage("Nothing", {}, engine::SendMessageOptions::RequireReceiver);
  auto lines = engine::Log::TakeFrameLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no receiver"), std::string::npos);

  // Invoke by name after a delay: due in the first frame whose time reaches it.
  eng.RunFrame(kDt);
  Take();
  a->Invoke("Ping", 0.1f);
  EXPECT_TRUE(a->IsInvoking("Ping"));
  int pingFrame = -1;
  // Stops at the first Ping; the bound of 20 ends the loop if none comes, and pingFrame then stays
  // -1 and fails the check.
  for (int f = 1; f < 20 && pingFrame < 0; ++f) {
    eng.RunFrame(kDt);
    for (auto& l : Take())
      if (l.ends_with("a Ping")) pingFrame = f;
  }
  EXPECT_EQ(pingFrame, 6);  // made at time 0: frame 6 is the first at 0.1 s
  EXPECT_FALSE(a->IsInvoking("Ping"));
}

TEST_F(FrameTest, FindAndComponentLookups) {
  auto* a = Make("a");
  a->gameObject()->tag = "Player";
  auto* off = Make("off");
  off->gameObject()->SetActive(false);
  EXPECT_EQ(GameObject::Find("a"), a->gameObject());
  EXPECT_EQ(GameObject::Find("off"), nullptr);
  EXPECT_EQ(GameObject::FindWithTag("Player"), a->gameObject());
  // The Recorder on the inactive object is left out, so the result is a alone.
  EXPECT_EQ(engine::Object::FindObjectsOfType<Recorder>(), (std::vector<Recorder*>{a}));
  EXPECT_EQ(a->GetComponent<Recorder>(), a);
  // A lookup by base type finds the derived component.
  EXPECT_EQ(a->GetComponent<engine::ScriptComponent>(), a);
  EXPECT_EQ(a->gameObject()->GetComponent("Recorder"), a);
  engine::Log::TakeFrameLines();
  EXPECT_EQ(a->gameObject()->AddComponent("NoSuchType"), nullptr);
  EXPECT_EQ(engine::Log::TakeFrameLines().size(), 1u);
  auto* byName = dynamic_cast<Recorder*>(a->gameObject()->AddComponent("Recorder"));
  ASSERT_NE(byName, nullptr);
  // An object may hold two components of one type; adding by name did not replace the first.
  EXPECT_EQ(a->gameObject()->GetComponents<Recorder>().size(), 2u);
  // A remembered answer, found or not, follows the object's components as they change.
  EXPECT_EQ(a->GetComponent<testing_support::RefHolder>(), nullptr);
  // The lookup just before answered null, so this add has to invalidate a remembered "not found";
  // destroying the holder then has to invalidate a remembered pointer.
  auto* holder = a->gameObject()->AddComponent<testing_support::RefHolder>();
  EXPECT_EQ(a->GetComponent<testing_support::RefHolder>(), holder);
  engine::Object::DestroyImmediate(holder);
  EXPECT_EQ(a->GetComponent<testing_support::RefHolder>(), nullptr);
}

namespace {
// On its way out it tries to grow its dying object and to hang objects on it; with `adopter`
// it also tries to hand its own child to a living object.
class Clinger : public engine::ScriptComponent {
  ENGINE_TYPE(Clinger, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<Clinger>&) {}
  // These are static because the component is being destroyed when it fills them, and the test
  // reads them after it is gone.
  static inline engine::Component* added = nullptr;
  static inline GameObject* hung = nullptr;
  static inline GameObject* adopter = nullptr;
  void OnDestroy() override {
    // Each pass overwrites added, so the test's null check speaks for the last attempt.
    for (int i = 0; i < 64; ++i) added = gameObject()->AddComponent<testing_support::Recorder>();
    // Creating a separate object is still allowed here; only attaching it to the dying one is
    // refused, so hung stays a root.
    hung = GameObject::Create("hung");
    hung->transform()->SetParent(transform(), false);
    if (adopter && transform()->childCount() > 0)
      transform()->GetChild(0)->SetParent(adopter->transform(), false);
  }
};
}  // namespace

// Growing a dying object's component list, or parenting an object to it or out of it, during
// its OnDestroy: the engine walks the list being grown and frees the parent the child keeps.
TEST_F(FrameTest, ADyingObjectTakesNoNewComponentsOrChildren) {
  // Both ways of dying are tried: a single object destroyed at once, and the engine destroying
  // everything.
  for (bool unload : {false, true}) {
    SCOPED_TRACE(unload ? "every object" : "one object");
    Clinger::adopter = GameObject::Create("adopter");
    // A reference and not a bare pointer, because DestroyAll takes the adopter too; the cleanup
    // below then skips it.
    engine::Ref<GameObject> adopter(Clinger::adopter);
    auto* dying = GameObject::Create("dying");
    GameObject::Create("kid")->transform()->SetParent(dying->transform(), false);
    dying->AddComponent<Clinger>();
    engine::Log::TakeFrameLines();
    if (unload) {
      eng.DestroyAll();
    } else {
      engine::Object::DestroyImmediate(dying);
      // Checked in this branch alone, since here the adopter outlives the call: the kid was not
      // handed over.
      EXPECT_EQ(adopter->transform()->childCount(), 0);
    }
    EXPECT_EQ(Clinger::added, nullptr);
    ASSERT_NE(Clinger::hung, nullptr);
    EXPECT_EQ(Clinger::hung->transform()->parent(), nullptr);
    EXPECT_FALSE(engine::Log::TakeFrameLines().empty());  // each refusal says so
    // The engine must also get through a normal frame after the refusals, with hung still in it.
    eng.RunFrame(kDt);
    engine::Object::DestroyImmediate(Clinger::hung);
    if (adopter) engine::Object::DestroyImmediate(adopter.get());
    // The statics outlive each pass, so they are reset or the next one would start with results
    // and pointers from this one.
    Clinger::added = nullptr;
    Clinger::hung = nullptr;
    Clinger::adopter = nullptr;
  }
}
