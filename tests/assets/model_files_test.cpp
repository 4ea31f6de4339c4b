#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "asset_fixture.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/model.h"
#include "engine/core/scene_catalog.h"
#include "gltf_writer.h"
#include "support/needs.h"
#include "support/process.h"

namespace engine {
namespace {

using testing_assets::AssetFolder;

const std::string kModels = "/usr/share/assimp/models";

class ModelFiles : public AssetFolder {
 protected:
  void SetUp() override {
    AssetFolder::SetUp();
    Log::SetEcho(false);
    Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");  // the lit shader
  }
  void TearDown() override {
    // The forced fault belongs to Model as a whole and outlives the fixture, so it is reset here
    // even when a test ends early; otherwise later reads would fail too.
    Model::SetReaderFaultForTesting(Model::ReaderFault::None);
    Log::SetEcho(true);
    AssetFolder::TearDown();
  }
  Engine eng;
};

// What the scene shows: every part's vertices in world space, counted and boxed.
struct Shown {
  int vertices = 0, triangles = 0, objects = 0;
  Bounds box;
  // Stays false until the first vertex, which starts the box. Growing a default box instead could
  // take in a point that is not part of the model.
  bool any = false;
};
// Counts every object, with or without a mesh, and counts a mesh once for each object that shows
// it. AssimpReading counts the same way, so the totals can be compared.
void Walk(Transform* t, Shown& s) {
  ++s.objects;
  if (auto* f = t->gameObject()->GetComponent<MeshFilter>()) {
    s.vertices += f->mesh->vertexCount();
    s.triangles += static_cast<int>(f->mesh->triangles().size() / 3);
    for (const Vector3& v : f->mesh->vertices) {
      Vector3 w = t->TransformPoint(v);
      if (!s.any) s.box = Bounds(w, Vector3::zero()), s.any = true;
      else s.box.Encapsulate(w);
    }
  }
  for (int i = 0; i < t->childCount(); ++i) Walk(t->GetChild(i), s);
}

// The same file as assimp itself reads it, with its matrices and our mirror of x applied last.
Shown AssimpReading(const std::string& path) {
  Assimp::Importer importer;
  // Drops points and lines, so the faces counted below can be compared with the engine's
  // triangles.
  importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
  // Uses the same import steps as Model does; other steps could split or join vertices and change
  // the counts.
  const aiScene* scene = importer.ReadFile(path, Model::ImportSteps());
  Shown s;
  // A failed read returns with any still false, which the caller checks before comparing.
  if (!scene) return s;
  // A stack of nodes still to visit, each with its full matrix from the file's root: a child's
  // matrix is its parent's times its own.
  std::vector<std::pair<const aiNode*, aiMatrix4x4>> todo{{scene->mRootNode, scene->mRootNode->mTransformation}};
  while (!todo.empty()) {
    // Copies the entry, since pop_back on the next line destroys the original.
    auto [node, m] = todo.back();
    todo.pop_back();
    ++s.objects;
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      const aiMesh* mesh = scene->mMeshes[node->mMeshes[i]];
      s.vertices += static_cast<int>(mesh->mNumVertices);
      s.triangles += static_cast<int>(mesh->mNumFaces);
      for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        aiVector3D p = m * mesh->mVertices[v];
        // The mirror comes after all the file's matrices, so this reading does not depend on how
        // Model carries the mirror through its node transforms.
        Vector3 w{-p.x, p.y, p.z};
        if (!s.any) s.box = Bounds(w, Vector3::zero()), s.any = true;
        else s.box.Encapsulate(w);
      }
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
      todo.push_back({node->mChildren[c], m * node->mChildren[c]->mTransformation});
  }
  return s;
}

TEST_F(ModelFiles, EveryGltf2AndObjTestModelLoadsOrIsRefusedByName) {
  std::vector<std::string> files;
  for (auto& e : std::filesystem::recursive_directory_iterator(kModels)) {
    std::string p = e.path().string(), ext = e.path().extension().string();
    bool gltf2 = p.find("/glTF2/") != std::string::npos && (ext == ".gltf" || ext == ".glb");
    if (gltf2 || ext == ".obj") files.push_back(p);
  }
  if (files.empty()) TILTWAY_SKIP_OR_FAIL_IN_CI("assimp-testmodels is not installed");
  std::sort(files.begin(), files.end());
  int loaded = 0, refused = 0;
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    try {
      auto model = Model::Read(f);
      ASSERT_FALSE(model->nodes().empty());
      ASSERT_FALSE(model->meshes().empty());
      for (auto& mesh : model->meshes()) {
        ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
        for (const Vector3& v : mesh->vertices) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
      }
      ++loaded;
    } catch (const AssetError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(f + ": ", 0), 0u) << e.what();
      EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
      ++refused;
    }
  }
  // Most are good models; a few are broken on purpose.
  EXPECT_GT(loaded, static_cast<int>(files.size()) / 2);
  EXPECT_GT(refused, 0);
}

TEST_F(ModelFiles, KnownModelsMatchAssimpsOwnReading) {
  const char* known[] = {
      "glTF2/BoxTextured-glTF/BoxTextured.gltf",
      "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
      "OBJ/spider.obj",
      "OBJ/cube_with_vertexcolors.obj",
  };
  if (!std::filesystem::exists(kModels)) TILTWAY_SKIP_OR_FAIL_IN_CI("assimp-testmodels is not installed");
  for (const char* name : known) {
    SCOPED_TRACE(name);
    const std::string path = kModels + "/" + name;
    Shown want = AssimpReading(path);
    ASSERT_TRUE(want.any);
    auto model = Model::Read(path);
    EXPECT_EQ(model->vertexCount(), want.vertices);
    EXPECT_EQ(model->triangleCount(), want.triangles);
    EXPECT_EQ(static_cast<int>(model->nodes().size()), want.objects);
    Shown got;
    GameObject* root = model->Instantiate();
    Walk(root->transform(), got);
    EXPECT_EQ(got.vertices, want.vertices);
    EXPECT_EQ(got.triangles, want.triangles);
    EXPECT_EQ(got.objects, want.objects);
    const float tolerance = 1e-3f * std::max(1.0f, want.box.size().magnitude());
    for (auto [a, b] : {std::pair{got.box.min(), want.box.min()}, std::pair{got.box.max(), want.box.max()}}) {
      EXPECT_NEAR(a.x, b.x, tolerance);
      EXPECT_NEAR(a.y, b.y, tolerance);
      EXPECT_NEAR(a.z, b.z, tolerance);
    }
  }
}

TEST_F(ModelFiles, CutAndCorruptModelsAreRefusedNamingTheFile) {
  std::string gltf = testing_assets::MarkerGltf();
  std::vector<uint8_t> glb;
  const std::string box = kModels + "/glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
  // Without the collection this stays empty and the cut.glb case is skipped below. It is
  // recognised by name there, because empty.gltf has no bytes on purpose.
  if (std::filesystem::exists(box)) glb = Read(box);
  struct Case {
    const char* file;
    std::string bytes;
  } cases[] = {
      {"empty.gltf", ""},
      {"cut.gltf", gltf.substr(0, gltf.size() / 2)},
      {"cut.glb", std::string(glb.begin(), glb.begin() + static_cast<long>(glb.size() / 3))},
      {"noise.obj", std::string(300, '\x9c')},
      {"lines.obj", "v 0 0 0\nv 1 0 0\nl 1 2\n"},
  };
  for (const Case& c : cases) {
    // The remaining cases are made from text in this program and run everywhere. The last one,
    // lines.obj, is well-formed but has a line and no triangle.
    if (c.bytes.empty() && std::string(c.file) == "cut.glb") continue;
    SCOPED_TRACE(c.file);
    std::string path = Write(c.file, c.bytes);
    try {
      Model::Read(path);
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
    }
  }
}

// assimp crashes inside its own readers on some broken files; a file that does so, or one it
// never finishes, costs only the process that reads it.
TEST_F(ModelFiles, AReaderThatCrashesOrHangsRefusesTheFileInOneLineAndThisProcessGoesOn) {
  std::string path = Write("markers.gltf", testing_assets::MarkerGltf());
  // The scene asks for the model by name and gets the copy under models/, while the direct read
  // uses the one at the top, so each message must name a different path.
  Write("crashes.scene.json", R"({"objects": [{"name": "Holder", "model": "markers"}]})");
  Write("models/markers.gltf", testing_assets::MarkerGltf());
  Assets::AddFolder(dir_.string());
  eng.scenes().AddFolder(dir_.string());
  // Taken before any fault is set, to compare with the read at the end.
  const size_t nodes = Model::Read(path)->nodes().size();
  struct Case {
    Model::ReaderFault fault;
    double seconds;
    const char* says;
  } cases[] = {
      {Model::ReaderFault::Crash, 0, "the process reading it crashed: Segmentation fault"},
      {Model::ReaderFault::Hang, 0.3, "the process reading it took longer than 0.3 s"},
      // Refused before anything that size is allocated.
      {Model::ReaderFault::Lie, 0, "the process reading it sent 4294967295 items where at most 4000000 fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // The file itself is good, so any refusal comes from the forced fault. The seconds matter for
    // the hang, where the limit must also appear in the message.
    Model::SetReaderFaultForTesting(c.fault, c.seconds);
    const auto start = std::chrono::steady_clock::now();
    try {
      Model::Read(path);
      ADD_FAILURE() << "accepted";
    } catch (const AssetError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind(path + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
    // A wide margin over the 0.3 s limit: it shows that a hanging reader is given up on, without
    // failing on a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // A scene that names such a model stops loading with the scene and the file in its message.
    try {
      eng.LoadScene("crashes");
      ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("crashes.scene.json"), std::string::npos) << what;
      EXPECT_NE(what.find("models/markers.gltf: "), std::string::npos) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
    // Clearing drops the registered folders as well, so both are added again and the next case
    // begins with nothing held over from this one.
    Assets::Clear();
    Assets::AddFolder(TILTWAY_SOURCE_DIR "/assets");
    Assets::AddFolder(dir_.string());
  }
  // Nothing is left of it: the next read is whole.
  Model::SetReaderFaultForTesting(Model::ReaderFault::None);
  EXPECT_EQ(Model::Read(path)->nodes().size(), nodes);
}

// A large valid file is within the reader's memory, which counts what it uses and not the address
// space it reserves; and the process that read it is reaped once it has ended.
TEST_F(ModelFiles, ALargeObjLoadsAndTheProcessThatReadItIsReaped) {
  // A grid of 800 by 800 vertices in quads: 36 MB of text.
  const int side = 800;
  std::string obj;
  obj.reserve(size_t(40) << 20);
  char line[96];
  for (int i = 0; i < side * side; ++i) {
    std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", float(i % side) * 0.01f, float(i / side) * 0.01f,
                  float(i % 7) * 0.001f);
    obj += line;
  }
  for (int y = 0; y + 1 < side; ++y)
    for (int x = 0; x + 1 < side; ++x) {
      const int a = y * side + x + 1;
      std::snprintf(line, sizeof line, "f %d %d %d %d\n", a, a + 1, a + side + 1, a + side);
      obj += line;
    }
  ASSERT_GT(obj.size(), size_t(34) << 20);
  const std::string path = Write("large.obj", obj);
  obj = std::string();
  std::shared_ptr<Model> model = Model::Read(path);
  EXPECT_EQ(model->vertexCount(), side * side);
  EXPECT_TRUE(testing_support::NoChildrenLeft(10)) << "the reading process is left a zombie";
}

TEST_F(ModelFiles, HandednessKeepsUpAndForwardAndPutsTheFilesRightOnOurs) {
  std::string path = Write("markers.gltf", testing_assets::MarkerGltf());
  auto model = Model::Read(path);
  GameObject* root = model->Instantiate();
  // Looks among the root's children and at the first child of each, which is deep enough for
  // "Turned" under "Turn". An unknown name is reported and the root returned, so the caller still
  // has a valid pointer.
  auto at = [&](const char* name) {
    for (int i = 0; i < root->transform()->childCount(); ++i) {
      Transform* t = root->transform()->GetChild(i);
      if (t->gameObject()->name == name) return t;
      if (t->childCount() && t->GetChild(0)->gameObject()->name == name) return t->GetChild(0);
    }
    ADD_FAILURE() << "no node " << name;
    return root->transform();
  };
  struct Case {
    const char* node;
    Vector3 want;
  } cases[] = {
      {"Right", {1, 0, 0}},    // glTF's right is -x
      {"Up", {0, 1, 0}},
      {"Forward", {0, 0, 1}},  // glTF models face +z
      {"Turned", {-1, 0, 0}},  // forward of a parent turned 90 degrees about y, which in glTF is +x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    // The world position, so the turned parent's rotation is included.
    Vector3 p = at(c.node)->position();
    EXPECT_NEAR(p.x, c.want.x, 1e-5f);
    EXPECT_NEAR(p.y, c.want.y, 1e-5f);
    EXPECT_NEAR(p.z, c.want.z, 1e-5f);
  }
  // The triangle faces the file's +z, and still faces our +z: its winding agrees with its normal.
  const Mesh& src = *model->meshes()[0];
  // Works on a copy, because recalculating normals overwrites them and the model's own mesh should
  // keep its stored ones.
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = src.vertices;
  mesh->normals = src.normals;
  mesh->SetTriangles(src.triangles());
  Vector3 stored = mesh->normals[0];
  mesh->RecalculateNormals();
  // The recalculated normal follows the order of the triangle's corners. Mirroring x without
  // reversing that order would make the two normals opposite and the product -1.
  EXPECT_GT(Vector3::Dot(stored, mesh->normals[0]), 0.99f);
  EXPECT_GT(stored.z, 0.99f);
}

TEST_F(ModelFiles, SceneObjectTakesAModelWithCollidersAndBadOnesAreRefused) {
  Write("models/markers.gltf", testing_assets::MarkerGltf());
  // The length is given because the text contains zero bytes; without it the string would end at
  // the first one, after five bytes.
  Write("models/broken.glb", std::string("glTF\x02\0\0\0garbage", 15));
  Assets::AddFolder(dir_.string());
  // The model argument goes in as raw JSON, so a plain name has to bring its own quotes, while the
  // object form is passed without any.
  auto scene = [&](const std::string& name, const std::string& model) {
    std::string text = R"({"objects": [{"name": "Holder", "position": [5, 0, 0], "model": )" + model + "}]}";
    std::ofstream(dir_ / (name + ".scene.json")) << text;
  };
  scene("good", R"({"name": "markers", "colliders": true})");
  scene("missing", R"("nothing")");
  scene("broken", R"("broken")");
  // The misspelt "collider" must be refused, not ignored, or the model would load without its
  // colliders and nobody would be told.
  scene("typo", R"({"name": "markers", "collider": true})");
  eng.scenes().AddFolder(dir_.string());
  eng.LoadScene("good");
  ASSERT_NE(GameObject::Find("Holder"), nullptr);
  int parts = 0;
  std::vector<Transform*> todo{GameObject::Find("Holder")->transform()};
  while (!todo.empty()) {
    Transform* t = todo.back();
    todo.pop_back();
    if (t->gameObject()->GetComponent<MeshFilter>()) {
      ++parts;
      EXPECT_NE(t->gameObject()->GetComponent<MeshCollider>(), nullptr);
      // The markers lie at most 1 from the holder at x = 5, so "Right" lands at 6 and "Turned" at
      // 4; the extra 0.01 allows for rounding.
      EXPECT_NEAR(t->position().x, 5, 1.01f);  // placed under the holder
    }
    for (int i = 0; i < t->childCount(); ++i) todo.push_back(t->GetChild(i));
  }
  // Right, Up, Forward and Turned carry the mesh; Markers and Turn only group other nodes.
  EXPECT_EQ(parts, 4);
  for (const char* bad : {"missing", "broken", "typo"}) {
    SCOPED_TRACE(bad);
    try {
      eng.LoadScene(bad);
      ADD_FAILURE() << "loaded";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(std::string(bad) + ".scene.json"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace engine

#include "support/process.h"

namespace engine {
namespace {

// Runs the real runner as its own process, since the exit code and the error output can only be
// seen from outside.
TEST_F(AssetFolder, RunnerRefusesASceneWithABadModelWithExit3AndOneLine) {
  std::ofstream(dir_ / "nomodel.scene.json") << R"({"objects": [{"name": "Holder", "model": "no_such_model"}]})";
  auto r = testing_support::RunProgram(
      TILTWAY_RUNNER, {"--headless", "--scene-dir", dir_.string(), "--scene", "nomodel", "--frames", "1"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.err.find("nomodel.scene.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("model/no_such_model"), std::string::npos) << r.err;
  // One newline in the whole error output means one message, with no second report of the same
  // failure.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
}  // namespace engine
