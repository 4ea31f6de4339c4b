/*
 * Starts coroutines on a single Waiter component and checks in which frame each part of them runs
 * and what ends them. The coroutines append the frame number and a word to notes, and the tests
 * compare those lines after running a chosen number of frames of 1/60 s. The first RunFrame is
 * frame 0 at time 0, so after the opening Frames(1) anything a test starts is still noted under
 * frame 0 until the next frame runs.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/core/time.h"

using namespace engine;

namespace {
constexpr float kDt = 1.0f / 60.0f;

class Waiter : public ScriptComponent {
  ENGINE_TYPE(Waiter, ScriptComponent)
 public:
  std::vector<std::string> notes;
  bool startInUpdate = false;
  void Note(const std::string& s) { notes.push_back(std::to_string(Time::frameCount()) + " " + s); }
  void Update() override {
    // One-shot: the flag is cleared before the start, so later Updates do not add a second
    // EveryFrame loop.
    if (!startInUpdate) return;
    startInUpdate = false;
    StartCoroutine(EveryFrame());
  }

  Coroutine WaitTwoSeconds() {
    Note("before");
    co_await WaitForSeconds{2.0f};
    Note("after");
  }
  Coroutine EveryFrame() {
    for (;;) {
      Note("tick");
      co_await NextFrame{};
    }
  }
  Coroutine Inner() {
    co_await NextFrame{};
    co_await NextFrame{};
    Note("inner done");
  }
  Coroutine Outer() {
    // Awaiting the started coroutine holds Outer back until Inner has run to its end.
    co_await StartCoroutine(Inner());
    Note("outer done");
  }
  Coroutine Throws() {
    co_await NextFrame{};
    throw std::runtime_error("coroutine failed");
  }
  Coroutine Fixed() {
    co_await WaitForFixedUpdate{};
    // Inside a fixed step deltaTime reports the fixed step, so equality shows where the wait
    // resumed.
    Note(Time::deltaTime() == Time::fixedDeltaTime() ? "fixed" : "not fixed");
  }
};
}  // namespace

struct CoroutineTest : ::testing::Test {
  void SetUp() override {
    Log::SetEcho(false);
    Log::TakeFrameLines();
    w = GameObject::Create("w")->AddComponent<Waiter>();
  }
  void TearDown() override { Log::SetEcho(true); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng.RunFrame(kDt);
  }
  Engine eng;
  Waiter* w = nullptr;
};

TEST_F(CoroutineTest, FirstPartRunsInsideStartCoroutineAndTwoSecondsResumeOnTime) {
  Frames(1);  // frame 0 at time 0
  w->StartCoroutine(w->WaitTwoSeconds());
  EXPECT_EQ(w->notes, (std::vector<std::string>{"0 before"}));
  Frames(119);  // frames 1..119: times below 2 s
  EXPECT_EQ(w->notes.size(), 1u);
  Frames(1);  // frame 120 is the first whose time reaches 2 s
  EXPECT_EQ(w->notes.back(), "120 after");
  EXPECT_EQ(eng.coroutineCount(), 0u);
}

TEST_F(CoroutineTest, NextFrameWaitsAFrameAndNestedWaitsEndInOrder) {
  Frames(1);
  w->StartCoroutine(w->EveryFrame());
  Frames(2);
  EXPECT_EQ(w->notes, (std::vector<std::string>{"0 tick", "1 tick", "2 tick"}));
  w->StopAllCoroutines();
  w->notes.clear();
  w->StartCoroutine(w->Outer());
  Frames(4);
  // Outer starts in frame 2; Inner's two waits end in frames 3 and 4, and Outer resumes one frame
  // later, in 5.
  EXPECT_EQ(w->notes, (std::vector<std::string>{"4 inner done", "5 outer done"}));
  // Started from an Update, before that frame's coroutines resume: the wait still ends a frame on.
  w->notes.clear();
  w->startInUpdate = true;
  Frames(3);
  EXPECT_EQ(w->notes, (std::vector<std::string>{"7 tick", "8 tick", "9 tick"}));
}

TEST_F(CoroutineTest, DeactivationStopsCoroutinesButDisablingDoesNot) {
  Frames(1);
  w->StartCoroutine(w->EveryFrame());
  w->setEnabled(false);
  Frames(1);
  EXPECT_EQ(w->notes.size(), 2u);  // still ticking while disabled
  w->gameObject()->SetActive(false);
  w->gameObject()->SetActive(true);
  Frames(2);
  EXPECT_EQ(w->notes.size(), 2u);
  // Starting on an inactive object is refused with a log line.
  w->gameObject()->SetActive(false);
  EXPECT_FALSE(w->StartCoroutine(w->EveryFrame()));
  EXPECT_EQ(Log::TakeFrameLines().size(), 1u);
}

TEST_F(CoroutineTest, DestroyingTheOwnerEndsItsCoroutines) {
  Frames(1);
  w->StartCoroutine(w->EveryFrame());
  Object::Destroy(w->gameObject());
  Frames(1);
  EXPECT_EQ(eng.coroutineCount(), 0u);
}

TEST_F(CoroutineTest, AnExceptionEndsOnlyThatCoroutine) {
  Frames(1);
  w->StartCoroutine(w->Throws());
  w->StartCoroutine(w->EveryFrame());
  Frames(2);
  // EveryFrame's ticks in frames 0, 1 and 2; the throw in frame 1 does not cost it one.
  EXPECT_EQ(w->notes.size(), 3u);
  auto lines = Log::TakeFrameLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("coroutine failed"), std::string::npos);
  EXPECT_EQ(eng.coroutineCount(), 1u);
}

TEST_F(CoroutineTest, FixedUpdateWaitResumesInsideTheNextFixedStep) {
  Frames(1);
  w->StartCoroutine(w->Fixed());
  Frames(1);  // time 1/60: no step yet
  EXPECT_TRUE(w->notes.empty());
  Frames(1);  // time 2/60 passes the step at 0.02
  // The step at 0.02 s lies between frame 1 (about 0.0167 s) and frame 2 (about 0.0333 s).
  EXPECT_EQ(w->notes, (std::vector<std::string>{"2 fixed"}));
}
