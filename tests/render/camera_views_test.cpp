// Cameras rendered inside other cameras' renders, written matrices, mirrored faces, the sky of a
// Skybox component, image effects by declaration, and GPU objects given back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include <epoxy/gl.h>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/math/random.h"
#include "engine/core/scene_catalog.h"
#include "engine/storage/prefs.h"
#include "flow/main_menu.h"
#include "engine/core/script_component.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/render/gl_device.h"
#include "engine/render/graphics.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_texture.h"
#include "engine/render/skybox.h"
#include "engine/render/system_info.h"
#include "engine/render/texture2d.h"
#include "engine/io/assets.h"
#include "render/render_support.h"

namespace engine::testing_render {
namespace {

using ViewsTest = GlTest;

// Renders a helper camera when the renderer it sits on is about to be drawn, as reflections do,
// and notes which camera was current around it.
class HelperRender : public ScriptComponent {
  ENGINE_TYPE(HelperRender, ScriptComponent)
 public:
  // Left null, no nested render takes place; the destroy test relies on that. The camera is not
  // owned here, so it must outlive the last frame in which this renderer is drawn.
  Camera* helper = nullptr;
  // These fields are overwritten at each call, so after a frame they hold what the last camera to
  // draw this renderer saw.
  Camera* currentBefore = nullptr;
  Camera* currentAfter = nullptr;
  GameObject* destroyOnRender = nullptr;
  Texture* depthBefore = nullptr;
  Texture* depthAfter = nullptr;
  void OnWillRenderObject() override {
    currentBefore = Camera::current();
    depthBefore = Material::GetGlobalTexture("_CameraDepthTexture");
    // The nested render runs between the two pairs of notes, so a difference between them can only
    // come from Render() failing to put back what it found.
    if (helper) helper->Render();
    currentAfter = Camera::current();
    depthAfter = Material::GetGlobalTexture("_CameraDepthTexture");
    if (destroyOnRender) Object::DestroyImmediate(destroyOnRender);
    // Cleared so that the next frame does not destroy through a pointer to an object that is
    // already gone.
    destroyOnRender = nullptr;
  }
};

// The mask has one bit per layer: 1 << 9 sees layer 9 alone and -1 sees every layer. The camera
// shares ownership of the target, while the returned pointer belongs to the new GameObject.
Camera* AddHelperCamera(const Vector3& at, const Color& background, int mask, std::shared_ptr<RenderTexture> target) {
  GameObject* go = GameObject::Create("Helper");
  go->transform()->setPosition(at);
  auto* cam = go->AddComponent<Camera>();
  cam->setEnabled(false);  // drawn only through Render()
  cam->clearFlags = CameraClearFlags::SolidColor;
  cam->backgroundColor = background;
  cam->cullingMask = mask;
  cam->targetTexture = std::move(target);
  return cam;
}

// Counts pixels within a tolerance of 8 rather than equal ones, so rounding in the render or the
// readback does not change the result.
int CountNear(const std::vector<Color32>& px, const Color32& c) {
  int n = 0;
  for (const Color32& p : px) n += Near(p, c, 8) ? 1 : 0;
  return n;
}

// Pixels are stored row by row, so a 64 by 64 target gives index 32 * 64 + 32 = 2080. Each call
// reads the whole target back.
Color32 Centre(const RenderTexture& rt) { return rt.ReadPixels()[static_cast<size_t>(rt.height() / 2 * rt.width() + rt.width() / 2)]; }

TEST_F(ViewsTest, HelperCamerasRenderFromOnWillRenderObjectTwoDeepWithoutDisturbingTheMainOne) {
  auto* main = AddCamera({0, 0, -5}, Color::black())->GetComponent<Camera>();
  // Layer 0 only, so the cubes on layers 9 and 10 can reach the main picture only through a
  // helper's texture. All three cameras stand at the same point, and colour alone tells their
  // pictures apart.
  main->cullingMask = 1;
  auto cube = CreateCubeMesh(Vector3::one());
  auto quad = CreateQuadMesh(Vector2(1, 1));
  AddMeshObject(cube, ColorMaterial("unlit_color", Color::red()), Vector3::zero());
  // Layer 9 is what the first helper sees, layer 10 the second.
  auto rt1 = std::make_shared<RenderTexture>(kSize, kSize, 24);
  auto rt2 = std::make_shared<RenderTexture>(kSize, kSize, 24);
  Camera* h1 = AddHelperCamera({0, 0, -5}, Color::blue(), 1 << 9, rt1);
  Camera* h2 = AddHelperCamera({0, 0, -5}, Color::yellow(), 1 << 10, rt2);
  AddMeshObject(cube, ColorMaterial("unlit_color", Color::green()), Vector3::zero(), 9);
  AddMeshObject(cube, ColorMaterial("unlit_color", Color::magenta()), Vector3::zero(), 10);

  // The main camera's mirror shows the first helper's picture, drawn into it just before.
  auto mirrorMaterial = ColorMaterial("unlit_texture", Color::white());
  mirrorMaterial->setMainTexture(rt1);
  auto* outer = AddMeshObject(quad, mirrorMaterial, Vector3(-2, 0, 0))->AddComponent<HelperRender>();
  // Same place as the outer mirror but on layer 9, so its callback fires inside the first helper's
  // render. That gives the nesting main, h1, h2.
  auto* inner = AddMeshObject(quad, ColorMaterial("unlit_color", Color::white()), Vector3(-2, 0, 0), 9)
                    ->AddComponent<HelperRender>();
  outer->setEnabled(false);
  inner->setEnabled(false);
  // The baseline is taken with both scripts disabled, so no nested render has touched this frame.
  // The assertion after it keeps the later comparison from passing on two empty pictures.
  const int redAlone = CountNear(Frame(), Color32(255, 0, 0));
  ASSERT_GT(redAlone, 50);

  outer->helper = h1;
  inner->helper = h2;
  outer->setEnabled(true);
  inner->setEnabled(true);
  auto px = Frame();
  // An equal count of red pixels shows that the main camera went on with its own matrices,
  // viewport and target after the helpers had drawn in the middle of its frame.
  EXPECT_EQ(CountNear(px, Color32(255, 0, 0)), redAlone);
  EXPECT_TRUE(Near(At(px, 10, 32), Color32(0, 255, 0)));  // the mirror: the first helper's cube
  EXPECT_TRUE(Near(Centre(*rt1), Color32(0, 255, 0)));
  // Pixel 0 is a corner the cube does not reach, so it shows the helper's own clear colour. Centre
  // and corner together prove that each target got its own camera's picture.
  EXPECT_TRUE(Near(rt1->ReadPixels()[0], Color32(0, 0, 255)));
  EXPECT_TRUE(Near(Centre(*rt2), Color32(255, 0, 255)));
  EXPECT_TRUE(Near(rt2->ReadPixels()[0], Color32(255, 255, 0)));
  EXPECT_EQ(outer->currentBefore, main);
  EXPECT_EQ(outer->currentAfter, main);
  // After the inner render the current camera has to be h1 again, not null and not the main
  // camera: the previous one is restored level by level.
  EXPECT_EQ(inner->currentBefore, h1);
  EXPECT_EQ(inner->currentAfter, h1);
  EXPECT_EQ(Camera::current(), nullptr);  // between frames
  EXPECT_EQ(renderer().viewDepth(), 0);
}

// A helper that keeps a depth texture binds it for every material while it draws; the main
// camera's materials must not go on sampling it once the helper is done.
TEST_F(ViewsTest, AHelperRendersMaterialGlobalsAreTheMainCamerasAgainAfterIt) {
  // With depth on, the main camera has its own texture to be put back; with depth off, the right
  // state to return to is no texture at all.
  for (DepthTextureMode mainMode : {DepthTextureMode::None, DepthTextureMode::Depth}) {
    SCOPED_TRACE(mainMode == DepthTextureMode::None ? "main without depth" : "main with depth");
    auto* main = AddCamera({0, 0, -5}, Color::black())->GetComponent<Camera>();
    main->cullingMask = 1;
    main->depthTextureMode = mainMode;
    // Nothing is on layer 9 in this test, so the helper draws an empty picture and does not meet
    // the mirror again. Its depth texture is still enough to show whether the binding is undone.
    Camera* helper = AddHelperCamera({0, 0, -5}, Color::blue(), 1 << 9,
                                     std::make_shared<RenderTexture>(kSize, kSize, 24));
    helper->depthTextureMode = DepthTextureMode::Depth;
    auto* mirror = AddMeshObject(CreateQuadMesh(Vector2(1, 1)),
                                 ColorMaterial("unlit_color", Color::white()), Vector3::zero())
                       ->AddComponent<HelperRender>();
    mirror->helper = helper;
    // A binding that outlives the first frame would already be there when the second begins, hence
    // two rounds.
    for (int f = 0; f < 2; ++f) {
      Frame();
      EXPECT_EQ(mirror->depthAfter, mirror->depthBefore) << "frame " << f;
    }
    if (mainMode == DepthTextureMode::None) {
      // Equality alone would also hold if the helper's texture were bound both before and after,
      // as a leftover from frame one would be. Asking for null rules that out.
      EXPECT_EQ(mirror->depthAfter, nullptr);
    }
    // All three go at once, so the second mode starts without the first mode's cameras and mirror.
    Object::DestroyImmediate(main->gameObject());
    Object::DestroyImmediate(helper->gameObject());
    Object::DestroyImmediate(mirror->gameObject());
  }
}

TEST_F(ViewsTest, AHelperThatSeesItsOwnRendererStopsAtTheDepthLimit) {
  AddCamera({0, 0, -5}, Color::black());
  auto rt = std::make_shared<RenderTexture>(kSize, kSize, 24);
  // A mask of -1 includes the mirror's own layer, so each helper render reaches the mirror again
  // and its callback asks for another render. Only the renderer's depth limit ends this recursion.
  Camera* helper = AddHelperCamera({0, 0, -5}, Color::blue(), -1, rt);
  auto* mirror = AddMeshObject(CreateQuadMesh(Vector2(1, 1)), ColorMaterial("unlit_color", Color::white()), Vector3::zero())
                     ->AddComponent<HelperRender>();
  mirror->helper = helper;
  // The error count runs on across tests, so the checks compare with this starting value instead
  // of zero.
  const int errors = Log::errorCount();
  auto px = Frame();
  EXPECT_TRUE(Near(At(px, 32, 32), Color32(255, 255, 255)));
  EXPECT_TRUE(Near(rt->ReadPixels()[0], Color32(0, 0, 255)));
  EXPECT_EQ(Log::errorCount(), errors + 1);  // said once
  // The second frame runs into the limit again but must add no message; otherwise a scene with
  // such a mirror would log one error per frame.
  Frame();
  EXPECT_EQ(Log::errorCount(), errors + 1);
  EXPECT_EQ(renderer().viewDepth(), 0);
}

TEST_F(ViewsTest, ARendererDestroyedFromOnWillRenderObjectIsNotDrawn) {
  AddCamera({0, 0, -5}, Color::black());
  auto quad = CreateQuadMesh(Vector2(1, 1));
  auto* killer = AddMeshObject(quad, ColorMaterial("unlit_color", Color::white()), Vector3(-2, 0, 0))
                     ->AddComponent<HelperRender>();
  // The victim is a plain renderer on the same layer, destroyed while the frame that would show it
  // is already under way. A black centre means it was skipped, and the white quad means the rest
  // of the frame went on.
  killer->destroyOnRender = AddMeshObject(quad, ColorMaterial("unlit_color", Color::red()), Vector3(0, 0, 0));
  auto px = Frame();
  EXPECT_TRUE(Near(At(px, 32, 32), Color32(0, 0, 0)));
  EXPECT_TRUE(Near(At(px, 10, 32), Color32(255, 255, 255)));
}

// The near plane of a projection replaced by a clip plane given in view space; the camera must
// be on the plane's negative side.
Matrix4x4 ObliqueNearPlane(Matrix4x4 proj, const Vector4& clip) {
  // Projected, q lands on a corner of the far plane: (sign x, sign y, 1, 1) in clip space. It is
  // found by undoing the projection, whose matrix is stored column by column, so e[8] is row 0,
  // column 2.
  Vector4 q((Mathf::Sign(clip.x) + proj.e[8]) / proj.e[0], (Mathf::Sign(clip.y) + proj.e[9]) / proj.e[5], -1,
            (1 + proj.e[10]) / proj.e[14]);
  // The scale makes Dot(c, q) equal 2. Depth after the divide is Dot(c, v) / w - 1, so points on
  // the clip plane get -1, the near plane, and q, whose w is 1, gets 2 - 1 = 1, the far plane.
  Vector4 c = clip * (2.0f / Vector4::Dot(clip, q));
  // These four elements are the matrix's third row, the one that yields depth, so x, y and w come
  // out as before. The + 1 on z subtracts the fourth row (0, 0, -1, 0), which assumes a
  // perspective projection.
  proj.e[2] = c.x;
  proj.e[6] = c.y;
  proj.e[10] = c.z + 1;
  proj.e[14] = c.w;
  return proj;
}

TEST_F(ViewsTest, AnObliqueNearPlaneCutsWhatIsInFrontOfItAndKeepsWhatIsBeyond) {
  auto* cam = AddCamera({0, 0, -5}, Color::black())->GetComponent<Camera>();
  // Red between the camera and the plane z = 0, blue beyond it and larger.
  AddMeshObject(CreateQuadMesh(Vector2(1, 1)), ColorMaterial("unlit_color", Color::red()), Vector3(0, 0, -2));
  // Seen from z = -5, the red quad spans 0.5 / 3 = 0.17 to each side and the blue one 2 / 6 =
  // 0.33, so blue shows around red as well as behind it.
  AddMeshObject(CreateQuadMesh(Vector2(4, 4)), ColorMaterial("unlit_color", Color::blue()), Vector3(0, 0, 1));
  auto px = Frame();
  ASSERT_TRUE(Near(At(px, 32, 32), Color32(255, 0, 0)));
  const Matrix4x4 view = cam->worldToCameraMatrix();
  // The view looks down -z, so n becomes (0, 0, -1) and p (0, 0, -5), giving the plane (0, 0, -1,
  // -5). The camera yields -5, the negative side; red at view z -3 yields -2 and is cut; blue at
  // -6 yields 1 and is kept.
  Vector3 n = view.MultiplyVector(Vector3(0, 0, 1)), p = view.MultiplyPoint3x4(Vector3::zero());
  cam->setProjectionMatrix(ObliqueNearPlane(cam->projectionMatrix(), Vector4(n.x, n.y, n.z, -Vector3::Dot(n, p))));
  px = Frame();
  EXPECT_TRUE(Near(At(px, 32, 32), Color32(0, 0, 255)));
  EXPECT_TRUE(Near(At(px, 32, 44), Color32(0, 0, 255)));  // beyond the plane, kept as before
  EXPECT_TRUE(Near(At(px, 2, 2), Color32(0, 0, 0)));
  // The written projection stays in force until this call. Red coming back shows that the camera
  // uses its own projection again.
  cam->ResetProjectionMatrix();
  EXPECT_TRUE(Near(At(Frame(), 32, 32), Color32(255, 0, 0)));
}

TEST_F(ViewsTest, RevertedBackfacingDrawsTheFacesTurnedAway) {
  auto rt = std::make_shared<RenderTexture>(kSize, kSize, 24);
  Camera* cam = AddHelperCamera({0, 0, -5}, Color::black(), -1, rt);
  auto quad = CreateQuadMesh(Vector2(1.5f, 1.5f));
  AddMeshObject(quad, ColorMaterial("unlit_color", Color::green()), Vector3(-1.5f, 0, 0));
  GameObject* away = AddMeshObject(quad, ColorMaterial("unlit_color", Color::red()), Vector3(1.5f, 0, 0));
  // Half a turn about y shows the camera this quad's back, so with normal culling only the left
  // quad appears, and with culling reverted only the right one.
  away->transform()->setEulerAngles(Vector3(0, 180, 0));
  Frame();
  struct Case {
    bool revert;
    Color32 left, right;
  };
  const Case cases[] = {{false, Color32(0, 255, 0), Color32(0, 0, 0)}, {true, Color32(0, 0, 0), Color32(255, 0, 0)}};
  for (const Case& c : cases) {
    GL::SetRevertBackfacing(c.revert);
    cam->Render();
    // The switch is global, not the camera's, so it is put back right after the render, before the
    // readback and the next case.
    GL::SetRevertBackfacing(false);
    std::vector<Color32> px = rt->ReadPixels();
    EXPECT_TRUE(Near(At(px, 15, 32), c.left)) << "revert " << c.revert;
    EXPECT_TRUE(Near(At(px, 48, 32), c.right)) << "revert " << c.revert;
  }
}

TEST_F(ViewsTest, AWrittenViewMatrixHoldsUntilReset) {
  auto* cam = AddCamera({0, 0, -5}, Color::black())->GetComponent<Camera>();
  AddMeshObject(CreateCubeMesh(Vector3::one()), ColorMaterial("unlit_color", Color::red()), Vector3::zero());
  // The view of a camera ten units to the right: the cube leaves the picture.
  Matrix4x4 aside = Matrix4x4::Scale(Vector3(1, 1, -1)) * Matrix4x4::Translate(Vector3(10, 0, -5)).inverse();
  cam->setWorldToCameraMatrix(aside);
  EXPECT_TRUE(Near(At(Frame(), 32, 32), Color32(0, 0, 0)));
  // The transform still stands at x = 0, so an origin at 10 shows that rays too are taken from the
  // written matrix.
  EXPECT_NEAR(cam->ScreenPointToRay(Vector3(32, 32, 0)).origin.x, 10, 1e-3);
  cam->ResetWorldToCameraMatrix();
  EXPECT_TRUE(Near(At(Frame(), 32, 32), Color32(255, 0, 0)));
}

TEST_F(ViewsTest, PixelSizeFollowsTheRectAndTheTarget) {
  auto* cam = AddCamera({0, 0, -5}, Color::black())->GetComponent<Camera>();
  // The rect is in fractions of whatever the camera draws to: half of the window's width at first,
  // then half of the 128-pixel target, which is 64. The sizes follow a new target without a frame
  // in between.
  cam->rect = Rect(0.5f, 0, 0.5f, 1);
  EXPECT_EQ(cam->pixelWidth(), kSize / 2);
  EXPECT_EQ(cam->pixelHeight(), kSize);
  cam->targetTexture = std::make_shared<RenderTexture>(128, 32, 0);
  EXPECT_EQ(cam->pixelWidth(), 64);
  EXPECT_EQ(cam->pixelHeight(), 32);
}

// Setting z and w both to 1 puts the sky at depth 1, the far plane, and it writes no depth, so
// geometry stays visible in front. Positions skip the matrices, so the camera's pose has no effect
// on it.
constexpr const char* kFlatSky = R"(// one colour at the far plane
#pass
#zwrite off
#cull off
#vertex
in vec3 aPosition;
void main() { gl_Position = vec4(aPosition.xy, 1.0, 1.0); }
#fragment
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = _Color; }
)";

TEST_F(ViewsTest, ASkyboxComponentsMaterialDrawsTheSky) {
  GameObject* go = AddCamera({0, 0, -5}, Color::black());
  go->GetComponent<Camera>()->clearFlags = CameraClearFlags::Skybox;
  AddMeshObject(CreateCubeMesh(Vector3::one()), ColorMaterial("unlit_color", Color::red()), Vector3::zero());
  auto* box = go->AddComponent<Skybox>();
  box->material = std::make_shared<Material>(Shader::Parse(kFlatSky, "flat_sky.glsl"));
  box->material->setColor(Color::magenta());
  auto px = Frame();
  EXPECT_TRUE(Near(At(px, 2, 60), Color32(255, 0, 255)));
  EXPECT_TRUE(Near(At(px, 32, 32), Color32(255, 0, 0)));  // geometry stays in front of it
  box->setEnabled(false);
  // The wide tolerance of 40 makes this negative check stricter: the pixel has to be clearly
  // different from magenta, not just a shade off.
  EXPECT_FALSE(Near(At(Frame(), 2, 60), Color32(255, 0, 255), 40));
}

// Image effects. Every effect notes its calls in one list, so the order shows.
std::vector<std::string>& effectCalls() {
  static std::vector<std::string> calls;
  return calls;
}

// Passes its first picture through, inverts from the second on.
class WarmingEffect : public ScriptComponent {
  ENGINE_TYPE(WarmingEffect, ScriptComponent)
 public:
  // Needed from the second call on, where it is dereferenced through get(); a test that runs the
  // effect for more than one frame must set it first.
  std::shared_ptr<Material> invert;
  int calls = 0;
  void OnRenderImage(RenderTexture* source, RenderTexture* destination) override {
    effectCalls().push_back("warming");
    // The test reads the old value and then counts: call one sees 0 and copies, call two sees 1
    // and inverts.
    if (calls++ == 0) Graphics::Blit(source, destination);
    else Graphics::Blit(source, destination, invert.get(), 0);
  }
};

// An effect through its base's declaration only.
class DerivedEffect : public WarmingEffect {
  ENGINE_TYPE(DerivedEffect, WarmingEffect)
};

class CopyEffect : public ScriptComponent {
  ENGINE_TYPE(CopyEffect, ScriptComponent)
 public:
  // Starts at a format no test expects, so an effect that was never called cannot pass the format
  // check by accident.
  RenderTextureFormat sourceFormat = RenderTextureFormat::Depth;
  void OnRenderImage(RenderTexture* source, RenderTexture* destination) override {
    effectCalls().push_back("copy");
    sourceFormat = source->format();
    Graphics::Blit(source, destination);
  }
};

// A camera's follow script: no effect at all.
class FollowScript : public ScriptComponent {
  ENGINE_TYPE(FollowScript, ScriptComponent)
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

TEST(ImageEffectTypes, OnlyTypesThatDeclareOnRenderImageAreEffects) {
  EXPECT_TRUE(WarmingEffect::StaticType().imageEffect);
  EXPECT_TRUE(DerivedEffect::StaticType().imageEffect);
  EXPECT_FALSE(FollowScript::StaticType().imageEffect);
  // The overrides above prove that the base has this virtual too, so having the method is not
  // enough: the flag must tell a script's own or inherited override from the base's version.
  EXPECT_FALSE(ScriptComponent::StaticType().imageEffect);
  EXPECT_FALSE(Camera::StaticType().imageEffect);
}

TEST_F(ViewsTest, AnEffectThatPassesThroughFirstStillRunsEveryFrame) {
  GameObject* cam = AddCamera({0, 0, -5}, Color(0.2f, 0.4f, 0.6f));
  auto* effect = cam->AddComponent<DerivedEffect>();
  effect->invert = std::make_shared<Material>(Assets::Get<Shader>("invert"));
  // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, and inverted they are 204, 153 and 102. An effect
  // dropped after its pass-through first frame would leave the second picture uninverted.
  EXPECT_TRUE(Near(At(Frame(), 5, 5), Color32(51, 102, 153)));
  EXPECT_TRUE(Near(At(Frame(), 5, 5), Color32(204, 153, 102)));
  EXPECT_TRUE(Near(At(Frame(), 5, 5), Color32(204, 153, 102)));
  EXPECT_EQ(effect->calls, 3);
}

TEST_F(ViewsTest, EffectsRunInComponentOrderAndOtherScriptsGetNoTemporaryTexture) {
  GameObject* cam = AddCamera({0, 0, -5}, Color(0.2f, 0.4f, 0.6f));
  auto* follow = cam->AddComponent<FollowScript>();
  Frame();
  EXPECT_EQ(follow->updates, 1);
  // Checked before the effects are added, while the camera has only a script without an image
  // callback and so needs no intermediate picture.
  EXPECT_EQ(RenderTexture::pooledCount(), 0u);

  auto* warming = cam->AddComponent<WarmingEffect>();
  warming->invert = std::make_shared<Material>(Assets::Get<Shader>("invert"));
  auto* copy = cam->AddComponent<CopyEffect>();
  effectCalls().clear();
  Frame();
  EXPECT_EQ(effectCalls(), (std::vector<std::string>{"warming", "copy"}));
  warming->setEnabled(false);
  effectCalls().clear();
  auto px = Frame();
  // A disabled effect drops out of the chain, and the next one then reads the camera's picture
  // directly, so the colours are the plain background.
  EXPECT_EQ(effectCalls(), (std::vector<std::string>{"copy"}));
  EXPECT_TRUE(Near(At(px, 5, 5), Color32(51, 102, 153)));
  copy->setEnabled(false);
  EXPECT_TRUE(Near(At(Frame(), 5, 5), Color32(51, 102, 153)));
}

TEST_F(ViewsTest, SupportIsAskedOfTheContext) {
  EXPECT_TRUE(SystemInfo::supportsImageEffects());
  EXPECT_TRUE(SystemInfo::supportsRenderTextures());
  // GL 3.3 makes these formats renderable.
  for (RenderTextureFormat f : {RenderTextureFormat::ARGB32, RenderTextureFormat::ARGBHalf, RenderTextureFormat::Depth})
    EXPECT_TRUE(SystemInfo::SupportsRenderTextureFormat(f)) << static_cast<int>(f);
  // An hdr camera hands its effects half-float pictures.
  GameObject* go = AddCamera({0, 0, -5}, Color(0.25f, 0.5f, 1));
  auto* effect = go->AddComponent<CopyEffect>();
  // The colour must come out the same in both modes, 0.25 * 255 = 63.75 rounding to 64; only the
  // format of the effect's source changes.
  for (bool hdr : {false, true}) {
    go->GetComponent<Camera>()->hdr = hdr;
    EXPECT_TRUE(Near(At(Frame(), 5, 5), Color32(64, 128, 255)));
    EXPECT_EQ(effect->sourceFormat, hdr ? RenderTextureFormat::ARGBHalf : RenderTextureFormat::ARGB32);
  }
}

// Counts the GL objects alive in the context by asking about every name below a bound.
struct GlObjects {
  int buffers = 0, arrays = 0, textures = 0, framebuffers = 0, programs = 0;
  static GlObjects Now() {
    GlObjects n;
    // GL has no call that lists live objects, so names 1 to 8191 are asked one by one. A name that
    // was generated but never bound does not count, and one above the bound would be missed.
    for (unsigned id = 1; id < 8192; ++id) {
      n.buffers += glIsBuffer(id) ? 1 : 0;
      n.arrays += glIsVertexArray(id) ? 1 : 0;
      n.textures += glIsTexture(id) ? 1 : 0;
      n.framebuffers += glIsFramebuffer(id) ? 1 : 0;
      n.programs += glIsProgram(id) ? 1 : 0;
    }
    return n;
  }
  bool operator==(const GlObjects&) const = default;
};

// gtest prints a failed comparison through this operator, so the message shows the five counts
// instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const GlObjects& n) {
  return os << n.buffers << " buffers, " << n.arrays << " vertex arrays, " << n.textures << " textures, "
            << n.framebuffers << " framebuffers, " << n.programs << " programs";
}

TEST_F(ViewsTest, DestroyedMeshesTexturesTargetsAndShadersGiveTheirGpuObjectsBack) {
  AddCamera({0, 0, -20}, Color::black());
  // Draws once with the shader that the 300 cubes use, so the start count already includes what
  // they share.
  AddMeshObject(CreateCubeMesh(Vector3::one()), ColorMaterial("unlit_texture", Color::white()), Vector3::zero());
  Frame();
  const GlObjects start = GlObjects::Now();

  std::vector<GameObject*> made;
  for (int i = 0; i < 300; ++i) {
    auto tex = std::make_shared<Texture2D>(4, 4);
    tex->Apply();
    auto mat = ColorMaterial("unlit_texture", Color::white());
    mat->setMainTexture(tex);
    // A grid of 20 columns and 15 rows in the camera's view: i = 299 gives x = 19 - 10 = 9 and y =
    // 14 - 7 = 7. The local texture and material pointers end with each round, so the objects keep
    // them alive.
    made.push_back(AddMeshObject(CreateCubeMesh(Vector3::one() * 0.1f), mat, Vector3((i % 20) - 10.0f, (i / 20) - 7.0f, 0)));
  }
  std::vector<std::shared_ptr<RenderTexture>> targets;
  for (int i = 0; i < 10; ++i) {
    targets.push_back(std::make_shared<RenderTexture>(16 + i, 16, 24));
    ASSERT_TRUE(targets.back()->Create());
  }
  auto shader = Shader::Parse(kFlatSky, "probe.glsl");
  ASSERT_TRUE(shader->isSupported());
  Frame();
  const GlObjects full = GlObjects::Now();
  EXPECT_GE(full.arrays, start.arrays + 300) << full;
  EXPECT_GE(full.textures, start.textures + 300) << full;
  EXPECT_GT(full.programs, start.programs) << full;

  for (GameObject* go : made) Object::DestroyImmediate(go);
  targets.clear();
  shader.reset();
  Frame();
  // Exact equality over all five kinds, so a single object left behind by any of the 300 cubes,
  // the targets or the shader fails the test.
  EXPECT_EQ(GlObjects::Now(), start);
}

TEST_F(ViewsTest, SwitchingScenesBackAndForthKeepsTheGpuObjectsLevel) {
  // The process id in the name keeps test processes running at the same time from writing to one
  // prefs file.
  const std::filesystem::path prefs =
      std::filesystem::temp_directory_path() / ("views-switch-" + std::to_string(::getpid()) + ".json");
  Prefs::Open(prefs.string());
  // A fixed seed makes the random numbers, and with them the object counts, repeatable from run to
  // run.
  Random::InitState(1);
  Input::Reset();
  Input::LoadConfig(TILTWAY_SOURCE_DIR "/assets/input.json");
  Log::SetEcho(false);  // the course logs where it places each obstacle
  game::MainMenu::selectedRunner = "sprinter";
  eng_->scenes().AddFolder(TILTWAY_SOURCE_DIR "/scenes");
  eng_->LoadScene("menu");
  Frame();
  // An ASSERT inside a lambda leaves only the lambda, so after a failure here the test goes on to
  // its cleanup below.
  auto cycle = [&] {
    for (const char* scene : {"game", "menu"}) {
      eng_->RequestLoad(scene);
      // A requested load is not expected to be done on return; the frames carry it out and draw
      // the new scene, so its GPU objects exist before the next switch.
      for (int i = 0; i < 3; ++i) Frame();
      Log::TakeFrameLines();
      ASSERT_EQ(Application::loadedLevelName(), scene);
    }
  };
  cycle();  // the first visit makes the assets both scenes keep
  const GlObjects settled = GlObjects::Now();
  // Two more round trips, so anything kept per visit has added up by the time the counts are
  // compared.
  cycle();
  cycle();
  EXPECT_EQ(GlObjects::Now(), settled);
  Log::SetEcho(true);
  Prefs::Close();
  std::filesystem::remove(prefs);
}

// No GL context, as in a headless run: nothing is supported and no effect is called.
TEST(HeadlessEffects, AreOffWithoutAContext) {
  // Everything below depends on this: a context left over from an earlier test would turn the
  // answers around.
  ASSERT_EQ(GlDevice::current(), nullptr) << "a GL context was left current";
  EXPECT_FALSE(SystemInfo::supportsImageEffects());
  EXPECT_FALSE(SystemInfo::supportsRenderTextures());
  EXPECT_FALSE(SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat::ARGBHalf));
  // Declared before the engine, which is handed only a pointer to it, so it is destroyed after the
  // engine.
  RenderModule renderer;
  Engine eng;
  eng.AddModule(&renderer);
  GameObject* go = GameObject::Create("Camera");
  go->AddComponent<Camera>();
  // The invert material stays unset, which is fine because the effect must not be called even
  // once.
  auto* effect = go->AddComponent<WarmingEffect>();
  for (int i = 0; i < 3; ++i) eng.RunFrame(1.0f / 60.0f);
  EXPECT_EQ(effect->calls, 0);
  EXPECT_EQ(RenderTexture::pooledCount(), 0u);
}

}  // namespace
}  // namespace engine::testing_render
