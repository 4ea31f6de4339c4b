// The inspector's model: every kind of field the type table knows round-trips through it, and a
// value of the wrong kind is refused with a message and leaves the field as it was.
#include <filesystem>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/script_component.h"
#include "engine/core/transform.h"
#include "engine/core/type_info.h"
#include "engine/math/color.h"
#include "engine/render/mesh.h"
#include "engine/io/assets.h"
#include "engine/storage/prefs.h"
#include "engine/tools/inspector_model.h"

namespace engine::testing_tools {

// Drives InspectorModel over one component, writing JSON values in and comparing what comes back
// as Value. The fixture builds a Root with a Child beneath it and puts the component on Root, so
// that reference fields have paths to name. Fields are looked up by their described name and then
// go through Write and Read, while the object tree, the class-wide value and the saved entry are
// reached through other calls of the model. The cases of a test share one component, so what one
// case writes is still there for the next.
enum class Gait { Walk, Trot, Gallop };

// One field of each kind.
class Tunable : public ScriptComponent {
  ENGINE_TYPE(Tunable, ScriptComponent)
 public:
  // The names given here are the ones the case tables and Field() look up, so a rename has to be
  // made in both places. best is static and is registered by its address, which is why it is found
  // with FindGlobal and not among the fields.
  static void Describe(TypeInfo<Tunable>& t) {
    t.field("speed", &Tunable::speed)
        .field("count", &Tunable::count)
        .field("on", &Tunable::on)
        .field("offset", &Tunable::offset)
        .field("tint", &Tunable::tint)
        .field("gait", &Tunable::gait)
        .field("label", &Tunable::label)
        .field("target", &Tunable::target)
        .field("anchor", &Tunable::anchor)
        .field("mesh", &Tunable::mesh)
        .global("best", &best);
  }
  float speed = 1;
  int count = 2;
  bool on = false;
  Vector3 offset;
  Color tint = Color::white();
  // Goes through the model as its number: the round trip writes 2 and expects Gallop, so
  // reordering the enumerators would break that check.
  Gait gait = Gait::Walk;
  std::string label = "none";
  Ref<GameObject> target;
  Ref<Transform> anchor;
  std::shared_ptr<Mesh> mesh;
  // Shared by the whole program and not reset between tests, so a test has to write it before
  // relying on its value.
  static inline int best = 0;
};
ENGINE_REGISTER_PROGRAM_TYPE(Tunable)

namespace {

using nlohmann::json;

class InspectorModelTest : public testing::Test {
 protected:
  // The asset folder has to be in place before the mesh case asks for "pillar" by name. Parenting
  // Child gives the path Root/Child that the reference cases use, and leaves Root as the single
  // root the tree test counts.
  void SetUp() override {
    Assets::Clear();
    Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
    GameObject* root = GameObject::Create("Root");
    child_ = GameObject::Create("Child");
    child_->transform()->setParent(root->transform());
    tunable_ = root->AddComponent<Tunable>();
  }
  // Throws on an unknown name instead of returning null, so a misspelt case fails with the name in
  // its message.
  const FieldDesc& Field(const char* name) {
    for (const FieldDesc* f : InspectorModel::Fields(*tunable_))
      if (f->name == name) return *f;
    throw std::runtime_error(std::string("no field ") + name);
  }
  Engine eng_;
  GameObject* child_ = nullptr;
  Tunable* tunable_ = nullptr;
};

TEST_F(InspectorModelTest, EveryFieldKindRoundTrips) {
  struct Case {
    const char* field;
    json value;
    Value reads;  // what the type table reads back
  };
  const std::vector<Case> cases = {
      {"speed", 2.5, Value(2.5)},
      {"count", 7, Value(7)},
      {"on", true, Value(true)},
      {"offset", json::array({1, 2, 3}), Value(std::vector<double>{1, 2, 3})},
      {"tint", json::array({0.5, 0.25, 1, 1}), Value(std::vector<double>{0.5, 0.25, 1, 1})},
      {"gait", 2, Value(2)},
      {"label", "fast", Value("fast")},
      // References read as the form they are written in: the object's path, and a component's type.
      {"target", "Root/Child", Value("Root/Child")},
      {"anchor", json{{"ref", "Root/Child"}}, Value("Root/Child:Transform")},
      {"anchor", "Root:Transform", Value("Root:Transform")},
      {"anchor", "Root/Child:Transform", Value("Root/Child:Transform")},
      {"mesh", "pillar", Value("pillar")},
      {"target", nullptr, Value()},
  };
  // The last write of a field is the one that stands: anchor is written three times and ends on
  // Child, which the checks after the loop rely on, and target ends as null.
  for (const Case& c : cases) {
    std::string why;
    EXPECT_TRUE(InspectorModel::Write(*tunable_, Field(c.field), c.value, &why)) << c.field << ": " << why;
    const Value got = InspectorModel::Read(*tunable_, Field(c.field));
    EXPECT_EQ(got, c.reads) << c.field << ": reads " << (got.text() ? *got.text() : "(not text)");
  }
  // The component itself changed, not a copy.
  EXPECT_EQ(tunable_->gait, Gait::Gallop);
  EXPECT_EQ(tunable_->anchor.get(), child_->transform());
  ASSERT_TRUE(tunable_->mesh);
  EXPECT_EQ(tunable_->mesh->name, "pillar");
}

TEST_F(InspectorModelTest, AValueOfTheWrongKindIsRefusedWithAMessage) {
  struct Case {
    const char* field;
    json value;
    const char* message;  // a part of the reason given
  };
  const std::vector<Case> cases = {
      {"speed", "fast", "speed"},
      {"on", 3, "on"},
      {"offset", json::array({1, 2}), "offset"},
      {"tint", "red", "tint"},
      {"label", 5, "label"},
      {"target", "Root/Nobody", "no object at 'Root/Nobody'"},
      {"target", 12, "object path"},
      {"anchor", "Root/Child:Camera", "'Root/Child:Camera' is not a Transform"},
      {"target", "Root/Child:Transform", "is not an object path"},
      {"mesh", "no_such_mesh", "no_such_mesh"},
  };
  for (const Case& c : cases) {
    // Read inside the loop, right before the write, so each refusal is judged against the value
    // the field held at that moment.
    const Value before = InspectorModel::Read(*tunable_, Field(c.field));
    std::string why;
    EXPECT_FALSE(InspectorModel::Write(*tunable_, Field(c.field), c.value, &why)) << c.field;
    EXPECT_NE(why.find(c.message), std::string::npos) << c.field << ": " << why;
    EXPECT_NE(why.find("Tunable."), std::string::npos) << "names the type: " << why;
    EXPECT_EQ(InspectorModel::Read(*tunable_, Field(c.field)), before) << c.field << " unchanged";
  }
}

TEST_F(InspectorModelTest, TreeAndClassWideValues) {
  ASSERT_EQ(InspectorModel::Roots(eng_).size(), 1u);
  EXPECT_EQ(InspectorModel::PathOf(child_), "Root/Child");
  EXPECT_EQ(InspectorModel::FindByPath(eng_, "Root/Child"), child_);
  EXPECT_EQ(InspectorModel::FindByPath(eng_, "Child"), nullptr) << "paths start at a root";

  const GlobalDesc* best = Tunable::StaticType().FindGlobal("best");
  ASSERT_TRUE(best);
  std::string why;
  EXPECT_TRUE(InspectorModel::WriteGlobal(*best, Value(9), &why)) << why;
  EXPECT_EQ(Tunable::best, 9);
  // Text for an int is refused, and best must still hold the 9 written just before.
  EXPECT_FALSE(InspectorModel::WriteGlobal(*best, Value("nine"), &why));
  EXPECT_NE(why.find("best"), std::string::npos);
  EXPECT_EQ(Tunable::best, 9);
}

TEST_F(InspectorModelTest, ASavedEntryEditIsAPrefsWriteOnDisk) {
  // The process id keeps test processes that run at the same time off each other's file.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("tiltway-inspector-" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(file);
  Prefs::Open(file.string());
  std::string why;
  EXPECT_TRUE(InspectorModel::WritePref(eng_, "coins", 41, &why)) << why;
  // Closing and opening again forces the value through the file; without it GetInt could answer
  // from memory.
  Prefs::Close();
  Prefs::Open(file.string());  // read back from the file
  EXPECT_EQ(Prefs::GetInt("coins"), 41);
  Prefs::Close();
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace engine::testing_tools
