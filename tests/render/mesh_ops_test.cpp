// Meshes past 16-bit indices, replacing every sub-mesh, renderer bounds, GL quads with a second
// uv set, and rays through the viewport.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture2d.h"
#include "engine/io/assets.h"
#include "render/render_support.h"

namespace engine::testing_render {
namespace {

using MeshOpsTest = GlTest;

TEST_F(MeshOpsTest, IndicesPastSixteenBitsDrawTheVerticesTheyName) {
  // 70,000 vertices off to the side; the last three make a triangle over the centre. Cut to 16
  // bits, their indices would name three of the others.
  constexpr int kCount = 70000;
  // The same three indices go through both ways of storing triangles, as a strip of three is also
  // a single triangle.
  struct Case {
    const char* name;
    bool strip;
  };
  for (const Case& c : {Case{"list", false}, Case{"strip", true}}) {
    SCOPED_TRACE(c.name);
    // A fresh engine for each case, so the strip case cannot pass on the triangle the list case
    // drew.
    NewEngine();
    AddCamera({0, 0, -4}, Color::black());
    auto mesh = std::make_shared<Mesh>();
    // Cut to 16 bits, 69997 becomes 69997 - 65536 = 4461, and the next two become 4462 and 4463.
    // All three name vertices at (50, 50, 0), so the triangle would have no area and the centre
    // would stay black.
    mesh->vertices.assign(kCount, Vector3(50, 50, 0));
    mesh->vertices[kCount - 3] = Vector3(-1, -1, 0);
    mesh->vertices[kCount - 2] = Vector3(0, 1, 0);
    mesh->vertices[kCount - 1] = Vector3(1, -1, 0);
    std::vector<int> tri = {kCount - 3, kCount - 2, kCount - 1};
    if (c.strip) mesh->SetTriangleStrip(tri);
    else mesh->SetTriangles(tri);
    AddMeshObject(mesh, ColorMaterial("unlit_color", Color::green()), Vector3::zero());
    EXPECT_TRUE(Near(At(Frame(), 32, 28), Color32(0, 255, 0)));
  }
}

TEST_F(MeshOpsTest, SettingTrianglesReplacesEverySubMesh) {
  auto mesh = CreateCubeMesh(Vector3::one());
  // Writing to sub-mesh 2 of a mesh that has one makes the list grow to three, which gives the
  // next call something to remove.
  mesh->SetTriangleStrip({0, 1, 2, 3}, 2);
  ASSERT_EQ(mesh->subMeshCount(), 3);
  mesh->setTriangles({0, 1, 2});
  EXPECT_EQ(mesh->subMeshCount(), 1);
  EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 1, 2}));
  // Two indices are not a whole triangle. The check must come before the old lists are dropped,
  // which the next line confirms.
  EXPECT_THROW(mesh->setTriangles({0, 1}), std::invalid_argument);
  EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 1, 2}));  // a refused list changes nothing
}

TEST_F(MeshOpsTest, RendererBoundsAreTheWorldBoxOfTheMeshAsPlaced) {
  GameObject* go = AddMeshObject(CreateCubeMesh(Vector3(2, 1, 1)), ColorMaterial("unlit_color", Color::white()),
                                 Vector3(5, 0, 0));
  go->transform()->setEulerAngles(Vector3(0, 90, 0));  // the long side now runs along z
  // The box is 2 by 1 by 1 in mesh space. After the quarter turn its world size is 1 along x and 2
  // along z, so bounds that ignored the rotation would have the two swapped.
  Bounds b = go->GetComponent<MeshRenderer>()->bounds();
  EXPECT_EQ(b.center, Vector3(5, 0, 0));
  EXPECT_NEAR(b.size().x, 1, 1e-4);
  EXPECT_NEAR(b.size().z, 2, 1e-4);
  EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh(), go->GetComponent<MeshFilter>()->mesh.get());
}

TEST_F(MeshOpsTest, QuadsCarryASecondUvSet) {
  AddCamera({0, 0, -5}, Color::black());
  Frame();
  auto shader = Shader::Parse(R"(// colour from both uv sets
#pass
#cull off
#ztest always
#vertex
in vec3 aPosition;
in vec2 aUV;
in vec2 aUV2;
out vec2 vUV;
out vec2 vUV2;
uniform mat4 uMVP;
void main() { vUV = aUV; vUV2 = aUV2; gl_Position = uMVP * vec4(aPosition, 1.0); }
#fragment
in vec2 vUV;
in vec2 vUV2;
out vec4 fragColor;
void main() { fragColor = vec4(vUV2.x, vUV2.y, vUV.x, 1.0); }
)",
                              "two_uv.glsl");
  Material mat(shader);
  ASSERT_TRUE(mat.SetPass(0));
  GL::PushMatrix();
  GL::LoadOrtho();
  GL::Begin(GL::QUADS);
  // The coordinates stay in force for the vertices that follow, so all four corners carry uv (1,
  // 0) in both sets. The shader then gives (1, 0, 1), magenta; had the call for set 2 overwritten
  // the second set with (0, 1), the result would be (0, 1, 1).
  GL::MultiTexCoord2(0, 1, 0);
  GL::MultiTexCoord2(1, 1, 0);
  GL::MultiTexCoord2(2, 0, 1);  // no such set: ignored
  // After LoadOrtho the coordinates run from 0 to 1 across the window, so this quad covers its
  // middle half and includes the centre pixel read below.
  for (auto [x, y] : {std::pair{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}}) GL::Vertex3(x, y, 0);
  GL::End();
  GL::PopMatrix();
  // Read straight from the window without another Frame(), which would draw the camera's picture
  // over the quad.
  std::vector<uint8_t> rgba = window_->ReadPixels();
  const uint8_t* p = &rgba[static_cast<size_t>((32 * kSize + 32) * 4)];
  EXPECT_TRUE(Near(Color32(p[0], p[1], p[2]), Color32(255, 0, 255)));
}

TEST_F(MeshOpsTest, MultiTapBlitsReadTheSourceAtTheirOffsets) {
  // Red on the left texel, green on the right; a tap one texel right sees green on the left.
  auto src = std::make_shared<Texture2D>(2, 1);
  src->SetPixels32({Color32(255, 0, 0), Color32(0, 255, 0)});
  // Point filtering keeps the two texels unmixed, so a half-and-half result can only come from the
  // shader's averaging.
  src->filterMode = FilterMode::Point;
  src->wrapMode = TextureWrapMode::Clamp;
  src->Apply();
  auto shader = Shader::Parse(R"(// the mean of two taps
#common
uniform sampler2D _MainTex;
uniform vec4 _TapOffset0;
uniform vec4 _TapOffset1;
uniform float _TapCount;
#pass
#include fullscreen
#fragment
in vec2 vUV;
out vec4 fragColor;
void main() {
  vec4 sum = texture(_MainTex, vUV + _TapOffset0.xy);
  if (_TapCount > 1.5) sum += texture(_MainTex, vUV + _TapOffset1.xy);
  fragColor = sum / _TapCount;
}
)",
                              "taps.glsl");
  Material mat(shader);
  RenderTexture dst(2, 1, 0);
  struct Case {
    std::initializer_list<Vector2> taps;
    Color32 left;
  };
  // Taps are given in source texels. The left pixel samples at u = 0.25, and one texel of a
  // two-texel texture is 0.5, so it reads u = 0.75, the green one. Both taps together average to
  // 127.5 per channel, read back as about 128.
  const Case cases[] = {{{Vector2(1, 0)}, Color32(0, 255, 0)},
                        {{Vector2(0, 0)}, Color32(255, 0, 0)},
                        {{Vector2(0, 0), Vector2(1, 0)}, Color32(128, 128, 0)}};
  for (const Case& c : cases) {
    Graphics::BlitMultiTap(src.get(), &dst, &mat, c.taps);
    EXPECT_TRUE(Near(dst.ReadPixels()[0], c.left)) << c.taps.size() << " taps";
  }
  // dst ends with this test, so it must not stay the active target.
  RenderTexture::setActive(nullptr);
}

TEST_F(MeshOpsTest, ViewportRaysMatchScreenRays) {
  auto* cam = AddCamera({0, 0, -5}, Color::black())->GetComponent<Camera>();
  cam->rect = Rect(0.5f, 0, 0.5f, 1);
  // Viewport coordinates run from 0 to 1 within the camera's rect, not the window. Here (0.5, 0.5)
  // is the middle of the right half and looks straight ahead, while (1, 1) meets screen point (64,
  // 64).
  Ray centre = cam->ViewportPointToRay(Vector3(0.5f, 0.5f, 0));
  EXPECT_EQ(centre.direction, Vector3(0, 0, 1));
  Ray corner = cam->ViewportPointToRay(Vector3(1, 1, 0));
  Ray screen = cam->ScreenPointToRay(Vector3(64, 64, 0));
  EXPECT_EQ(corner.direction, screen.direction);
  EXPECT_GT(corner.direction.x, 0);
  EXPECT_GT(corner.direction.y, 0);
}

}  // namespace
}  // namespace engine::testing_render
