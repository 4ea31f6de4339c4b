// Copies of object trees, and the object operations that build and search them.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/layer_mask.h"
#include "engine/core/log.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "support/recorder.h"

using namespace engine;
using testing_support::Recorder;
using testing_support::RefHolder;

namespace {
constexpr float kDt = 1.0f / 60.0f;

// A coroutine started by name with an argument.
class Counter : public ScriptComponent {
  ENGINE_TYPE(Counter, ScriptComponent)
 public:
  static void Describe(TypeInfo<Counter>& t) { t.method("CountTo", &Counter::CountTo); }
  Coroutine CountTo(int n) {
    for (int i = 0; i < n; ++i) {
      ++count;
      co_await NextFrame{};
    }
  }
  int count = 0;
};
ENGINE_REGISTER_PROGRAM_TYPE(Counter)

struct InstantiateTest : ::testing::Test {
  void SetUp() override {
    Log::SetEcho(false);
    Log::TakeFrameLines();
    Recorder::log.clear();
  }
  void TearDown() override { Log::SetEcho(true); }
  Engine eng;
};
}  // namespace

// A tree with values, an inactive child, a disabled script and references both inside and outside
// the tree: the copy has its own values, points inside at its own parts, keeps the outside ones,
// and wakes in tree order only once all of it exists.
TEST_F(InstantiateTest, CopiesTheTreeWithValuesAndRemapsInnerReferences) {
  GameObject* outside = GameObject::Create("Outside");
  GameObject* root = GameObject::Create("Root");
  root->tag = "Player";
  root->layer = 4;
  root->hideFlags = HideFlags::DontSave;
  root->transform()->setPosition(Vector3(1, 2, 3));
  root->transform()->setLocalEulerAngles(Vector3(0, 90, 0));
  GameObject* leaf = GameObject::Create("Leaf");
  leaf->transform()->SetParent(root->transform(), false);
  leaf->transform()->setLocalPosition(Vector3(0, 0, 2));
  GameObject* off = GameObject::Create("Off");
  off->transform()->SetParent(root->transform(), false);
  off->SetActive(false);
  auto* rec = root->AddComponent<Recorder>();
  rec->counter = 7;
  auto* holder = root->AddComponent<RefHolder>();
  holder->target = leaf->transform();
  holder->script = rec;
  auto* outer = leaf->AddComponent<RefHolder>();
  outer->target = outside->transform();
  leaf->AddComponent<Recorder>()->setEnabled(false);
  Recorder::log.clear();

  GameObject* copy = Object::Instantiate(root);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "Root(Clone)");
  EXPECT_EQ(copy->tag, "Player");
  EXPECT_EQ(copy->layer, 4);
  EXPECT_EQ(copy->hideFlags, HideFlags::DontSave);
  EXPECT_EQ(copy->transform()->parent(), nullptr);
  EXPECT_TRUE(copy->transform()->position() == Vector3(1, 2, 3));
  Transform* copyLeaf = copy->transform()->Find("Leaf");
  ASSERT_NE(copyLeaf, nullptr);
  EXPECT_NE(copyLeaf, leaf->transform());
  EXPECT_TRUE(copyLeaf->position() == Vector3(3, 2, 3));  // forward turned to +x
  Transform* copyOff = copy->transform()->Find("Off");
  ASSERT_NE(copyOff, nullptr);
  EXPECT_FALSE(copyOff->gameObject()->activeSelf());

  auto* copyRec = copy->GetComponent<Recorder>();
  ASSERT_NE(copyRec, nullptr);
  EXPECT_NE(copyRec, rec);
  EXPECT_EQ(copyRec->counter, 7);
  auto* copyHolder = copy->GetComponent<RefHolder>();
  EXPECT_EQ(copyHolder->target.get(), copyLeaf);
  EXPECT_EQ(copyHolder->script.get(), copyRec);
  EXPECT_EQ(copyLeaf->gameObject()->GetComponent<RefHolder>()->target.get(), outside->transform());
  EXPECT_FALSE(copyLeaf->gameObject()->GetComponent<Recorder>()->enabled());
  // The original is untouched.
  EXPECT_EQ(holder->target.get(), leaf->transform());
  // Awake and OnEnable after the whole copy existed; the disabled one wakes but is not enabled.
  EXPECT_EQ(Recorder::log, (std::vector<std::string>{"0 Root(Clone) Awake", "0 Root(Clone) OnEnable", "0 Leaf Awake"}));

  // The component form returns the copy's counterpart, placed where asked.
  Recorder::log.clear();
  Recorder* again = Object::Instantiate(rec);
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, rec);
  EXPECT_EQ(again->gameObject()->name, "Root(Clone)");
  GameObject* placed = Object::Instantiate(leaf, Vector3(0, 5, 0), Quaternion::identity());
  EXPECT_TRUE(placed->transform()->position() == Vector3(0, 5, 0));
  EXPECT_EQ(placed->transform()->parent(), nullptr);
  eng.RunFrame(kDt);
  EXPECT_EQ(copyRec->counter, 8);  // copies take part in the frame
}

TEST_F(InstantiateTest, ObjectsMadeWithComponentsAndSearchedUpAndDown) {
  GameObject* top = GameObject::Create("Top", {"Recorder", "RefHolder", "NoSuchType"});
  EXPECT_EQ(Log::TakeFrameLines().size(), 1u);  // the unknown name
  ASSERT_EQ(top->components().size(), 3u);
  EXPECT_NE(top->GetComponent<RefHolder>(), nullptr);
  GameObject* mid = GameObject::Create<Recorder>("Mid");
  mid->transform()->SetParent(top->transform(), false);
  GameObject* low = GameObject::Create<Recorder, RefHolder>("Low");
  low->transform()->SetParent(mid->transform(), false);

  auto* lowRec = low->GetComponent<Recorder>();
  EXPECT_EQ(low->GetComponentInParent<Recorder>(), lowRec);
  EXPECT_EQ(low->GetComponentInParent<RefHolder>(), low->GetComponent<RefHolder>());
  EXPECT_EQ(lowRec->GetComponentsInParent<Recorder>().size(), 3u);
  EXPECT_EQ(top->GetComponentsInChildren<Recorder>().size(), 3u);

  mid->SetActive(false);
  EXPECT_EQ(top->GetComponentsInChildren<Recorder>().size(), 1u);  // the inactive branch is left out
  EXPECT_EQ(top->GetComponentsInChildren<Recorder>(true).size(), 3u);
  EXPECT_EQ(low->GetComponentInParent<Recorder>(), top->GetComponent<Recorder>());
  EXPECT_EQ(low->GetComponentsInParent<Recorder>().size(), 1u);
  EXPECT_EQ(low->GetComponentsInParent<Recorder>(true).size(), 3u);
}

TEST_F(InstantiateTest, CoroutineByNameTakesItsArgument) {
  auto* c = GameObject::Create<Counter>("c")->GetComponent<Counter>();
  c->StartCoroutine("CountTo", Value(3));
  EXPECT_EQ(c->count, 1);  // runs to its first wait inside the call
  for (int f = 0; f < 5; ++f) eng.RunFrame(kDt);
  EXPECT_EQ(c->count, 3);
}

TEST(LayerMaskTest, NamesAndMasks) {
  EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
  EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
  EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
  EXPECT_EQ(LayerMask::NameToLayer(""), -1);  // nameless layers are not found by the empty name
  EXPECT_FALSE(LayerMask::SetLayerName(3, "Mine"));
  ASSERT_TRUE(LayerMask::SetLayerName(9, "Reflective"));
  EXPECT_EQ(LayerMask::NameToLayer("Reflective"), 9);
  EXPECT_EQ(LayerMask::LayerToName(9), "Reflective");
  EXPECT_EQ(LayerMask::LayerToName(40), "");
  EXPECT_EQ(LayerMask::GetMask({"Default", "Water", "Nope"}), 0x11);
}
