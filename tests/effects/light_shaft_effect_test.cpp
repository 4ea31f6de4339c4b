#include "effects/light_shaft_effect.h"

#include "effects/effect_test_support.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_primitives.h"

namespace game::effects_test {
namespace {

using engine::Color;

class LightShaftTest : public EffectTest {
 protected:
  // A bright sky behind a dark box on the left; the sun sits just right of the middle.
  LightShaftEffect* Make(const engine::Vector3& sunAt) {
    engine::GameObject* cam = AddCamera({0, 0, 0}, Color(0.9f, 0.85f, 0.6f));
    engine::testing_render::AddMeshObject(engine::CreateCubeMesh({2.4f, 6, 0.2f}),
                                  engine::testing_render::ColorMaterial("unlit_color", Color(0.05f, 0.05f, 0.05f)), {-1.2f, 0, 4});
    auto* e = cam->AddComponent<LightShaftEffect>();
    e->sunShaftsShader = ShaderOf("effects/light_shafts");
    e->simpleClearShader = ShaderOf("effects/clear_black");
    engine::GameObject* sun = engine::GameObject::Create("Sun");
    sun->transform()->setPosition(sunAt);
    e->sunTransform = sun->transform();
    e->shaftIntensity = 2;
    return e;
  }
};

TEST_F(LightShaftTest, ShaftsReachOverTheDarkBoxTowardTheSunOnly) {
  for (bool depth : {true, false}) {
    SCOPED_TRACE(depth);
    eng_->DestroyAll();
    LightShaftEffect* e = Make({1, 0, 20});
    e->useDepth = depth;
    // Without depth the sky is found by comparing with the skybox, so the camera must show one.
    if (!depth) e->gameObject()->GetComponent<engine::Camera>()->clearFlags = engine::CameraClearFlags::Skybox;
    auto px = Frame();
    EXPECT_GT(Luma(At(px, 28, 32)), 13 + 25);  // the box's edge nearest the sun, lit by shafts
    EXPECT_LT(Luma(At(px, 2, 2)), Luma(At(px, 28, 32)) - 15);    // its far corner stays dark
    EXPECT_EQ(TemporariesInUse(), 0u);
  }
}

TEST_F(LightShaftTest, ASunBehindTheCameraAddsNothing) {
  LightShaftEffect* e = Make({1, 0, -20});
  auto px = Frame();
  EXPECT_FALSE(e->sunInFront);
  EXPECT_NEAR(Luma(At(px, 28, 32)), 13, 2);
  EXPECT_NEAR(Luma(At(px, 50, 32)), Luma(Color32(230, 217, 153)), 2);
}

}  // namespace
}  // namespace game::effects_test
