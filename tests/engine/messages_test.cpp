// Deliveries that survive their handlers, and frame messages only for the types that handle them.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/gui/gui_module.h"

using engine::Engine;
using engine::GameObject;
using engine::Message;
using engine::ScriptComponent;

namespace {
constexpr float kDt = 1.0f / 60.0f;
std::vector<std::string> calls;

// On "Hit", destroys the component (or object) it is told to, then notes the call.
class Killer : public ScriptComponent {
  ENGINE_TYPE(Killer, ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<Killer>& t) { t.method("Hit", &Killer::Hit); }
  void Hit() {
    calls.push_back(gameObject()->name + " killer");
    if (victim) engine::Object::DestroyImmediate(victim);
  }
  engine::Object* victim = nullptr;
};

class Victim : public ScriptComponent {
  ENGINE_TYPE(Victim, ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<Victim>& t) { t.method("Hit", &Victim::Hit); }
  void Hit() { calls.push_back(gameObject()->name + " victim"); }
};

// Frame message handlers in several shapes: one, none, inherited, and added by a subclass.
class Updates : public ScriptComponent {
  ENGINE_TYPE(Updates, ScriptComponent)
 public:
  void Update() override { calls.push_back(gameObject()->name + " Update"); }
};
class Quiet : public ScriptComponent {
  ENGINE_TYPE(Quiet, ScriptComponent)
};
class StillUpdates : public Updates {
  ENGINE_TYPE(StillUpdates, Updates)
 public:
  void LateUpdate() override { calls.push_back(gameObject()->name + " LateUpdate"); }
};
class Draws : public ScriptComponent {
  ENGINE_TYPE(Draws, ScriptComponent)
 public:
  void OnGui() override { calls.push_back(gameObject()->name + " OnGui"); }
  void FixedUpdate() override { calls.push_back(gameObject()->name + " FixedUpdate"); }
};

struct MessagesTest : ::testing::Test {
  void SetUp() override {
    calls.clear();
    engine::Log::SetEcho(false);
    engine::Log::TakeFrameLines();
  }
  void TearDown() override { engine::Log::SetEcho(true); }
  Engine eng;
};

enum class Delivery { Send, Broadcast, Upwards };
}  // namespace

// A handler that destroys what comes after it: under the sanitizers this is where a walk over raw
// pointers reads freed memory. The destroyed part is not called; the rest still is.
TEST_F(MessagesTest, AHandlerMayDestroyWhatTheDeliveryWouldReachNext) {
  struct Case {
    Delivery how;
    bool killTheChild;  // else the sibling on the same object
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {Delivery::Send, false, {"p killer"}},
      {Delivery::Broadcast, false, {"p killer", "c victim"}},
      {Delivery::Broadcast, true, {"p killer", "p victim"}},
      {Delivery::Upwards, false, {"p killer"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.how) * 2 + k.killTheChild);
    calls.clear();
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform(), false);
    auto* killer = parent->AddComponent<Killer>();
    auto* sibling = parent->AddComponent<Victim>();
    child->AddComponent<Victim>();
    killer->victim = k.killTheChild ? static_cast<engine::Object*>(child) : sibling;
    switch (k.how) {
      case Delivery::Send: parent->SendMessage("Hit"); break;
      case Delivery::Broadcast:
        parent->BroadcastMessage("Hit", {}, engine::SendMessageOptions::RequireReceiver);
        break;
      case Delivery::Upwards:
        parent->SendMessageUpwards("Hit", {}, engine::SendMessageOptions::RequireReceiver);
        break;
    }
    EXPECT_EQ(calls, k.expected);
    engine::Object::DestroyImmediate(parent);
  }
  EXPECT_TRUE(engine::Log::TakeFrameLines().empty());
}

TEST_F(MessagesTest, AnObjectDestroyedByItsOwnHandlerEndsTheDelivery) {
  GameObject* parent = GameObject::Create("p");
  GameObject* child = GameObject::Create("c");
  child->transform()->SetParent(parent->transform(), false);
  child->AddComponent<Killer>()->victim = parent;  // takes the child along
  child->AddComponent<Victim>();
  parent->AddComponent<Victim>();
  child->SendMessageUpwards("Hit", {}, engine::SendMessageOptions::RequireReceiver);
  EXPECT_EQ(calls, (std::vector<std::string>{"c killer"}));
  EXPECT_EQ(GameObject::Find("p"), nullptr);
}

TEST_F(MessagesTest, TypesRecordTheFrameMessagesTheyOverride) {
  using engine::MessageBit;
  EXPECT_EQ(ScriptComponent::StaticType().messages, 0u);
  EXPECT_EQ(Quiet::StaticType().messages, 0u);
  EXPECT_EQ(Updates::StaticType().messages, MessageBit(Message::Update));
  EXPECT_EQ(StillUpdates::StaticType().messages, MessageBit(Message::Update) | MessageBit(Message::LateUpdate));
  EXPECT_EQ(Draws::StaticType().messages, MessageBit(Message::OnGui) | MessageBit(Message::FixedUpdate));
}

// Each message's list keeps creation order across types, removals and additions; a script that
// handles nothing is on no list.
TEST_F(MessagesTest, EachMessageGoesToItsHandlersInCreationOrder) {
  engine::GuiModule gui;
  eng.AddModule(&gui);
  GameObject::Create("a")->AddComponent<StillUpdates>();
  GameObject::Create("q")->AddComponent<Quiet>();
  GameObject* b = GameObject::Create("b");
  b->AddComponent<Draws>();
  auto* doomed = b->AddComponent<Updates>();
  GameObject::Create("c")->AddComponent<Updates>();
  eng.RunFrame(kDt);
  EXPECT_EQ(calls, (std::vector<std::string>{"b FixedUpdate", "a Update", "b Update", "c Update", "a LateUpdate",
                                             "b OnGui", "b OnGui"}));  // layout and repaint passes
  EXPECT_EQ(eng.handlers(Message::Update).size(), 3u);
  EXPECT_EQ(eng.scripts().size(), 5u);

  engine::Object::DestroyImmediate(doomed);
  GameObject::Create("d")->AddComponent<StillUpdates>();
  calls.clear();
  eng.RunFrame(kDt);
  EXPECT_EQ(calls, (std::vector<std::string>{"a Update", "c Update", "d Update", "a LateUpdate",
                                             "d LateUpdate", "b OnGui", "b OnGui"}));
  EXPECT_EQ(eng.handlers(Message::Update).size(), 3u);  // the destroyed slot is gone by the frame's end
  eng.RemoveModule(&gui);
}
