/*
 * Checks Animation by running an Engine in fixed frames of 0.05 s and comparing clocks, weights
 * and the arm's pose with numbers worked out by hand. Slide makes straight-line clips, Figure
 * builds the object they move, and Frames advances the engine. A frame poses first and moves the
 * clock afterwards, so tests that compare a moving pose with a state's present time call Sample
 * first. The ClipRecipes tests write clips as JSON to a temporary folder and load them through
 * Assets, which is shared and so cleared around each.
 */
#include "engine/anim/animation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/core/coroutine.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/io/assets.h"
#include "engine/core/scene_catalog.h"
#include "engine/scene/scene_loader.h"

using engine::Animation;
using engine::AnimationClip;
using engine::AnimationCurve;
using engine::AnimationState;
using engine::Engine;
using engine::GameObject;
using engine::Keyframe;
using engine::Transform;
using engine::Vector3;
using engine::WrapMode;

namespace {

// Numeric fields for curves to drive, and an Update that moves the arm, to show the order.
class Gadget : public engine::ScriptComponent {
  ENGINE_TYPE(Gadget, engine::ScriptComponent)
 public:
  static void Describe(engine::TypeInfo<Gadget>& t) {
    // Curves reach the fields by these names; label, being text, is the one that no curve can
    // drive.
    t.field("glow", &Gadget::glow)
        .field("count", &Gadget::count)
        .field("lit", &Gadget::lit)
        .field("label", &Gadget::label);
  }
  float glow = 0.5f;
  int count = 0;
  bool lit = false;
  std::string label;

  bool moveInUpdate = false;
  Vector3 seenInLateUpdate;
  // Runs before the animation step, so a playing clip overwrites whatever it drives, and the rest
  // stays at 5.
  void Update() override {
    if (moveInUpdate) transform()->Find("Arm")->setLocalPosition({5, 5, 5});
  }
  // Resumes after Update, each frame: puts the arm's z at 7.
  engine::Coroutine Nudge() {
    for (;;) {
      co_await engine::NextFrame{};
      Transform* a = transform()->Find("Arm");
      a->setLocalPosition({a->localPosition().x, a->localPosition().y, 7});
    }
  }
  // Keeps what the animation step left. It reads Arm in each frame, so the object needs a child of
  // that name.
  void LateUpdate() override { seenInLateUpdate = transform()->Find("Arm")->localPosition(); }
};
ENGINE_REGISTER_PROGRAM_TYPE(Gadget)

constexpr float kDt = 0.05f;

// A clip moving Arm's local x from `from` to `to` over `length` seconds, in a straight line.
std::shared_ptr<AnimationClip> Slide(const char* name, float from, float to, float length = 1,
                                     WrapMode mode = WrapMode::Default) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->wrapMode = mode;
  // The last key also sets the clip's length. With `from` equal to `to` the arm holds still, and
  // the pose shows the weights alone: walk at 2 and run at 4, half each, give 3.
  clip->SetCurve("Arm", Transform::StaticType(), "localPosition.x",
                 AnimationCurve::Linear(0, from, length, to));
  return clip;
}

// Each test gets its own fixture and so its own Engine. The pointers follow the latest Figure
// call; tests that build a figure per case destroy it first, leaving them stale until Figure runs
// again.
struct AnimationTest : ::testing::Test {
  void SetUp() override {
    engine::Log::SetEcho(false);
    engine::Log::TakeFrameLines();
  }
  // The echo setting is static and outlives the fixture, so it is turned back on here.
  void TearDown() override { engine::Log::SetEcho(true); }

  // A figure with an arm (and a hand below it), animated by `clips`.
  Animation* Figure(std::vector<std::shared_ptr<AnimationClip>> clips, bool autoPlay = false) {
    figure = GameObject::Create("Figure");
    arm = GameObject::Create("Arm")->transform();
    arm->SetParent(figure->transform(), false);
    GameObject::Create("Hand")->transform()->SetParent(arm, false);
    gadget = figure->AddComponent<Gadget>();
    auto* a = figure->AddComponent<Animation>();
    a->playAutomatically = autoPlay;
    for (auto& c : clips) a->AddClip(c, c->name);
    return a;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng.RunFrame(kDt);
  }

  Engine eng;
  GameObject* figure = nullptr;
  Transform* arm = nullptr;
  Gadget* gadget = nullptr;
};

TEST_F(AnimationTest, CrossFadeWeightsSumToOneAndTheLoserStops) {
  Animation* a = Figure({Slide("idle", 0, 0), Slide("walk", 2, 2), Slide("run", 4, 4)});
  a->Play("idle");
  Frames(1);
  AnimationState& idle = *(*a)["idle"];
  AnimationState& walk = *(*a)["walk"];
  AnimationState& run = *(*a)["run"];
  // Asked for every frame, as a controller does: the fade keeps one schedule of 0.3 s.
  float last = 0;
  // Six frames of 0.05 s fill the 0.3 s fade: walk's weight is 1/6 after the first, 0.5 after the
  // third and 1 after the sixth. If each call restarted the fade, walk would fall behind.
  for (int f = 1; f <= 6; ++f) {
    a->CrossFade("walk", 0.3f);
    Frames(1);
    EXPECT_NEAR(idle.weight() + walk.weight(), 1, 1e-5) << "frame " << f;
    EXPECT_NEAR(walk.weight(), f * kDt / 0.3f, 1e-4) << "frame " << f;
    EXPECT_GT(walk.weight(), last);
    last = walk.weight();
  }
  // Compared exactly: the fade must end on its target, not on a rounded sum of steps.
  EXPECT_EQ(walk.weight(), 1);
  EXPECT_EQ(idle.weight(), 0);
  // The weights are final after six frames; by the seventh the loser must have stopped.
  Frames(1);
  EXPECT_FALSE(idle.enabled) << "faded out and stopped";
  EXPECT_EQ(idle.time, 0) << "rewound";
  EXPECT_NEAR(arm->localPosition().x, 2, 1e-5);

  // A new fade half-way through another starts every fade afresh: the sum stays one, and the
  // pose is the weights' mix.
  a->CrossFade("run", 0.3f);
  Frames(3);
  a->CrossFade("idle", 0.3f);
  // Six frames complete the new fade and the seventh lets the losers stop. idle holds x at 0, so
  // it adds nothing to the expected mix.
  for (int f = 0; f < 7; ++f) {
    Frames(1);
    EXPECT_NEAR(idle.weight() + walk.weight() + run.weight(), 1, 1e-5) << "frame " << f;
    a->Sample();
    EXPECT_NEAR(arm->localPosition().x, 2 * walk.weight() + 4 * run.weight(), 1e-4)
        << "frame " << f;
  }
  EXPECT_TRUE(idle.enabled);
  EXPECT_FALSE(walk.enabled);
  EXPECT_FALSE(run.enabled);

  // A state playing at weight 0 is stopped by a cross-fade too, not left playing unseen.
  a->Blend("walk", 0, 0);
  a->CrossFade("run", 0.3f);
  Frames(1);
  EXPECT_FALSE(walk.enabled);
}

// Each clip lasts 1 s and runs for 26 frames, 1.3 s. Loop lets the clock run on and wraps just the
// pose, to 0.3; PingPong is 0.3 into its way back, 1 - 0.3 = 0.7. ClampForever holds the clock
// itself at 1.
TEST_F(AnimationTest, WrapModesAfterOnePointThreeSeconds) {
  struct Case {
    WrapMode mode;
    bool playing;
    float time;  // the state's time
    float x;     // the pose at that time (the last one shown once stopped)
  } cases[] = {
      {WrapMode::Loop, true, 1.3f, 0.3f},
      {WrapMode::PingPong, true, 1.3f, 0.7f},
      {WrapMode::ClampForever, true, 1.0f, 1.0f},  // holds the last key and plays on
      {WrapMode::Once, false, 0.0f, 1.0f},         // showed the last key, then stopped and rewound
  };
  for (const Case& c : cases) {
    Animation* a = Figure({Slide("slide", 0, 1, 1, c.mode)});
    a->Play("slide");
    Frames(26);
    AnimationState& s = *(*a)["slide"];
    SCOPED_TRACE(engine::WrapModeName(c.mode));
    EXPECT_EQ(s.enabled, c.playing);
    EXPECT_EQ(a->isPlaying(), c.playing);
    EXPECT_NEAR(s.time, c.time, 1e-4);
    // In the Once case no state is enabled by now, so sampling must leave x at 1 although the
    // state's time is back at 0.
    a->Sample();
    EXPECT_NEAR(arm->localPosition().x, c.x, 1e-4);
    GameObject::DestroyImmediate(figure);
  }
}

// The whole part of normalised time counts passes, the fraction is the place within one. PingPong
// runs odd passes backwards: 1.25 gives 1 - 0.25 = 0.75, 2.25 gives 0.25, and 3.0 starts a
// backward pass at 1.
TEST_F(AnimationTest, LoopAndPingPongTimesWrapAtEveryPass) {
  const struct {
    WrapMode mode;
    float time, sampled;
  } cases[] = {
      {WrapMode::Loop, 0.25f, 0.25f},     {WrapMode::Loop, 2.5f, 0.5f},
      {WrapMode::Loop, 3.0f, 0.0f},       {WrapMode::PingPong, 1.25f, 0.75f},
      {WrapMode::PingPong, 2.25f, 0.25f}, {WrapMode::PingPong, 3.0f, 1.0f},
  };
  Animation* a = Figure({Slide("slide", 0, 2, 2)});  // x = time
  AnimationState& s = *(*a)["slide"];
  a->Play("slide");
  for (auto& c : cases) {
    s.wrapMode = c.mode;
    s.setNormalizedTime(c.time);  // clip of 2 s: normalised time c.time is time 2 * c.time
    EXPECT_NEAR(s.normalizedTime(), c.time, 1e-6);
    a->Sample();
    EXPECT_NEAR(arm->localPosition().x, 2 * c.sampled, 1e-4)
        << engine::WrapModeName(c.mode) << " at " << c.time;
  }
}

// The expected time is start + frames × 0.05 × speed: 4 frames at speed 2 give 0.4, and 10 frames
// backwards from 1 give 0.5. Thirty backwards would reach -0.5 but are held at 0, with the state
// still enabled.
TEST_F(AnimationTest, SpeedScalesTheClockAndNegativeSpeedPlaysBackwards) {
  const struct {
    float speed, start;
    WrapMode mode;
    int frames;
    float time;
  } cases[] = {
      {2, 0, WrapMode::Loop, 4, 0.4f},
      {0.5f, 0, WrapMode::Loop, 10, 0.25f},
      {-1, 1, WrapMode::ClampForever, 10, 0.5f},
      {-1, 1, WrapMode::ClampForever, 30, 0.0f},  // back at the first key, held there
  };
  for (auto& c : cases) {
    Animation* a = Figure({Slide("slide", 0, 1, 1, c.mode)});
    AnimationState& s = *(*a)["slide"];
    a->Play("slide");
    s.speed = c.speed;
    s.time = c.start;
    Frames(c.frames);
    EXPECT_NEAR(s.time, c.time, 1e-4) << "speed " << c.speed << ", " << c.frames << " frames";
    EXPECT_TRUE(s.enabled);
    a->Sample();
    EXPECT_NEAR(arm->localPosition().x, c.time, 1e-4);
    GameObject::DestroyImmediate(figure);
  }
}

// The upper layer takes its weight first, and layer 0 shares the rest in proportion to its
// weights. Overlay at 0.6 gives 1.8 + 0.4 = 2.2. With overlay at 0.5 and side at 3, layer 0
// averages (1 + 15) / 4 = 4, so x is 1.5 + 2 = 3.5.
TEST_F(AnimationTest, LayersTakeWeightFromTheTopAndTheRestGoesDown) {
  // base drives x to 1 and y to 1; overlay drives x to 3 only; side drives x to 5 on layer 0.
  auto base = Slide("base", 1, 1);
  // Shares are worked out per property: overlay has no y curve, so even at full weight it hides
  // nothing of y.
  base->SetCurve("Arm", Transform::StaticType(), "localPosition.y",
                 AnimationCurve::Constant(0, 1, 1));
  const struct {
    const char* what;
    float overlay, side;  // weights; base plays at weight 1 on layer 0
    float x, y;
  } cases[] = {
      {"a full upper layer hides the lower one", 1, 0, 3, 1},
      {"a partial upper layer leaves the rest below", 0.6f, 0, 0.6f * 3 + 0.4f * 1, 1},
      {"one layer's weights are normalised", 0, 1, (1 + 5) / 2.0f, 1},
      {"both at once", 0.5f, 3, 0.5f * 3 + 0.5f * (1 * 1 + 3 * 5) / 4.0f, 1},
  };
  for (auto& c : cases) {
    Animation* a = Figure({base, Slide("overlay", 3, 3), Slide("side", 5, 5)});
    (*a)["overlay"]->layer = 1;
    a->Play("base");
    for (auto [name, w] : {std::pair{"overlay", c.overlay}, std::pair{"side", c.side}}) {
      if (w <= 0) continue;
      (*a)[name]->enabled = true;
      (*a)[name]->setWeight(w);
    }
    Frames(1);
    EXPECT_NEAR(arm->localPosition().x, c.x, 1e-4) << c.what;
    EXPECT_NEAR(arm->localPosition().y, c.y, 1e-4) << c.what << ": y is driven by the base alone";
    GameObject::DestroyImmediate(figure);
  }
}

TEST_F(AnimationTest, ALoneStateBelowFullWeightMixesWithTheRestPoseAndRotationsMixAsRotations) {
  auto turn = std::make_shared<AnimationClip>();
  turn->name = "turn";
  turn->SetCurve("Arm", Transform::StaticType(), "localEulerAngles.y",
                 AnimationCurve::Constant(0, 1, 90));
  Animation* a = Figure({turn, Slide("slide", 4, 4)});
  // Moved after the clips are added but before anything plays, so the rest value is 2. A rest
  // value taken when the clips were added would be 0, and x would come to 2, not 3.
  arm->setLocalPosition({2, 0, 0});
  a->Blend("slide", 0.5f, 0);
  a->Blend("turn", 0.5f, 0);
  (*a)["turn"]->layer = 1;
  Frames(1);
  EXPECT_NEAR(arm->localPosition().x, 3, 1e-4) << "half of 4 and half of the rest value 2";
  EXPECT_NEAR(arm->localEulerAngles().y, 45, 1e-3) << "half way from rest to a quarter turn";
  EXPECT_NEAR(arm->localEulerAngles().x, 0, 1e-3);
}

// The numbers show the order within a frame: Update sets (5, 5, 5), the coroutine makes z 7, the
// clip sets x to 1 and z to 2, and LateUpdate reads (1, 5, 2).
TEST_F(AnimationTest, TheStepComesAfterUpdateAndBeforeLateUpdate) {
  auto slide = Slide("slide", 1, 1, 1, WrapMode::Loop);
  slide->SetCurve("Arm", Transform::StaticType(), "localPosition.z",
                  AnimationCurve::Constant(0, 1, 2));
  Animation* a = Figure({slide});
  gadget->moveInUpdate = true;
  gadget->StartCoroutine(gadget->Nudge());
  a->Play("slide");
  // Nudge waits before it writes, so it needs a frame to get past its first wait.
  Frames(2);
  // Update put the arm at (5, 5, 5) and the coroutine its z at 7; the animation drives x and z
  // and overrides both, leaving y.
  EXPECT_EQ(gadget->seenInLateUpdate, Vector3(1, 5, 2));
  a->Stop();
  Frames(1);
  EXPECT_EQ(gadget->seenInLateUpdate, Vector3(5, 5, 7)) << "stopped: the scripts own the arm again";
  a->Play("slide");
  // Play comes first, so that what keeps the arm still is the disabled component and not a stopped
  // state.
  a->setEnabled(false);
  Frames(1);
  EXPECT_EQ(gadget->seenInLateUpdate, Vector3(5, 5, 7)) << "a disabled animation writes nothing";
}

TEST_F(AnimationTest, CurvesDriveNumericFieldsAndLeaveOutWhatTheyCannotReach) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = "gadget";
  // An empty path is the animated object itself. Values are converted to the field's type: at 0.76
  // the count curve gives 7.6, stored as 8, and the lit curve gives 0.76, stored as true.
  clip->SetCurve("", Gadget::StaticType(), "glow", AnimationCurve::Linear(0, 0, 1, 2));
  clip->SetCurve("", Gadget::StaticType(), "count", AnimationCurve::Linear(0, 0, 1, 10));
  clip->SetCurve("", Gadget::StaticType(), "lit", AnimationCurve::Linear(0, 0, 1, 1));
  // This curve and the one for Finger reach nothing they can drive: both are logged and left out,
  // while the clip's other curves still play.
  clip->SetCurve("", Gadget::StaticType(), "label", AnimationCurve::Constant(0, 1, 1));
  clip->SetCurve("Arm/Hand/Finger", Transform::StaticType(), "localScale.x",
                 AnimationCurve::Constant(0, 1, 3));
  clip->SetCurve("Arm/Hand", Transform::StaticType(), "localScale.z",
                 AnimationCurve::Constant(0, 1, 3));
  Animation* a = Figure({clip});
  a->Play("gadget");
  (*a)["gadget"]->time = 0.76f;
  // The pose is taken before the clock moves: glow is 2 × 0.76 = 1.52, where a step taken first
  // would give 1.62.
  Frames(1);
  EXPECT_NEAR(gadget->glow, 1.52f, 1e-4);
  EXPECT_EQ(gadget->count, 8) << "whole-number fields take the nearest value";
  EXPECT_TRUE(gadget->lit);
  EXPECT_EQ(arm->Find("Hand")->localScale(), Vector3(1, 1, 3));
  std::string log;
  for (auto& line : engine::Log::TakeFrameLines()) log += line + "\n";
  EXPECT_NE(log.find("'Arm/Hand/Finger', which is not below it"), std::string::npos) << log;
  EXPECT_NE(log.find("label is not a number"), std::string::npos) << log;

  // Half weight: half-way between the rest value and the curve's.
  a->Blend("gadget", 0.5f, 0);
  (*a)["gadget"]->time = 1;
  Frames(1);
  // The rest value is still the 0.5 from before the clip played. Mixing with the 1.52 left by the
  // earlier frame would give 1.76.
  EXPECT_NEAR(gadget->glow, 0.5f * 0.5f + 0.5f * 2, 1e-4);
}

TEST_F(AnimationTest, PlayAutomaticallyAndOperationsByName) {
  auto idle = Slide("idle", 0, 0, 1, WrapMode::Loop);
  // Built by hand, not with Figure, because the clips must arrive as fields while the object is
  // inactive; activating it is what starts the default clip.
  figure = GameObject::Create("Figure");
  GameObject::Create("Arm")->transform()->SetParent(figure->transform(), false);
  auto* a = figure->AddComponent<Animation>();
  EXPECT_FALSE(a->Play()) << "no default clip";
  figure->SetActive(false);
  a->clip = idle;
  a->clips = {Slide("walk", 2, 2, 1, WrapMode::Loop)};
  figure->SetActive(true);
  EXPECT_TRUE(a->IsPlaying("idle")) << "the default clip plays when the animation is enabled";
  EXPECT_EQ(a->GetClipCount(), 2);
  // The class table names the operations, as callers by name (and the trace's `set`) reach them.
  auto call = [a](const char* op, engine::Value arg) {
    // An argument of {} stands for none given: Stop then ends every state and Play starts the
    // default clip. CrossFade and Blend get just a name, so their other arguments take defaults.
    Animation::StaticType().FindMethod(op)->call(a, arg);
  };
  call("CrossFade", "walk");
  EXPECT_TRUE((*a)["walk"]->fading());
  call("Stop", {});
  EXPECT_FALSE(a->isPlaying());
  call("Play", {});
  EXPECT_TRUE(a->IsPlaying("idle"));
  call("Blend", "walk");
  EXPECT_TRUE(a->IsPlaying("walk") && a->IsPlaying("idle"));
  EXPECT_EQ(Animation::StaticType().FindField("wrapMode")->read(a), engine::Value("Default"));

  // Added by a script and given its clip afterwards: it starts at the next animation step.
  auto* late = GameObject::Create("Late")->AddComponent<Animation>();
  // The component was already enabled without a clip, so assigning one starts nothing by itself;
  // the next frame picks it up.
  late->clip = Slide("idle", 0, 0);
  EXPECT_FALSE(late->isPlaying());
  Frames(1);
  EXPECT_TRUE(late->IsPlaying("idle"));
}

// ---- clip recipes ------------------------------------------------------------------------

class ClipRecipes : public AnimationTest {
 protected:
  void TearDown() override {
    engine::Assets::Clear();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    AnimationTest::TearDown();
  }
  // Writes `clips` as the manifest of a new folder, makes Assets use that folder alone, and
  // returns the manifest's path for checking error texts. Call it once per test: dir_ remembers
  // one folder for TearDown to remove.
  std::string Folder(const nlohmann::json& clips) {
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("clip_test_" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ / "figure.assets.json") << nlohmann::json{{"clip", clips}}.dump(1);
    engine::Assets::Clear();
    engine::Assets::AddFolder(dir_.string());
    return (dir_ / "figure.assets.json").string();
  }
  std::filesystem::path dir_;
};

TEST_F(ClipRecipes, ABadRecipeIsRefusedWithFileAndPlace) {
  using nlohmann::json;
  // Starts from a valid curve and overwrites or adds the fields in `extra`, so a case breaks just
  // what it names.
  auto curve = [](json extra) {
    json c = {{"path", "Arm"}, {"property", "localPosition.x"}, {"keys", {{0, 0}, {1, 1}}}};
    c.update(extra);
    return c;
  };
  // Places count from 0: in "backwards" the second curve's second key is at fault, hence
  // curves/1/keys/1.
  const struct {
    const char* name;
    json recipe;
    const char* place;
    const char* says;
  } cases[] = {
      {"empty_step",
       {{"curves", {curve({{"path", "Arm//Hand"}})}}},
       "curves/0/path",
       "child names"},
      {"rooted", {{"curves", {curve({{"path", "/Arm"}})}}}, "curves/0/path", "child names"},
      {"bad_axis",
       {{"curves", {curve({{"property", "localPosition.w"}})}}},
       "curves/0/property",
       "localScale.z"},
      {"no_type",
       {{"curves", {curve({{"component", "Nothing"}})}}},
       "curves/0/component",
       "unknown component"},
      {"no_field",
       {{"curves", {curve({{"component", "Gadget"}, {"property", "shine"}})}}},
       "curves/0/property",
       "Gadget has no field"},
      {"short_key",
       {{"curves", {curve({{"keys", {{0, 0}, {0.5}}}})}}},
       "curves/0/keys/1",
       "[time, value]"},
      {"text_key",
       {{"curves", {curve({{"keys", {{0, "up"}}}})}}},
       "curves/0/keys/0",
       "finite numbers"},
      {"backwards",
       {{"curves",
         {curve(json::object()), curve({{"path", "Leg"}, {"keys", {{1, 0}, {0.5, 1}}}})}}},
       "curves/1/keys/1",
       "forward in time"},
      {"early", {{"curves", {curve({{"keys", {{-1, 0}}}})}}}, "curves/0/keys/0", "0 or later"},
      {"no_keys",
       {{"curves", {curve({{"keys", json::array()}})}}},
       "curves/0/keys",
       "array of keys"},
      {"misspelt",
       {{"curves", {curve({{"tangent", "smooth"}})}}},
       "curves/0",
       "unknown field 'tangent'"},
      {"bad_tangents", {{"curves", {curve({{"tangents", "wavy"}})}}}, "curves/0", "'tangents'"},
      {"twice",
       {{"curves", {curve(json::object()), curve(json::object())}}},
       "curves/1",
       "a second curve"},
      {"bad_mode",
       {{"wrapMode", "Sometimes"}, {"curves", {curve(json::object())}}},
       "wrapMode",
       "PingPong"},
      {"too_short",
       {{"length", 0.5}, {"curves", {curve(json::object())}}},
       "length",
       "before the last key"},
      {"no_curves", json::object(), "'curves'", "missing"},
  };
  json all = json::object();
  for (auto& c : cases) all[c.name] = c.recipe;
  // All the bad recipes share one file, and this call stands outside the try: adding the folder
  // must not throw, and each fault must surface when its own clip is asked for.
  const std::string file = Folder(all);
  for (auto& c : cases) {
    try {
      engine::Assets::Get(std::string("clip/") + c.name);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const engine::AssetError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("clip/" + std::string(c.name)), std::string::npos) << what;
      EXPECT_NE(what.find(file), std::string::npos) << what;
      EXPECT_NE(what.find(c.place), std::string::npos) << c.name << ": " << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << c.name << ": " << what;
    }
  }
}

TEST_F(ClipRecipes, AGoodRecipeReadsWithItsTangentsAndLength) {
  Folder({{"walk",
           {{"wrapMode", "Loop"},
            {"curves",
             {{{"path", "Arm"},
               {"property", "localEulerAngles.x"},
               {"tangents", "smooth"},
               {"keys", {{0, 0}, {0.25, 20}, {0.75, -20}, {1, 0}}}},
              {{"path", ""},
               {"component", "Gadget"},
               {"property", "glow"},
               {"tangents", "linear"},
               {"keys", {{0, 0}, {0.5, 1, 7, 7}}}}}}}}});
  auto walk = engine::Assets::Get<AnimationClip>("walk");
  EXPECT_EQ(walk->wrapMode, WrapMode::Loop);
  EXPECT_EQ(walk->length, 1) << "the last key";
  const auto& swing = walk->curves()[0].curve;
  EXPECT_EQ(walk->curves()[0].channel, engine::TransformChannel::EulerX);
  // Smooth through the neighbours, and across the loop's seam (from -20 at 0.75 to 20 at 1.25).
  EXPECT_NEAR(swing[1].outTangent, (-20 - 0) / 0.75f, 1e-4);
  // In a loop the key at 0.75 also counts as one at -0.25, so the slope is (20 + 20) / 0.5 = 80.
  // The last key is the same moment one pass later and needs the same slope, or the swing would
  // kink there.
  EXPECT_NEAR(swing[0].outTangent, 40 / 0.5f, 1e-4);
  EXPECT_NEAR(swing[3].inTangent, swing[0].outTangent, 1e-4);
  const auto& glow = walk->curves()[1].curve;
  EXPECT_EQ(walk->curves()[1].component, &Gadget::StaticType());
  EXPECT_NEAR(glow[0].outTangent, 2, 1e-5) << "linear towards the next key";
  // A key of four numbers brings its own tangents; "linear" would have made this one 2.
  EXPECT_EQ(glow[1].inTangent, 7) << "given tangents are kept";
}

}  // namespace

namespace {

TEST_F(ClipRecipes, ASceneSetsTheAnimationAndIsRefusedForABadClip) {
  const std::string manifest = Folder(
      {{"wave",
        {{"curves",
          {{{"path", "Arm"}, {"property", "localEulerAngles.z"}, {"keys", {{0, 0}, {1, 90}}}}}}}},
       {"broken",
        {{"curves",
          {{{"path", "Arm"}, {"property", "localEulerAngles.z"}, {"keys", {{1, 0}, {0, 90}}}}}}}}});
  // The Animation is the first component of the first object, which is why the error below points
  // to /objects/0/components/0/clip.
  auto scene = [](const char* clip) {
    return std::string(
               R"({"objects": [{"name": "Figure", "children": [{"name": "Arm"}], "components": [
        {"type": "Animation", "clip": {"asset": "clip/)") +
           clip + R"("}, "wrapMode": "PingPong", "playAutomatically": true}]}]})";
  };
  std::ofstream(dir_ / "figure.scene.json") << scene("wave");
  eng.scenes().AddFolder(dir_.string());
  eng.LoadScene("figure");
  // No frame has run since the load, so loading alone must have started the clip.
  EXPECT_TRUE(GameObject::Find("Figure")->GetComponent<Animation>()->isPlaying())
      << "from Awake on";
  auto* a = GameObject::Find("Figure")->GetComponent<Animation>();
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->IsPlaying("wave"));
  EXPECT_EQ((*a)["wave"]->wrapMode, WrapMode::PingPong)
      << "the animation's mode over the clip's Default";
  try {
    // The same file gets new text, so the second load must read it again, not reuse the first
    // scene.
    std::ofstream(dir_ / "figure.scene.json") << scene("broken");
    eng.LoadScene("figure");
    ADD_FAILURE() << "accepted";
  } catch (const engine::SceneError& e) {
    const std::string what = e.what();
    // The scene's error carries the clip's inside it: where the scene asks for the clip, then the
    // manifest and the key that goes back in time.
    for (const std::string& part :
         {(dir_ / "figure.scene.json").string() + ": /objects/0/components/0/clip", manifest,
          std::string("curves/0/keys/1")})
      EXPECT_NE(what.find(part), std::string::npos) << what;
  }
}

}  // namespace
