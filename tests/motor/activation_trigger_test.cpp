#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "motor/activation_trigger.h"
#include "motor/motor_fixture.h"

using namespace engine;
using game::ActivationTrigger;
using game::TriggerAction;
using motor_test::Box;
using motor_test::MessageCounter;

namespace {
// A trigger volume at the origin and a capsule that walks through it and back, for real.
struct TriggerTest : motor_test::WorldTest {
  void SetUp() override {
    Box("Floor", {0, -0.5f, 0}, {100, 1, 100});
    GameObject* volume = GameObject::Create("Switch");
    volume->transform()->setPosition({0, 1, 0});
    auto* box = volume->AddComponent<BoxCollider>();
    box->size = Vector3(2, 2, 2);
    box->setIsTrigger(true);
    trigger = volume->AddComponent<ActivationTrigger>();
    target = GameObject::Create("Target");
    counter = target->AddComponent<MessageCounter>();
    walker = Character({-5, 0, 0})->GetComponent<CharacterController>();
    drive.Frame();
  }
  // Through the volume to the other side, then back: two entries.
  void Pass() {
    for (float dx : {10.0f, -10.0f}) {
      for (int i = 0; i < 20; ++i) {
        walker->Move(Vector3(dx / 20, -0.01f, 0));
        drive.Frame();
      }
    }
  }
  ActivationTrigger* trigger = nullptr;
  GameObject* target = nullptr;
  MessageCounter* counter = nullptr;
  CharacterController* walker = nullptr;
};

struct CountCase {
  int remaining;
  bool repeat;
  int acts[4];  // times acted after each of four entries
};
}  // namespace

TEST_F(TriggerTest, ActsOnceItsEntriesRunOutOrOnEveryEntryWhenRepeating) {
  trigger->target = target;
  trigger->action = TriggerAction::Broadcast;
  for (CountCase c : {CountCase{1, false, {1, 1, 1, 1}}, CountCase{2, false, {0, 1, 1, 1}},
                      CountCase{2, true, {1, 2, 3, 4}}, CountCase{3, false, {0, 0, 1, 1}}}) {
    trigger->remaining = c.remaining;
    trigger->repeat = c.repeat;
    counter->fired = 0;
    for (int entry = 0; entry < 4; entry += 2) {
      Pass();
      EXPECT_EQ(counter->fired, c.acts[entry + 1]) << c.remaining << (c.repeat ? " repeating" : "") << " entry " << entry + 2;
    }
  }
}

TEST_F(TriggerTest, EachActionDoesWhatItSaysToTheTarget) {
  // Deactivate and Activate a plain object.
  trigger->target = target;
  trigger->action = TriggerAction::Deactivate;
  trigger->repeat = true;
  Pass();
  EXPECT_FALSE(target->activeSelf());
  trigger->action = TriggerAction::Activate;
  Pass();
  EXPECT_TRUE(target->activeSelf());
  // Enable a behaviour named as the target; its object is the one acted on.
  counter->setEnabled(false);
  trigger->target = counter;
  trigger->action = TriggerAction::Enable;
  Pass();
  EXPECT_TRUE(counter->enabled());
  // Replace: a copy of the source takes the target's place and pose.
  GameObject* source = GameObject::Create("Gate open");
  source->transform()->setPosition({50, 0, 50});
  target->transform()->setPosition({3, 0, 4});
  target->transform()->setEulerAngles({0, 30, 0});
  trigger->target = target;
  trigger->source = source;
  trigger->action = TriggerAction::Replace;
  trigger->repeat = false;  // once: a second entry would find no target and replace the trigger itself
  trigger->remaining = 1;
  Ref<GameObject> old = target;
  Pass();
  EXPECT_FALSE(old);
  std::vector<GameObject*> copies;
  for (auto* t : Object::FindObjectsOfType<Transform>()) {
    if (t->gameObject() != source && t->gameObject()->name.rfind("Gate open", 0) == 0) copies.push_back(t->gameObject());
  }
  ASSERT_FALSE(copies.empty());
  EXPECT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->transform()->position(), Vector3(3, 0, 4));
  EXPECT_NEAR(copies[0]->transform()->eulerAngles().y, 30, 1e-3);
}

TEST_F(TriggerTest, WithNoTargetItActsOnItsOwnObject) {
  trigger->action = TriggerAction::Deactivate;
  Pass();
  EXPECT_FALSE(trigger->gameObject()->activeSelf());
}
