/*
 * Gives the fog shader what it needs to turn a depth value back into a world position: four rays
 * from the camera to the far corners of its view, the camera's position, and the fog's distances.
 * OnRenderImage builds the rays from the camera's current lens and pose and stores them as matrix
 * rows. DrawCornerQuad then covers the target with a quad whose vertices name those rows, so the
 * row order in both methods has to stay the same.
 */
#include "effects/height_fog_effect.h"

#include <cmath>

#include "effects/effect_common.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"

using namespace engine;

namespace game {

void HeightFogEffect::Describe(TypeInfo<HeightFogEffect>& t) {
  t.summary("Fog that thickens with distance from the camera and toward the ground, rebuilt per pixel from the depth texture.");
  t.field("fogMode", &HeightFogEffect::fogMode).doc("pass: 0 distance and height, 1 distance, 2 height");
  t.field("fogStart", &HeightFogEffect::fogStart).doc("world units from the camera where fog begins");
  t.field("fogDensity", &HeightFogEffect::fogDensity).doc("sent x 0.01, per world unit");
  t.field("heightFalloff", &HeightFogEffect::heightFalloff).doc("world units over which the fog thins upward by e");
  t.field("fogBaseHeight", &HeightFogEffect::fogBaseHeight).doc("world height below which the fog is thickest");
  t.field("fogTint", &HeightFogEffect::fogTint).doc("colour of the fog");
  t.field("fogShader", &HeightFogEffect::fogShader).doc("shader of the fog pass");
  t.state("cameraNear", &HeightFogEffect::cameraNear).doc("the camera's near plane, read each frame");
  t.state("cameraFar", &HeightFogEffect::cameraFar).doc("the camera's far plane, read each frame");
  t.state("cameraFov", &HeightFogEffect::cameraFov).doc("the camera's field of view, read each frame");
  t.state("cameraAspect", &HeightFogEffect::cameraAspect).doc("the camera's aspect, read each frame");
}
ENGINE_REGISTER_TYPE(HeightFogEffect)

HeightFogEffect::HeightFogEffect() {
  // OnRenderImage dereferences fogMaterial without a check of its own once ReadyOrCopy has
  // returned true.
  Uses("fogShader", fogShader, fogMaterial);
}

ScreenEffectBase::DeviceNeeds HeightFogEffect::Needs() const { return {.depth = true}; }

void HeightFogEffect::OnRenderImage(RenderTexture* source, RenderTexture* destination) {
  Camera* cam = OwnCamera();
  // The camera is part of the condition, so everything below may dereference cam.
  if (!ReadyOrCopy(source, destination, cam != nullptr)) return;
  cameraNear = cam->nearClipPlane;
  cameraFar = cam->farClipPlane;
  cameraFov = cam->fieldOfView;
  cameraAspect = cam->aspect();
  const Transform* t = cam->transform();
  const float n = cameraNear, f = cameraFar;
  const float tanHalf = std::tan(cameraFov * 0.5f * Mathf::Deg2Rad);
  // Half the near plane's size: at near 0.5, 60 degrees and aspect 4/3 this is 0.385 to the right
  // and 0.289 up.
  const Vector3 toRight = t->right() * n * tanHalf * cameraAspect;
  const Vector3 toTop = t->up() * n * tanHalf;
  const Vector3 fwd = t->forward() * n;
  Vector3 topLeft = fwd - toRight + toTop;
  // By similar triangles the near corner's distance times f / n is the far corner's: 0.694 x 50 /
  // 0.5 = 69.4. The view is symmetrical, so one length serves all four rays.
  const float scale = topLeft.magnitude() * f / n;
  topLeft = topLeft.normalized() * scale;
  const Vector3 topRight = (fwd + toRight + toTop).normalized() * scale;
  const Vector3 bottomRight = (fwd + toRight - toTop).normalized() * scale;
  const Vector3 bottomLeft = (fwd - toRight - toTop).normalized() * scale;
  Matrix4x4 corners = Matrix4x4::identity();
  corners.SetRow(0, Vector4(topLeft.x, topLeft.y, topLeft.z, 0));
  corners.SetRow(1, Vector4(topRight.x, topRight.y, topRight.z, 0));
  corners.SetRow(2, Vector4(bottomRight.x, bottomRight.y, bottomRight.z, 0));
  corners.SetRow(3, Vector4(bottomLeft.x, bottomLeft.y, bottomLeft.z, 0));

  Material* m = fogMaterial.get();
  const Vector3 p = t->position();
  m->SetMatrix("_FrustumCornersWS", corners);
  m->SetVector("_CameraWS", Vector4(p.x, p.y, p.z, 0));
  // A start of 0 would make 1 / start infinite; the fog then begins at the camera.
  const float start = fogStart > 1e-4f ? fogStart : 1e-4f;
  // y is the stretch left between the fog's start and the far corner. With corners 1388 away and a
  // start of 200 this sends 0.005 and 1188.
  m->SetVector("_StartDistance", Vector4(1.0f / start, scale - fogStart, 0, 0));
  // The test is on the size, so a negative falloff keeps its sign; only values near zero are
  // replaced, which keeps the reciprocal finite. 100 is sent as 0.01.
  const float falloff = std::abs(heightFalloff) > 1e-4f ? heightFalloff : 1e-4f;
  m->SetVector("_HeightParams", Vector4(fogBaseHeight, 1.0f / falloff, 0, 0));
  m->SetFloat("_Density", fogDensity * 0.01f);
  m->SetColor("_FogColor", fogTint);
  SendDepthParams(*m);
  DrawCornerQuad(source, destination, m, fogMode);
}

// LoadOrtho makes 0..1 span the target, which leaves z free to carry the row number. The texture
// is set before SetPass so that the pass is set up with it, and PopMatrix stands outside the
// condition so that the matrix stack stays balanced when SetPass fails.
void HeightFogEffect::DrawCornerQuad(Texture* source, RenderTexture* destination, Material* material, int pass) {
  RenderTexture::setActive(destination);
  material->SetTexture("_MainTex", source);
  GL::PushMatrix();
  GL::LoadOrtho();
  if (material->SetPass(pass)) {
    GL::Begin(GL::QUADS);
    GL::MultiTexCoord2(0, 0, 0); GL::Vertex3(0, 0, 3);
    GL::MultiTexCoord2(0, 1, 0); GL::Vertex3(1, 0, 2);
    GL::MultiTexCoord2(0, 1, 1); GL::Vertex3(1, 1, 1);
    GL::MultiTexCoord2(0, 0, 1); GL::Vertex3(0, 1, 0);
    GL::End();
  }
  GL::PopMatrix();
  material->SetTexture("_MainTex", static_cast<Texture*>(nullptr));
}

}  // namespace game
