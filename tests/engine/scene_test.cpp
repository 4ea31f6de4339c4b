/*
 * Runs scene files through a real engine and checks what comes out: the objects and their values,
 * the order of lifecycle calls, the references, and the wording of refusals. A test writes JSON
 * into a temporary folder, registers that folder with the engine's scene catalog, then loads
 * either directly with LoadScene, which acts at once and throws on a bad file, or through
 * Application::LoadLevel, which waits for the next frame and logs. Results are read back through
 * GameObject::Find, ValuePaths and the static log that Recorder components append to. That log,
 * the engine's Log and the loaded scene are shared state, so the fixture empties both logs first
 * and tests empty them again just before the step they measure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio_source.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/scene_catalog.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/value_paths.h"
#include "support/recorder.h"

using namespace engine;
using testing_support::Recorder;

namespace {
constexpr float kDt = 1.0f / 60.0f;

struct SceneTest : ::testing::Test {
  void SetUp() override {
    Log::SetEcho(false);
    // Taking the lines also empties the buffer. Tests here compare the number of logged lines
    // exactly, so one left over from an earlier test would fail them.
    Log::TakeFrameLines();
    Recorder::log.clear();
    // The process id keeps test processes that run side by side out of each other's folder, which
    // TearDown deletes whole.
    dir = std::filesystem::temp_directory_path() / ("scene_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    Log::SetEcho(true);
    std::filesystem::remove_all(dir);
  }
  // The stream is a temporary, so the file is flushed and closed before the folder is registered.
  // Writing a name again replaces its text, which the looping tests rely on when they reuse "bad"
  // and "curve". The folder is added after each write, so call this before asking for the scene.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / (name + ".scene.json")) << text;
    eng.scenes().AddFolder(dir.string());
  }
  Engine eng;
  std::filesystem::path dir;
};

// A has an active child placed one unit along its own z axis. B is inactive and its Recorder is
// disabled as well, so B should add nothing to the call log.
const char* kTwoObjects = R"({"objects": [
  {"name": "A", "tag": "Player", "layer": 3, "position": [1, 2, 3], "rotation": [0, 90, 0],
   "components": [{"type": "Recorder", "counter": 4}],
   "children": [{"name": "Child", "position": [0, 0, 1], "components": [{"type": "Recorder"}]}]},
  {"name": "B", "active": false, "components": [{"type": "Recorder", "enabled": false}]}
]})";
}  // namespace

// No frame is run here: LoadScene has built the tree and made the Awake and OnEnable calls by the
// time it returns.
TEST_F(SceneTest, BuildsObjectsInFileOrderWithTheirValues) {
  Write("two", kTwoObjects);
  eng.LoadScene("two");
  GameObject* a = GameObject::Find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag, "Player");
  EXPECT_EQ(a->layer, 3);
  EXPECT_EQ(a->GetComponent<Recorder>()->counter, 4);
  // The child sits one unit along the parent's forward, which +90 about y turns to +x.
  GameObject* child = GameObject::Find("A/Child");
  ASSERT_NE(child, nullptr);
  // The local offset (0, 0, 1) becomes (1, 0, 0) in the world, and added to A's (1, 2, 3) it gives
  // (2, 2, 3).
  EXPECT_TRUE(child->transform()->position() == Vector3(2, 2, 3));
  EXPECT_EQ(GameObject::Find("B"), nullptr);  // inactive
  // Awake and OnEnable in file order, for active components only.
  EXPECT_EQ(Recorder::log, (std::vector<std::string>{"0 A Awake", "0 A OnEnable", "0 Child Awake", "0 Child OnEnable"}));
  EXPECT_EQ(Application::loadedLevelName(), "two");
}

TEST_F(SceneTest, LoadLevelHappensAtTheNextFrameAndKeepsClassValues) {
  Write("two", kTwoObjects);
  Write("empty", R"({"objects": []})");
  eng.LoadScene("two");
  eng.RunFrame(kDt);
  // Set after the first scene is up, so finding 42 after the switch shows that a load does not
  // reset static values.
  Recorder::classValue = 42;
  Recorder::log.clear();
  Application::LoadLevel("empty");
  Application::LoadLevel("nowhere");  // unknown: logged, ignored
  Application::LoadLevel("empty");    // repeated: loads once
  // The requests have been made but no frame has run, so the old scene must still be whole.
  EXPECT_EQ(Application::loadedLevelName(), "two");
  EXPECT_NE(GameObject::Find("A"), nullptr);
  auto lines = Log::TakeFrameLines();
  // The unknown name is reported by the call itself, before the next frame, and the two valid
  // requests log nothing.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("nowhere"), std::string::npos);
  eng.RunFrame(kDt);
  EXPECT_EQ(Application::loadedLevelName(), "empty");
  EXPECT_EQ(GameObject::Find("A"), nullptr);
  EXPECT_EQ(Recorder::classValue, 42);
  // The whole tree is disabled before any of it is destroyed, parent before child in both rounds.
  // B is missing because it was never active, so it gets neither call.
  EXPECT_EQ(Recorder::log, (std::vector<std::string>{"1 A OnDisable", "1 Child OnDisable", "1 A OnDestroy",
                                                     "1 Child OnDestroy"}));
  // The frame that performs the load does not add its own time step to the new level's clock.
  EXPECT_FLOAT_EQ(Time::timeSinceLevelLoad(), 0.0f);
}

// Kept by a call on the child's component: the whole tree under its root stays, with its
// components untouched, and the rest of the scene goes.
TEST_F(SceneTest, AnObjectKeptOnLoadKeepsItsRootAndTheRootsChildren) {
  Write("kept", R"({"objects": [
    {"name": "Kept", "components": [{"type": "Recorder"}],
     "children": [{"name": "Child", "components": [{"type": "Recorder", "counter": 7}]}]},
    {"name": "Gone", "components": [{"type": "Recorder"}]}
  ]})");
  Write("empty", R"({"objects": []})");
  eng.LoadScene("kept");
  eng.RunFrame(kDt);
  // Given a component two steps below the scene's top level, not the root itself, so the call has
  // to climb to Kept for the parent to survive.
  Object::DontDestroyOnLoad(GameObject::Find("Kept/Child")->GetComponent<Recorder>());
  Recorder::log.clear();
  Application::LoadLevel("empty");
  eng.RunFrame(kDt);
  ASSERT_EQ(Application::loadedLevelName(), "empty");
  EXPECT_EQ(GameObject::Find("Gone"), nullptr);
  ASSERT_NE(GameObject::Find("Kept"), nullptr);
  GameObject* child = GameObject::Find("Kept/Child");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->transform()->parent(), GameObject::Find("Kept")->transform());
  // The same component, counting on from the scene's 7 through both frames' updates.
  const auto counter = ValuePaths::Read(eng, "Kept/Child:Recorder.counter");
  ASSERT_EQ(counter.size(), 1u);
  EXPECT_EQ(counter[0].second, Value(9));
  std::vector<std::string> endings;
  // The kept recorders go on logging their updates, which are filtered out. Awake stays in the
  // filter because a kept component that was rebuilt would show up by waking again.
  for (const std::string& line : Recorder::log)
    if (line.ends_with("OnDisable") || line.ends_with("OnDestroy") || line.ends_with("Awake")) endings.push_back(line);
  EXPECT_EQ(endings, (std::vector<std::string>{"1 Gone OnDisable", "1 Gone OnDestroy"}));
}

// Holder comes first in the file but points at objects listed after it, so references can be
// resolved only once the later objects exist. A plain ref fills the Transform field from the
// object's path, and the script field names the component it wants.
TEST_F(SceneTest, ReferencesResolveAcrossTheFile) {
  Write("refs", R"({"objects": [
    {"name": "Holder", "components": [{"type": "RefHolder", "target": {"ref": "Later/Leaf"},
                                       "script": {"ref": "Later", "component": "Recorder"}}]},
    {"name": "Later", "components": [{"type": "Recorder"}], "children": [{"name": "Leaf"}]}
  ]})");
  eng.LoadScene("refs");
  auto* holder = GameObject::Find("Holder")->GetComponent<testing_support::RefHolder>();
  EXPECT_EQ(holder->target.get(), GameObject::Find("Later/Leaf")->transform());
  EXPECT_EQ(holder->script.get(), GameObject::Find("Later")->GetComponent<Recorder>());
  // Destroying the parent takes Leaf with it. Both references must then test false although Holder
  // itself lives on, so neither is left pointing at a dead object.
  Object::DestroyImmediate(GameObject::Find("Later"));
  EXPECT_FALSE(holder->target);
  EXPECT_FALSE(holder->script);
}

// Each fault here surfaces only once values, assets or references are resolved: the running scene
// must come through the refused load untouched, and the log must say what and where.
TEST_F(SceneTest, ABadSceneAskedForAtRunTimeLeavesTheRunningSceneAlone) {
  // If AudioSource were not registered, the clip case would be refused for an unknown component
  // type and would never reach the asset lookup it is meant to test.
  ASSERT_NE(Types::Find(AudioSource::StaticType().name), nullptr);
  // The location is a path through the JSON with array indices counted from 0: Z is the first
  // child of the second object, hence /objects/1/children/0. The reason is only a part of the
  // message.
  struct Case {
    const char* text;
    const char* where;
    const char* what;
  };
  // Every case contains an object named X, so a load that failed halfway and left its objects
  // behind would be caught by the search for X below.
  const Case cases[] = {
      {R"({"objects": [{"name": "X"}, {"name": "Y", "children": [{"name": "Z", "components": [
           {"type": "Recorder", "counter": 1.5}]}]}]})",
       "/objects/1/children/0/components/0/counter", "expected a whole number"},
      {R"({"objects": [{"name": "X", "components": [{"type": "AudioSource", "clip": {"asset": "sound/none-such"}}]}]})",
       "/objects/0/components/0/clip", "none-such"},
      {R"({"objects": [{"name": "X", "children": [{"name": "Y"}]},
                       {"name": "H", "components": [{"type": "RefHolder", "target": {"ref": "X/Z"}}]}]})",
       "/objects/1/components/0/target", "dangling reference: no object 'X/Z'"},
      {R"({"objects": [{"name": "X", "components": [{"type": "RefHolder", "script": {"ref": "X"}}]}]})",
       "/objects/0/components/0/script", "has no Recorder"},
      {R"({"objects": [{"name": "X", "components": [{"type": "Transform"}]}]})", "/objects/0/components/0", "Transform"},
  };
  Write("two", kTwoObjects);
  eng.LoadScene("two");
  eng.RunFrame(kDt);
  // This pointer is kept across all the refused loads, and is valid only as long as none of them
  // tears down the running scene.
  Recorder* a = GameObject::Find("A")->GetComponent<Recorder>();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.where);
    Write("bad", k.text);
    // Drops whatever writing and earlier frames logged, so that the single line counted below
    // comes from this load.
    Log::TakeFrameLines();
    const int before = a->counter;
    Application::LoadLevel("bad");
    eng.RunFrame(kDt);
    EXPECT_EQ(Application::loadedLevelName(), "two");
    // Fatal on purpose: if the object was replaced, the counter read through the old pointer would
    // mean nothing.
    ASSERT_EQ(GameObject::Find("A"), a->gameObject());
    EXPECT_EQ(a->counter, before + 1);  // it got this frame's Update
    EXPECT_EQ(GameObject::Find("X"), nullptr);
    auto lines = Log::TakeFrameLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("bad.scene.json: " + std::string(k.where) + ":"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(k.what), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("LoadLevel 'bad'"), std::string::npos) << lines[0];
    // Asked for again: still refused, not said again.
    Application::LoadLevel("bad");
    // The silence covers only a repeat of the same failure. The next case reuses the name "bad"
    // with other text and must be logged again.
    eng.RunFrame(kDt);
    EXPECT_EQ(Application::loadedLevelName(), "two");
    EXPECT_TRUE(Log::TakeFrameLines().empty());
  }
  // A good scene still loads afterwards.
  Write("empty", R"({"objects": []})");
  Application::LoadLevel("empty");
  eng.RunFrame(kDt);
  EXPECT_EQ(Application::loadedLevelName(), "empty");
}

// The scene sets two fields but only one line may appear, so counter, an ordinary field, passes
// without a warning while seen draws one.
TEST_F(SceneTest, AStateFieldSetByASceneIsWarnedAboutByName) {
  Write("state", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "counter": 2, "seen": 7}]}]})");
  eng.LoadScene("state");
  Recorder* r = GameObject::Find("A")->GetComponent<Recorder>();
  EXPECT_EQ(r->seen, 7);  // loaded all the same
  auto lines = Log::TakeFrameLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("state.scene.json: /objects/0/components/0/seen: 'seen' of Recorder is run-time state"),
            std::string::npos)
      << lines[0];
  // Still traced and settable, without a word.
  std::string why;
  EXPECT_TRUE(ValuePaths::Write(eng, "A:Recorder.seen", Value(9), &why)) << why;
  EXPECT_EQ(ValuePaths::Read(eng, "A:Recorder.seen").at(0).second, Value(9));
  EXPECT_TRUE(Log::TakeFrameLines().empty());
}

// A curve is an array of keys [time, value] (flat tangents) or [time, value, in, out]; the
// trace reads it as four numbers a key and a scripted `set` writes it back the same way.
TEST_F(SceneTest, CurvesLoadFromKeyArraysAndRoundTripThroughTheTrace) {
  using testing_support::CurveHolder;
  struct Case {
    const char* text;
    std::vector<Keyframe> keys;
  };
  // The order matters: the last case leaves a curve of four keys in the scene, and the checks
  // after the loop count on it.
  const Case cases[] = {
      {"[]", {}},
      {"[[0.5, 2]]", {{0.5f, 2}}},
      {"[[0, 0], [1, 2, 0.5, -0.25]]", {{0, 0}, {1, 2, 0.5f, -0.25f}}},
      {"[[0, 1], [1, 1], [1, 3], [2, 3]]", {{0, 1}, {1, 1}, {1, 3}, {2, 3}}},  // equal times: a step
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write("curve", std::string(R"({"objects": [{"name": "A", "components": [{"type": "CurveHolder", "curve": )") + c.text + "}]}]}");
    eng.LoadScene("curve");
    CurveHolder* h = GameObject::Find("A")->GetComponent<CurveHolder>();
    ASSERT_EQ(h->curve.length(), static_cast<int>(c.keys.size()));
    for (size_t i = 0; i < c.keys.size(); ++i) {
      const Keyframe& k = h->curve[static_cast<int>(i)];
      // Exact comparison works because values such as 0.5 and -0.25 have exact float forms.
      EXPECT_EQ(std::vector<float>({k.time, k.value, k.inTangent, k.outTangent}),
                std::vector<float>({c.keys[i].time, c.keys[i].value, c.keys[i].inTangent, c.keys[i].outTangent}));
    }
    // Read, cleared, written back: the same keys.
    const Value read = ValuePaths::Read(eng, "A:CurveHolder.curve").at(0).second;
    ASSERT_NE(read.list(), nullptr);
    // The list is flat, with time, value, in and out tangent for each key: two keys read as eight
    // numbers, and an empty curve as an empty list.
    EXPECT_EQ(read.list()->size(), 4 * c.keys.size());
    // A copy, since the component's own curve is overwritten on the next line with a key that no
    // case uses. Only a working write can bring the old keys back.
    const AnimationCurve loaded = h->curve;
    h->curve = AnimationCurve{{9, 9}};
    std::string why;
    EXPECT_TRUE(ValuePaths::Write(eng, "A:CurveHolder.curve", read, &why)) << why;
    EXPECT_EQ(ValuePaths::Read(eng, "A:CurveHolder.curve").at(0).second, read);
    EXPECT_EQ(h->curve.length(), loaded.length());
    // With fewer than two keys there is no segment to interpolate. In both larger cases 0.75 falls
    // between the keys at 0 and 1.
    if (c.keys.size() > 1) {
      EXPECT_FLOAT_EQ(h->curve.Evaluate(0.75f), loaded.Evaluate(0.75f));
    }
  }
  // A `set` that is no curve leaves the curve alone.
  CurveHolder* h = GameObject::Find("A")->GetComponent<CurveHolder>();
  std::string why;
  // Three numbers do not make whole keys of four, the eight numbers make two keys whose times run
  // backwards from 1 to 0, and 2.0 is not a list at all.
  for (const Value& bad : {Value(std::vector<double>{0, 1, 0}), Value(std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0}), Value(2.0)})
    EXPECT_FALSE(ValuePaths::Write(eng, "A:CurveHolder.curve", bad, &why));
  EXPECT_EQ(h->curve.length(), 4);
}

// The text is an owned string because some scenes are generated by the helpers below instead of
// being literals.
struct BadScene {
  std::string text;
  const char* expect;  // part of the message
};

// Objects inside objects, `depth` deep.
std::string NestedScene(int depth) {
  // The opening and closing halves grow together, so the brackets balance at any depth. Depth 1
  // gives one N whose children hold Leaf. Each object adds two JSON levels, its braces and its
  // children array, so a depth of 20000 is far past the limit of 256.
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "{\"name\": \"N\", \"children\": [";
    close += "]}";
  }
  return "{\"objects\": [" + open + "{\"name\": \"Leaf\"}" + close + "]}";
}

// The curve is pasted in as raw JSON, so a case can pass something that is not an array, or keys
// of the wrong shape.
std::string CurveScene(const std::string& curve) {
  return R"({"objects": [{"name": "A", "components": [{"type": "CurveHolder", "curve": )" + curve + "}]}]}";
}

class BadSceneTest : public SceneTest, public ::testing::WithParamInterface<BadScene> {};

// A direct LoadScene reports by throwing, unlike LoadLevel. Only SceneError is caught, so an
// exception of another type fails the test too.
TEST_P(BadSceneTest, IsRefusedWithFileLocationAndReason) {
  Write("bad", GetParam().text);
  try {
    eng.LoadScene("bad");
    FAIL() << "loaded a bad scene";
  } catch (const SceneError& e) {
    std::string what = e.what();
    EXPECT_NE(what.find("bad.scene.json"), std::string::npos) << what;
    EXPECT_NE(what.find(GetParam().expect), std::string::npos) << what;
  }
}

// Faults in the JSON text are located by line and column, faults in well-formed JSON by path. The
// two range cases show the split: 1e400 does not fit a double, so parsing stops at column 41, the
// number's first digit, while 1e39 parses but exceeds the largest float, about 3.4e38, and is
// refused at its field. Where a case expects only a fragment, the rest of the message is left
// open.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    ::testing::Values(
        BadScene{R"({"objects": [ {"name": "A",} ]})", ":1:"},  // line and column of the syntax error
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", "/objects/0/components/0: unknown component type 'Nope'"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "speed": 1}]}]})", "/objects/0/components/0/speed: unknown field"},
        BadScene{R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "counter": "x"}]}]})", "/objects/0/components/0/counter: expected a whole number"},
        BadScene{R"({"objects": [{"name": "A", "position": [1, 2]}]})", "/objects/0/position: expected an array of 3 numbers"},
        BadScene{R"({"objects": [{"name": "A", "colour": 1}]})", "unknown key 'colour'"},
        BadScene{R"({"objects": [{"tag": "x"}]})", "needs a \"name\""},
        BadScene{R"({"things": []})", "unknown key 'things'"},
        BadScene{R"({"objects": [{"name": "H", "components": [{"type": "RefHolder", "target": {"ref": "Gone"}}]}]})", "/objects/0/components/0/target: dangling reference"},
        BadScene{R"({"objects": [{"name": "H", "components": [{"type": "RefHolder", "script": {"ref": "H"}}]}]})", "has no Recorder"},
        BadScene{R"([1, 2])", "a scene is an object"},
        BadScene{R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})", ":1:41: malformed JSON: number 1e400 is beyond the range of a double"},
        BadScene{R"({"objects": [{"name": "A", "position": [0, 1e39, 0]}]})", "/objects/0/position: element 1 is beyond the range of a float"},
        BadScene{NestedScene(20000), "nested more than 256 levels deep"},
        BadScene{CurveScene("1"), "/objects/0/components/0/curve: expected a curve: an array of keys"},
        BadScene{CurveScene("[0, 1]"), "/curve/0: expected a key [time, value] or [time, value, inTangent, outTangent], found number"},
        BadScene{CurveScene("[[0, 1], [2]]"), "/curve/1: expected a key [time, value] or [time, value, inTangent, outTangent], found 1 elements"},
        BadScene{CurveScene("[[0, 1, 0]]"), "found 3 elements"},
        BadScene{CurveScene("[[0, \"x\"]]"), "/curve/0/1: expected a number, found string"},
        BadScene{CurveScene("[[0, 1, 0, 1e39]]"), "/curve/0/3: number 1e+39 is beyond the range of a float"},
        BadScene{CurveScene("[[1, 0], [0.5, 1]]"), "/curve/1: time 0.5 is before the time of the key before it (1): keys go in order of time"}));
