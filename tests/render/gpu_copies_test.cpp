// GPU copies belong to their objects, not to addresses, and a device that goes before the assets
// that used it leaves none of their GL objects behind.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <new>

#include "engine/io/assets.h"
#include "engine/render/gl_device.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"
#include "engine/render/texture2d.h"
#include "render/render_support.h"

namespace engine::testing_render {
namespace {

TEST_F(GlTest, ATextureMadeWhereAFreedOneWasDrawsItsOwnPixels) {
  AddCamera(Vector3(0, 0, -5), Color::black());
  auto material = ColorMaterial("unlit_texture", Color::white());
  AddMeshObject(CreateCubeMesh(Vector3::one() * 4), material, Vector3::zero());
  Frame();
  GlDevice& device = *GlDevice::current();
  const size_t copies = device.gpuTextureCount();
  // Both textures live in the same storage, each with one Apply: the same address and version.
  alignas(Texture2D) unsigned char storage[sizeof(Texture2D)];
  for (const Color32 want : {Color32(255, 0, 0, 255), Color32(0, 255, 0, 255)}) {
    auto* texture = new (storage) Texture2D(4, 4);
    texture->SetPixels32(std::vector<Color32>(16, want));
    texture->Apply();
    material->setMainTexture(
        std::shared_ptr<Texture2D>(texture, [](Texture2D* t) { t->~Texture2D(); }));
    EXPECT_TRUE(Near(At(Frame(), kSize / 2, kSize / 2), want));
    EXPECT_EQ(device.gpuTextureCount(), copies + 1);
    material->setMainTexture(nullptr);  // the texture goes, and its copy with it
    EXPECT_EQ(device.gpuTextureCount(), copies);
  }
}

TEST(GpuTeardown, ADeviceGoingBeforeTheAssetsFreesTheirProgramsAndTargets) {
  App app;
  app.Boot(AppConfig::Offscreen(32, 32));
  if (app.OpenDisplay()) TILTWAY_SKIP_OR_FAIL_IN_CI("no OpenGL 3.3 context can be made here");
  auto shader = Assets::Get<Shader>("unlit_color");
  const GlProgram* program = shader->Program(0, 0);
  ASSERT_NE(program, nullptr);
  const unsigned programId = program->id;
  RenderTexture target(16, 16, 24);
  ASSERT_TRUE(target.Create());
  const unsigned framebuffer = target.framebuffer(), color = target.colorTexture(),
                 depth = target.depthTexture();
  ASSERT_TRUE(glIsProgram(programId) && glIsFramebuffer(framebuffer) && glIsTexture(color) &&
              glIsTexture(depth));

  GlDevice::Destroy();  // the wrong order: the shader and the target are still there
  EXPECT_FALSE(glIsProgram(programId));
  EXPECT_FALSE(glIsFramebuffer(framebuffer));
  EXPECT_FALSE(glIsTexture(color));
  EXPECT_FALSE(glIsTexture(depth));
  EXPECT_FALSE(target.IsCreated());
  // The shader and the target then go without touching the context again.
}

}  // namespace
}  // namespace engine::testing_render
