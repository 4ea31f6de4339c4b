#include "engine/io/model_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "asset_fixture.h"
#include "engine/core/log.h"
#include "engine/render/texture2d.h"
#include "engine/scene/model.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_assets::AssetFolder;

// Equal to the bit: the two readers must make the same floats, not nearly the same.
template <class T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
template <class T>
bool Same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void ExpectSameModel(const Model& a, const Model& b) {
  ASSERT_EQ(a.materials().size(), b.materials().size());
  for (size_t i = 0; i < a.materials().size(); ++i) {
    const Material& x = *a.materials()[i];
    const Material& y = *b.materials()[i];
    SCOPED_TRACE("material " + x.name);
    EXPECT_EQ(x.name, y.name);
    EXPECT_TRUE(Same(x.color(), y.color()));
    EXPECT_EQ(x.GetFloat("_Gloss"), y.GetFloat("_Gloss"));
    EXPECT_EQ(x.keywords(), y.keywords());
    auto* tx = dynamic_cast<Texture2D*>(x.mainTexture());
    auto* ty = dynamic_cast<Texture2D*>(y.mainTexture());
    ASSERT_EQ(tx == nullptr, ty == nullptr);
    if (tx) {
      EXPECT_EQ(tx->width(), ty->width());
      EXPECT_EQ(tx->height(), ty->height());
      EXPECT_TRUE(Same(tx->GetPixels32(), ty->GetPixels32()));
    }
  }
  ASSERT_EQ(a.meshes().size(), b.meshes().size());
  for (size_t i = 0; i < a.meshes().size(); ++i) {
    const Mesh& x = *a.meshes()[i];
    const Mesh& y = *b.meshes()[i];
    SCOPED_TRACE("mesh " + x.name);
    EXPECT_EQ(x.name, y.name);
    EXPECT_TRUE(Same(x.vertices, y.vertices));
    EXPECT_TRUE(Same(x.normals, y.normals));
    EXPECT_TRUE(Same(x.tangents, y.tangents));
    EXPECT_TRUE(Same(x.uv, y.uv));
    EXPECT_TRUE(Same(x.uv2, y.uv2));
    EXPECT_TRUE(Same(x.colors, y.colors));
    EXPECT_TRUE(Same(x.bounds(), y.bounds()));
    ASSERT_EQ(x.subMeshCount(), y.subMeshCount());
    for (int s = 0; s < x.subMeshCount(); ++s) {
      EXPECT_EQ(x.GetTopology(s), y.GetTopology(s));
      EXPECT_EQ(x.GetIndices(s), y.GetIndices(s));
    }
  }
  ASSERT_EQ(a.nodes().size(), b.nodes().size());
  for (size_t i = 0; i < a.nodes().size(); ++i) {
    const Model::Node& x = a.nodes()[i];
    const Model::Node& y = b.nodes()[i];
    SCOPED_TRACE("node " + x.name);
    EXPECT_EQ(x.name, y.name);
    EXPECT_TRUE(Same(x.position, y.position));
    EXPECT_TRUE(Same(x.rotation, y.rotation));
    EXPECT_TRUE(Same(x.scale, y.scale));
    EXPECT_EQ(x.mesh, y.mesh);
    EXPECT_EQ(x.materials, y.materials);
    EXPECT_EQ(x.children, y.children);
    EXPECT_EQ(x.parent, y.parent);
  }
}

class ModelFileTest : public AssetFolder {
 protected:
  void SetUp() override {
    AssetFolder::SetUp();
    Log::SetEcho(false);
    Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");  // the lit shader, and the shipped models
  }
  void TearDown() override {
    Model::SetConvertedFolder(TILTWAY_MODEL_FILES_DIR);
    Log::SetEcho(true);
    AssetFolder::TearDown();
  }
};

// Every model the game ships, read from its source and from the model file the build made of
// it, at the scale the manifest may give. A build without assimp reads the model file either
// way, the first through the lookup from the source.
TEST_F(ModelFileTest, EveryShippedModelReadsTheSameFromItsModelFile) {
  int models = 0;
  for (const auto& entry : fs::recursive_directory_iterator(TILTWAY_SOURCE_DIR "/assets")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".glb" && ext != ".gltf" && ext != ".obj" && ext != ".fbx" && ext != ".dae")
      continue;
    const std::string source = entry.path().string();
    SCOPED_TRACE(source);
    ++models;
    ASSERT_TRUE(fs::is_regular_file(Model::ConvertedPath(source))) << Model::ConvertedPath(source);
    for (float scale : {1.0f, 0.37f}) {
      auto read = Model::Read(source, scale);
      auto fromFile = Model::ReadConverted(source, scale);
      ASSERT_GT(fromFile->vertexCount(), 0);
      ExpectSameModel(*read, *fromFile);
    }
  }
  EXPECT_GT(models, 0) << "no model found under assets/";
}

// A model with every stream and kind of texture the model data has, written and read back.
ModelData Sample() {
  ModelData m;
  ModelData::Material plain;
  plain.name = "paint";
  plain.color = Color{0.25f, 0.5f, 0.75f, 1};
  plain.gloss = 0.4f;
  plain.specular = 1;
  ModelData::Material texels = plain;
  texels.name = "checker";
  texels.texture = ModelData::Material::kTexels;
  texels.textureName = "*0";
  texels.width = 2, texels.height = 1;
  texels.bytes = {255, 0, 0, 255, 0, 0, 255, 128};
  ModelData::Material file = plain;
  file.name = "wood";
  file.texture = ModelData::Material::kFile;
  file.textureName = "../textures/crate.png";
  m.materials = {plain, texels, file};
  ModelData::Mesh mesh;
  mesh.name = "quad";
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mesh.normals.assign(4, Vector3{0, 0, -1});
  mesh.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh.uv2 = mesh.uv;
  mesh.colors.assign(4, Color{1, 0.5f, 0.25f, 1});
  mesh.subMeshes = {{0, 2, 1}, {0, 3, 2}};
  m.meshes = {mesh};
  ModelData::Node root;
  root.name = "Root";
  ModelData::Node part;
  part.name = "Part";
  part.position = {1, 2, 3};
  part.rotation = Quaternion(0, 0.7071068f, 0, 0.7071068f);
  part.scale = {2, 2, 2};
  part.mesh = 0;
  part.materials = {1, 2};
  part.parent = 0;
  m.nodes = {root, part};
  return m;
}

// The body's checksum made right again after an edit, so the edit reaches the checks past it.
void Reseal(std::vector<uint8_t>& file) {
  const uint64_t body = file.size() - ModelFile::kHeaderBytes;
  std::memcpy(file.data() + 16, &body, 8);
  const uint64_t hash = ModelFile::Hash(file.data() + ModelFile::kHeaderBytes, body);
  std::memcpy(file.data() + 24, &hash, 8);
}

template <class T>
void Poke(std::vector<uint8_t>& file, size_t at, T value) {
  std::memcpy(file.data() + at, &value, sizeof value);
}

// Where the first mesh's positions start in Sample()'s body.
size_t Positions(const std::vector<uint8_t>& file) {
  const uint8_t mesh[] = {4, 0, 0, 0, 'q', 'u', 'a', 'd', 4, 0, 0, 0};
  const auto at = std::search(file.begin(), file.end(), std::begin(mesh), std::end(mesh));
  return size_t(at - file.begin()) + sizeof mesh;
}

TEST(ModelFileFormat, WritesAndReadsBackEveryField) {
  const ModelData m = Sample();
  const std::vector<uint8_t> file = ModelFile::Encode(m, 0x1234);
  uint64_t source = 0;
  const ModelData back = ModelFile::Decode(file.data(), file.size(), "sample.twmodel", &source);
  EXPECT_EQ(source, 0x1234u);
  ASSERT_EQ(back.materials.size(), m.materials.size());
  for (size_t i = 0; i < m.materials.size(); ++i) {
    const auto &x = m.materials[i], &y = back.materials[i];
    EXPECT_EQ(x.name, y.name);
    EXPECT_TRUE(Same(x.color, y.color));
    EXPECT_EQ(x.gloss, y.gloss);
    EXPECT_EQ(x.specular, y.specular);
    EXPECT_EQ(x.texture, y.texture);
    EXPECT_EQ(x.textureName, y.textureName);
    EXPECT_EQ(x.width, y.width);
    EXPECT_EQ(x.height, y.height);
    EXPECT_EQ(x.bytes, y.bytes);
  }
  ASSERT_EQ(back.meshes.size(), 1u);
  const auto &x = m.meshes[0], &y = back.meshes[0];
  EXPECT_EQ(x.name, y.name);
  EXPECT_TRUE(Same(x.vertices, y.vertices) && Same(x.normals, y.normals) && Same(x.uv, y.uv) &&
              Same(x.uv2, y.uv2) && Same(x.colors, y.colors));
  EXPECT_EQ(x.subMeshes, y.subMeshes);
  ASSERT_EQ(back.nodes.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const auto &a = m.nodes[i], &b = back.nodes[i];
    EXPECT_EQ(a.name, b.name);
    EXPECT_TRUE(Same(a.position, b.position) && Same(a.rotation, b.rotation) &&
                Same(a.scale, b.scale));
    EXPECT_EQ(a.mesh, b.mesh);
    EXPECT_EQ(a.materials, b.materials);
    EXPECT_EQ(a.parent, b.parent);
  }
  // Little-endian and unpadded: the header's fields where the layout puts them.
  EXPECT_EQ(std::memcmp(file.data(), "TWMODEL\0", 8), 0);
  EXPECT_EQ(file[8], 1);
  EXPECT_EQ(file[40], 3);  // materials
  EXPECT_EQ(file[52], 4);  // vertices
}

TEST(ModelFileFormat, RefusesCutAndCorruptFiles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> edit;
    const char* reason;
  } cases[] = {
      {"empty", [](auto& f) { f.clear(); }, "shorter than its header"},
      {"cut in the header", [](auto& f) { f.resize(30); }, "shorter than its header"},
      {"another mark", [](auto& f) { f[0] = 'X'; }, "not a model file"},
      {"a later version", [](auto& f) { Poke<uint32_t>(f, 8, 2); },
       "version 2, where this build reads version 1"},
      {"another header size", [](auto& f) { Poke<uint32_t>(f, 12, 64); },
       "header is not of the size"},
      {"cut in the body", [](auto& f) { f.resize(f.size() - 7); },
       "bytes follow where the file holds"},
      {"a flipped byte", [](auto& f) { f[f.size() / 2] ^= 0x10; }, "do not match their checksum"},
      {"cut and resealed", [](auto& f) { f.resize(f.size() - 7), Reseal(f); }, "cut short"},
      {"bytes past the end", [](auto& f) { f.push_back(0), Reseal(f); }, "1 bytes past the end"},
      {"a count past its cap",
       [](auto& f) { Poke<uint32_t>(f, ModelFile::kHeaderBytes, 0xffffffffu), Reseal(f); },
       "a count of 4294967295 where at most 16777216 are allowed"},
      {"a count past the body",
       [](auto& f) { Poke<uint32_t>(f, Positions(f) - 4, 3'000'000), Reseal(f); },
       "cut short: a count of 3000000 where the"},
      {"a position not a number", [&](auto& f) { Poke(f, Positions(f), nan), Reseal(f); },
       "mesh quad has a position that is not a number"},
      {"a vertex out of range",
       [](auto& f) {
         // The last sub-mesh's last index, just before the nodes' count.
         const uint8_t nodes[] = {2, 0, 0, 0, 4, 0, 0, 0, 'R', 'o', 'o', 't'};
         auto at = std::search(f.begin(), f.end(), std::begin(nodes), std::end(nodes));
         Poke<int32_t>(f, size_t(at - f.begin()) - 4, 4), Reseal(f);
       },
       "mesh quad has a triangle naming a vertex it does not have"},
      {"a node before its parent",
       [](auto& f) { Poke<int32_t>(f, f.size() - 4 - 8 - 4, 1), Reseal(f); },
       "its node tree is broken"},
      {"a material the model lacks", [](auto& f) { Poke<int32_t>(f, f.size() - 4, 3), Reseal(f); },
       "a part names a material the model does not have"},
      {"header counts off", [](auto& f) { Poke<uint32_t>(f, 48, 3); },
       "header's counts are not those"},
  };
  const std::vector<uint8_t> good = ModelFile::Encode(Sample(), 0);
  ASSERT_NO_THROW(ModelFile::Decode(good.data(), good.size(), "good.twmodel"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file = good;
    c.edit(file);
    try {
      ModelFile::Decode(file.data(), file.size(), "bad.twmodel");
      ADD_FAILURE() << "read";
    } catch (const AssetError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("bad.twmodel: ", 0), 0u) << what;
      EXPECT_NE(what.find(c.reason), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

// A build that reads no sources goes by the model file: one of another source of the same
// name is refused, one outside every asset folder is not looked for.
TEST_F(ModelFileTest, AModelFileStandsOnlyForTheSourceItWasMadeFrom) {
  Assets::AddFolder(dir_.string());
  Model::SetConvertedFolder((dir_ / "converted").string());
  const std::string source = Write("models/thing.gltf", std::string("made in some tool"));
  ASSERT_EQ(Model::ConvertedPath(source), (dir_ / "converted/models/thing.gltf.twmodel").string());
  const std::vector<uint8_t> text{'m', 'a', 'd', 'e', ' ', 'i', 'n', ' ', 's',
                                  'o', 'm', 'e', ' ', 't', 'o', 'o', 'l'};
  ModelData m = Sample();
  m.materials[2].texture = ModelData::Material::kNone;
  fs::create_directories(dir_ / "converted/models");
  ModelFile::Write(Model::ConvertedPath(source), m, ModelFile::Hash(text.data(), text.size()));
  auto model = Model::ReadConverted(source, 2);
  ASSERT_EQ(model->nodes().size(), 2u);
  EXPECT_EQ(model->nodes()[0].scale.x, 2);
  EXPECT_EQ(model->meshes()[0]->subMeshCount(), 2);

  Write("models/thing.gltf", std::string("made in another tool"));
  try {
    Model::ReadConverted(source);
    ADD_FAILURE() << "read";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("made from another file than " + source),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Model::ConvertedPath("/nowhere/models/thing.gltf"), "");
  try {
    Model::ReadConverted(source + ".missing");
    ADD_FAILURE() << "read";
  } catch (const AssetError& e) {
    EXPECT_NE(std::string(e.what()).find("is not there"), std::string::npos) << e.what();
  }
}

// A model no manifest names is found by name from its model file alone, so a build without
// assimp can ship its models without their sources.
TEST_F(ModelFileTest, AModelFileIsFoundByNameWithoutItsSource) {
  Assets::AddFolder(dir_.string());
  Model::SetConvertedFolder((dir_ / "converted").string());
  fs::create_directories(dir_ / "converted/models");
  ModelData m = Sample();
  m.materials[2].texture = ModelData::Material::kNone;
  ModelFile::Write((dir_ / "converted/models/thing.obj.twmodel").string(), m, 0);
  const std::string source = Model::ConvertedByName("thing");
  EXPECT_EQ(source, (dir_ / "models/thing.obj").string());
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(Model::ReadConverted(source)->nodes().size(), 2u);
  for (const char* name : {"other", "../converted/models/thing", "/thing", ""})
    EXPECT_EQ(Model::ConvertedByName(name), "") << name;
}

}  // namespace
}  // namespace engine
