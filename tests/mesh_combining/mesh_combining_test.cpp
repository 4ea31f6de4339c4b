// Merging meshes: attribute streams, stitched strips, lists, and the per-material children of
// ChildMeshCombiner, on the CPU; big and grouped merges drawn offscreen.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "mesh_combining/child_mesh_combiner.h"
#include "mesh_combining/mesh_combiner.h"
#include "mesh_combining/mesh_combining_literals.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "render/render_support.h"
#include "support/frame_driver.h"

using namespace engine;
using namespace game;
using testing_support::FrameDriver;

namespace {

// A row of n vertices along x, joined by one strip (or, with list, by the same triangles).
std::shared_ptr<Mesh> RowMesh(int n, bool list = false) {
  auto m = std::make_shared<Mesh>();
  std::vector<int> idx;
  for (int i = 0; i < n; ++i) {
    m->vertices.emplace_back(static_cast<float>(i / 2), static_cast<float>(i % 2), 0);
    idx.push_back(i);
  }
  m->SetTriangleStrip(idx);
  if (list) m->SetTriangles(m->GetTriangles(0));
  return m;
}

MeshCombineInstance Piece(std::shared_ptr<Mesh> m, int submesh = 0, Matrix4x4 t = Matrix4x4::identity()) {
  return MeshCombineInstance{std::move(m), submesh, t};
}

TEST(MeshCombiner, StripsOfFourFiveAndFourStitchIntoEighteenIndices) {
  auto mesh = MeshCombiner::Combine({Piece(RowMesh(4)), Piece(RowMesh(5)), Piece(RowMesh(4))}, true);
  ASSERT_EQ(mesh->GetTopology(0), MeshTopology::TriangleStrip);
  // After the first piece one repeated last and one repeated first index; after the second
  // (odd so far) one repeated last and two repeated first, so every piece starts at an even place.
  const std::vector<int> want = {0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 8, 8, 9, 9, 9, 10, 11, 12};
  EXPECT_EQ(mesh->GetTriangleStrip(0), want);
  EXPECT_EQ(mesh->vertexCount(), 13);
  EXPECT_EQ(mesh->name, literals::combinedMeshName);
  // The stitches are degenerate only: the real triangles are the pieces' own, with their winding.
  EXPECT_EQ(mesh->GetTriangles(0).size(), (2u + 3u + 2u) * 3u);
}

TEST(MeshCombiner, OnePieceWithoutAStripTurnsTheWholeResultIntoLists) {
  auto mesh = MeshCombiner::Combine({Piece(RowMesh(4)), Piece(RowMesh(4, true)), Piece(RowMesh(5))}, true);
  ASSERT_EQ(mesh->GetTopology(0), MeshTopology::Triangles);
  const std::vector<int> want = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11, 10, 11, 12};
  EXPECT_EQ(mesh->GetTriangles(0), want);
  // Asked for lists, strips come out as the same lists.
  EXPECT_EQ(MeshCombiner::Combine({Piece(RowMesh(4)), Piece(RowMesh(4, true)), Piece(RowMesh(5))}, false)->GetTriangles(0), want);
}

TEST(MeshCombiner, PositionsNormalsAndTangentsFollowEachPiecesMatrix) {
  auto m = std::make_shared<Mesh>();
  m->vertices = {{1, 1, 1}, {0, 0, 0}, {0, 1, 0}};
  m->normals = {Vector3(1, 1, 0).normalized(), {0, 0, 1}, {0, 0, 1}};
  m->tangents = {{1, 1, 0, -1}, {1, 0, 0, 1}, {1, 0, 0, 1}};
  m->SetTriangles({0, 1, 2});
  const Matrix4x4 t = Matrix4x4::TRS(Vector3(5, 0, 0), Quaternion::identity(), Vector3(2, 1, 1));
  auto out = MeshCombiner::Combine({Piece(m), Piece(m, 0, t)}, false);
  ASSERT_EQ(out->vertexCount(), 6);
  EXPECT_TRUE(out->vertices[0] == Vector3(1, 1, 1));
  EXPECT_TRUE(out->vertices[3] == Vector3(7, 1, 1));
  // A normal through the inverse transpose stays across the stretched surface; a tangent
  // keeps its handedness.
  EXPECT_TRUE(out->normals[3] == Vector3(0.5f, 1, 0).normalized());
  EXPECT_NEAR(out->normals[3].magnitude(), 1, 1e-5f);
  EXPECT_FLOAT_EQ(out->tangents[3].w, -1);
  EXPECT_EQ(out->GetTriangles(0), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(MeshCombiner, APieceWithoutNormalsOrColoursKeepsTheLaterPiecesAligned) {
  auto full = [](float x) {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{x, 0, 0}, {x, 1, 0}, {x + 1, 0, 0}};
    m->normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    m->colors = {Color::red(), Color::green(), Color::blue()};
    m->uv = {{0, 0}, {0, 1}, {1, 0}};
    m->SetTriangles({0, 1, 2});
    return m;
  };
  auto bare = std::make_shared<Mesh>();
  bare->vertices = {{9, 0, 0}, {9, 1, 0}, {10, 0, 0}, {10, 1, 0}};
  bare->SetTriangles({0, 1, 2});
  auto out = MeshCombiner::Combine({Piece(full(0)), Piece(bare), Piece(nullptr), Piece(full(3))}, false);
  ASSERT_EQ(out->vertexCount(), 10);
  ASSERT_EQ(out->normals.size(), 10u);
  ASSERT_EQ(out->colors.size(), 10u);
  for (int i = 3; i < 7; ++i) {
    EXPECT_TRUE(out->normals[static_cast<size_t>(i)] == Vector3::zero()) << i;
    const Color& c = out->colors[static_cast<size_t>(i)];
    EXPECT_EQ(c.r + c.g + c.b, 0) << i;
  }
  EXPECT_TRUE(out->vertices[7] == Vector3(3, 0, 0));
  EXPECT_TRUE(out->normals[7] == Vector3(0, 0, -1));
  EXPECT_EQ(out->colors[8].g, 1);
  EXPECT_TRUE(out->uv[9] == Vector2(1, 0));
  EXPECT_EQ(out->GetTriangles(0), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 9}));
  // A stream that no piece has stays empty rather than zeros for every vertex.
  EXPECT_TRUE(out->tangents.empty());
  EXPECT_TRUE(out->uv2.empty());
}

// What a normal and a tangent should become, from their definitions: the normal through the
// inverse transpose, the tangent through the matrix, both unit length, and the bitangent's side
// such that it still points where the matrix takes the old bitangent.
TEST(MeshCombiner, NormalsAndTangentsComeOutUnitAndRightUnderEveryKindOfMatrix) {
  const Vector3 n0 = Vector3(1, 2, 3).normalized();
  const Vector3 t0 = Vector3::Cross(n0, Vector3(0, 1, 0)).normalized();
  // A mesh of unit vectors (the quick path where the matrix allows it), and one with a normal
  // and a tangent of twice the length and a zero normal (always normalised one by one).
  auto withFrames = [&](float len, bool zero) {
    auto m = std::make_shared<Mesh>();
    m->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m->normals = {n0, n0 * len, zero ? Vector3::zero() : n0};
    m->tangents = {{t0.x, t0.y, t0.z, -1}, {t0.x * len, t0.y * len, t0.z * len, 1}, {t0.x, t0.y, t0.z, 1}};
    m->SetTriangles({0, 1, 2});
    return m;
  };
  const Quaternion turn = Quaternion::Euler(30, 60, 10);
  struct Case {
    const char* name;
    Matrix4x4 m;
  };
  const Case cases[] = {
      {"identity", Matrix4x4::identity()},
      {"rotation", Matrix4x4::TRS(Vector3(4, 5, 6), turn, Vector3::one())},
      {"rotation and uniform scale", Matrix4x4::TRS(Vector3(4, 5, 6), turn, Vector3(3, 3, 3))},
      {"stretch", Matrix4x4::TRS(Vector3::zero(), turn, Vector3(2, 1, 0.5f))},
      {"mirror", Matrix4x4::TRS(Vector3::zero(), turn, Vector3(-1, 1, 1))},
      {"uniform mirror", Matrix4x4::TRS(Vector3::zero(), turn, Vector3(-2, -2, -2))},
  };
  for (const Case& c : cases) {
    for (float len : {1.0f, 2.0f}) {
      SCOPED_TRACE(std::string(c.name) + (len == 1 ? ", unit sources" : ", long and zero sources"));
      auto out = MeshCombiner::Combine({Piece(withFrames(len, len != 1), 0, c.m)}, false);
      const Matrix4x4 normalMatrix = c.m.inverse().transpose();
      for (size_t i = 0; i < 2; ++i) {
        const Vector3 n = out->normals[i];
        const Vector3 t(out->tangents[i].x, out->tangents[i].y, out->tangents[i].z);
        EXPECT_NEAR((n - normalMatrix.MultiplyVector(n0).normalized()).magnitude(), 0, 1e-5f) << i;
        EXPECT_NEAR((t - c.m.MultiplyVector(t0).normalized()).magnitude(), 0, 1e-5f) << i;
        EXPECT_NEAR(n.magnitude(), 1, 1e-5f) << i;
        EXPECT_NEAR(Vector3::Dot(n, t), 0, 1e-5f) << i;
        const float w0 = i == 0 ? -1.0f : 1.0f;
        const Vector3 bitangent = c.m.MultiplyVector(Vector3::Cross(n0, t0) * w0);
        EXPECT_GT(Vector3::Dot(Vector3::Cross(n, t) * out->tangents[i].w, bitangent), 0) << i;
      }
      if (len != 1) {
        EXPECT_TRUE(out->normals[2] == Vector3::zero());
      }
    }
  }
}

// Positions, normals and tangents go four or eight at a time with the rest one by one: pieces
// of every count up to past two groups must each come out as the engine's own arithmetic has
// them, vertex for vertex, in their own order.
TEST(MeshCombiner, EveryVertexOfEveryPieceSizeMatchesTheEngineArithmeticExactly) {
  const Matrix4x4 turn = Matrix4x4::TRS(Vector3(1.5f, -2, 3), Quaternion::Euler(20, 75, -40), Vector3::one());
  std::vector<MeshCombineInstance> pieces;
  for (int n = 1; n <= 19; ++n) {
    auto m = std::make_shared<Mesh>();
    for (int i = 0; i < n; ++i) {
      const float f = static_cast<float>(n * 31 + i);
      m->vertices.emplace_back(std::sin(f), std::cos(f * 1.7f), 0.1f * f);
      const Vector3 normal = Vector3(std::cos(f), std::sin(f), 0.5f).normalized();
      m->normals.push_back(normal);
      const Vector3 tangent = Vector3::Cross(normal, Vector3(0, 0, 1)).normalized();
      m->tangents.emplace_back(tangent.x, tangent.y, tangent.z, i % 2 ? -1.0f : 1.0f);
    }
    m->SetTriangles({0, 0, n - 1});
    pieces.push_back(Piece(m, 0, turn));
  }
  auto out = MeshCombiner::Combine(pieces, false);
  auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
  size_t k = 0;
  for (const MeshCombineInstance& p : pieces) {
    for (size_t i = 0; i < p.mesh->vertices.size(); ++i, ++k) {
      SCOPED_TRACE("piece of " + std::to_string(p.mesh->vertexCount()) + ", vertex " + std::to_string(i));
      EXPECT_TRUE(same(out->vertices[k], turn.MultiplyPoint3x4(p.mesh->vertices[i])));
      EXPECT_TRUE(same(out->normals[k], turn.MultiplyVector(p.mesh->normals[i])));
      const Vector4& t = p.mesh->tangents[i];
      const Vector3 turned = turn.MultiplyVector(Vector3(t.x, t.y, t.z));
      EXPECT_TRUE(same(Vector3(out->tangents[k].x, out->tangents[k].y, out->tangents[k].z), turned));
      EXPECT_EQ(out->tangents[k].w, t.w);
    }
  }
  ASSERT_EQ(k, out->vertices.size());
}

TEST(MeshCombiner, TheBoundsAreThoseAFullPassFinds) {
  // Rotated cubes (24 vertices, taken four at a time) and a row of 5, whose one left over
  // vertex is the furthest along x.
  std::vector<MeshCombineInstance> pieces;
  for (int i = 0; i < 3; ++i)
    pieces.push_back(Piece(CreateCubeMesh(Vector3(1, 2, 3)), 0,
                           Matrix4x4::TRS(Vector3(static_cast<float>(i) * 1.3f, -2, 0.5f),
                                          Quaternion::Euler(static_cast<float>(i) * 17, 40, 5), Vector3::one())));
  pieces.push_back(Piece(RowMesh(5), 0, Matrix4x4::Translate(Vector3(10, 9, 0.25f))));
  auto out = MeshCombiner::Combine(pieces, false);
  Mesh again;
  again.vertices = out->vertices;
  again.RecalculateBounds();
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(out->bounds().center[k], again.bounds().center[k]) << k;
    EXPECT_EQ(out->bounds().extents[k], again.bounds().extents[k]) << k;
  }
  EXPECT_FLOAT_EQ(out->bounds().max().x, 12);
  EXPECT_FLOAT_EQ(out->bounds().max().y, 10);
}

TEST(MeshCombiner, AStreamLongerThanItsVerticesIsCutToThemAndAPieceNamingMissingVerticesIsRefused) {
  auto longer = RowMesh(3, true);
  longer->colors.assign(5, Color::red());
  auto next = RowMesh(3, true);
  next->colors.assign(3, Color::blue());
  auto out = MeshCombiner::Combine({Piece(longer), Piece(next)}, false);
  ASSERT_EQ(out->colors.size(), 6u);
  EXPECT_EQ(out->colors[2].r, 1);
  EXPECT_EQ(out->colors[3].b, 1);  // the next piece's own, not the first one's surplus

  for (bool list : {false, true}) {
    auto shrunk = RowMesh(4, list);
    shrunk->vertices.pop_back();  // its indices still name the fourth vertex
    EXPECT_THROW(MeshCombiner::Combine({Piece(RowMesh(4, list)), Piece(shrunk)}, true), std::invalid_argument) << list;
  }
}

struct CombinerTest : ::testing::Test {
  void SetUp() override { Log::SetEcho(false); }
  void TearDown() override { Log::SetEcho(true); }
  Engine eng;
  FrameDriver drive{eng};

  static GameObject* Child(GameObject* parent, std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats,
                           const Vector3& at) {
    GameObject* go = GameObject::Create("Piece");
    go->transform()->setParent(parent->transform());
    go->transform()->setLocalPosition(at);
    go->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    go->AddComponent<MeshRenderer>()->setSharedMaterials(std::move(mats));
    return go;
  }
  static std::shared_ptr<Material> Mat() { return std::make_shared<Material>(nullptr); }
};

TEST_F(CombinerTest, OneMaterialLandsOnTheOwnFilterAndRendererAddedWhenMissing) {
  GameObject* root = GameObject::Create("Village");
  root->transform()->setPosition(Vector3(10, 0, 0));
  auto stone = Mat();
  GameObject* a = Child(root, CreateCubeMesh(Vector3::one()), {stone}, Vector3(1, 0, 0));
  GameObject* b = Child(root, CreateCubeMesh(Vector3::one()), {stone}, Vector3(-1, 0, 0));
  root->AddComponent<ChildMeshCombiner>()->generateTriangleStrips = false;
  drive.Frame();
  EXPECT_EQ(root->transform()->childCount(), 2);  // no object made
  auto* filter = root->GetComponent<MeshFilter>();
  auto* renderer = root->GetComponent<MeshRenderer>();
  ASSERT_TRUE(filter && renderer);
  EXPECT_TRUE(renderer->enabled());
  EXPECT_EQ(renderer->sharedMaterial(), stone.get());
  ASSERT_EQ(filter->mesh->vertexCount(), 48);
  EXPECT_EQ(filter->mesh->GetTriangles(0).size(), 72u);
  // In the combiner's own space: the first cube's corners sit around x = 1.
  EXPECT_NEAR(filter->mesh->vertices[0].x, 1, 0.5f + 1e-4f);
  EXPECT_FALSE(a->GetComponent<MeshRenderer>()->enabled());
  EXPECT_FALSE(b->GetComponent<MeshRenderer>()->enabled());
}

TEST_F(CombinerTest, TwoMaterialsGiveTwoChildrenAtTheOriginAndSurplusSlotsReuseTheLastSubMesh) {
  GameObject* root = GameObject::Create("Village");
  root->transform()->setPosition(Vector3(0, 2, 0));
  root->transform()->setLocalScale(Vector3(2, 2, 2));
  auto wall = Mat(), roof = Mat(), trim = Mat();
  // A two-part house: sub-mesh 0 the walls, 1 the roof; a third slot with a third material
  // and an empty slot.
  auto house = RowMesh(4);
  house->vertices.emplace_back(5, 5, 5);
  house->SetTriangles({0, 1, 4}, 1);
  Child(root, house, {wall, roof, trim, nullptr}, Vector3::zero());
  Child(root, RowMesh(4), {wall}, Vector3(3, 0, 0));
  root->AddComponent<ChildMeshCombiner>();
  drive.Frame();
  std::vector<Transform*> made;
  for (Transform* c : root->transform()->children())
    if (c->gameObject()->name == literals::combinedObjectName) made.push_back(c);
  ASSERT_EQ(made.size(), 3u);
  for (Transform* c : made) {
    EXPECT_TRUE(c->localPosition() == Vector3::zero());
    EXPECT_TRUE(c->localScale() == Vector3::one());
    EXPECT_NEAR(Quaternion::Angle(c->localRotation(), Quaternion::identity()), 0, 1e-3f);
  }
  auto meshOf = [&](const std::shared_ptr<Material>& m) -> Mesh* {
    for (Transform* c : made)
      if (c->GetComponent<MeshRenderer>()->sharedMaterial() == m.get())
        return c->GetComponent<MeshFilter>()->mesh.get();
    return nullptr;
  };
  ASSERT_TRUE(meshOf(wall) && meshOf(roof) && meshOf(trim));
  EXPECT_EQ(meshOf(wall)->GetTriangleStrip(0), (std::vector<int>{0, 1, 2, 3, 3, 5, 5, 6, 7, 8}));
  EXPECT_EQ(meshOf(roof)->GetTriangles(0), (std::vector<int>{0, 1, 4}));
  EXPECT_EQ(meshOf(trim)->GetTriangles(0), (std::vector<int>{0, 1, 4}));  // the surplus slot
}

TEST_F(CombinerTest, NothingToCombineChangesNothing) {
  GameObject* root = GameObject::Create("Empty");
  GameObject* off = Child(root, RowMesh(4), {Mat()}, Vector3::zero());
  off->GetComponent<MeshRenderer>()->setEnabled(false);
  GameObject* meshless = Child(root, nullptr, {Mat()}, Vector3::zero());
  GameObject* bare = GameObject::Create("Bare");
  bare->transform()->setParent(root->transform());
  bare->AddComponent<MeshFilter>()->mesh = RowMesh(4);
  root->AddComponent<ChildMeshCombiner>();
  drive.Frame();
  EXPECT_EQ(root->GetComponent<MeshFilter>(), nullptr);
  EXPECT_EQ(root->GetComponent<MeshRenderer>(), nullptr);
  EXPECT_EQ(root->transform()->childCount(), 3);
  EXPECT_TRUE(meshless->GetComponent<MeshRenderer>()->enabled());
}

using CombinedDrawTest = testing_render::GlTest;

// A grid of quads of two colours, each quad its own mesh, under one combiner.
GameObject* QuadGrid(int across, std::shared_ptr<Material> a, std::shared_ptr<Material> b, float size) {
  GameObject* root = GameObject::Create("Grid");
  const float step = size / static_cast<float>(across);
  for (int i = 0; i < across * across; ++i) {
    GameObject* go = GameObject::Create("Tile");
    go->transform()->setParent(root->transform());
    go->transform()->setLocalPosition(Vector3((static_cast<float>(i % across) + 0.5f) * step - size / 2,
                                              (static_cast<float>(i / across) + 0.5f) * step - size / 2, 0));
    go->AddComponent<MeshFilter>()->mesh = CreateQuadMesh(Vector2(step, step));
    go->AddComponent<MeshRenderer>()->setMaterial((i % across) < across / 2 ? a : b);
  }
  return root;
}

TEST_F(CombinedDrawTest, AVillageOfSmallMeshesDrawsWithOneCallPerMaterialAndLooksTheSame) {
  AddCamera({0, 0, -5}, Color::black());
  auto red = testing_render::ColorMaterial("unlit_color", Color::red());
  auto blue = testing_render::ColorMaterial("unlit_color", Color::blue());
  GameObject* grid = QuadGrid(10, red, blue, 4);
  auto* combiner = grid->AddComponent<ChildMeshCombiner>();
  combiner->setEnabled(false);
  const auto before = Frame();
  EXPECT_EQ(renderer().stats().drawCalls, 100);
  combiner->setEnabled(true);
  Frame();
  const auto after = Frame();
  EXPECT_EQ(renderer().stats().drawCalls, 2);
  EXPECT_TRUE(testing_render::Near(At(after, 20, 32), Color32(255, 0, 0)));
  EXPECT_TRUE(testing_render::Near(At(after, 44, 32), Color32(0, 0, 255)));
  int differ = 0;
  for (size_t i = 0; i < before.size(); ++i) differ += testing_render::Near(before[i], after[i], 8) ? 0 : 1;
  EXPECT_LE(differ, 8);  // at most a few edge pixels rasterised differently
}

TEST_F(CombinedDrawTest, AMergeOfMoreThan65535VerticesDrawsEveryPiece) {
  AddCamera({0, 0, -5}, Color::black());
  auto green = testing_render::ColorMaterial("unlit_color", Color::green());
  // 130 x 130 quads of 4 vertices: 67,600 vertices; the last pieces sit in the top row, whose
  // indices only 32-bit index buffers can reach.
  GameObject* grid = QuadGrid(130, green, green, 4);
  grid->AddComponent<ChildMeshCombiner>()->generateTriangleStrips = false;
  const auto px = Frame();
  const Mesh* mesh = grid->GetComponent<MeshFilter>()->mesh.get();
  ASSERT_GT(mesh->vertexCount(), 65535);
  EXPECT_EQ(renderer().stats().drawCalls, 1);
  // The whole square is green, top row included, and nothing lands outside it.
  for (int y : {14, 32, 48}) EXPECT_TRUE(testing_render::Near(At(px, 32, y), Color32(0, 255, 0))) << y;
  EXPECT_TRUE(testing_render::Near(At(px, 44, 48), Color32(0, 255, 0)));
  EXPECT_TRUE(testing_render::Near(At(px, 2, 62), Color32(0, 0, 0)));
}

}  // namespace
