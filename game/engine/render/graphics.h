#pragma once
// Drawing outside the camera pass: full-screen blits through a material, meshes drawn now with
// the current material pass, and GL's immediate quads and triangles.
#include <initializer_list>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class RenderTexture;
class Texture;

class Graphics {
 public:
  // Draws `source` as _MainTex over all of `dest` (null: the screen) with a material's pass
  // (-1: every pass); without a material it copies. Leaves `dest` active.
  static void Blit(Texture* source, RenderTexture* dest, Material* material = nullptr, int pass = -1);
  // Blit with every pass of a material that reads the source at several offsets, in texels:
  // offset i reaches the shader as the vec4 _TapOffset<i> (in uv, in x and y) and their number
  // as the float _TapCount. At most kMaxTaps.
  static constexpr int kMaxTaps = 8;
  static void BlitMultiTap(Texture* source, RenderTexture* dest, Material* material, std::initializer_list<Vector2> offsets);
  // Draws a sub-mesh with the pass made current by Material::SetPass.
  static void DrawMeshNow(const Mesh& mesh, const Matrix4x4& matrix, int submesh = 0);
  // Draws `count` points with the pass made current by Material::SetPass and no vertex inputs:
  // the pass's vertex stage places each from gl_VertexID and sizes it with gl_PointSize.
  static void DrawPointsNow(int count);
  // The widest point a vertex stage may ask for here, in pixels (0 without GL).
  static float MaxPointSize();
};

class GL {
 public:
  enum Mode { TRIANGLES = 4, QUADS = 7 };
  static void PushMatrix();
  static void PopMatrix();
  static void LoadIdentity();
  // x and y from 0 to 1 across the target, bottom-left origin.
  static void LoadOrtho();
  // Pixels of the target, bottom-left origin.
  static void LoadPixelMatrix();
  static void MultMatrix(const Matrix4x4& m);
  static void LoadProjectionMatrix(const Matrix4x4& m);
  static void Begin(Mode mode);
  static void TexCoord2(float u, float v);
  // Unit 0 is TexCoord2's set (aUV); unit 1 the second set (aUV2). Others are ignored.
  static void MultiTexCoord2(int unit, float u, float v);
  static void TexCoord(const Vector3& uv) { TexCoord2(uv.x, uv.y); }
  static void Color(const engine::Color& c);
  static void Vertex3(float x, float y, float z);
  static void Vertex(const Vector3& v) { Vertex3(v.x, v.y, v.z); }
  // Draws what was given since Begin with the current material pass.
  static void End();
  static void Clear(bool clearDepth, bool clearColor, const engine::Color& color);
  // Clears to a camera's sky (and the depth, when asked) in the active target.
  static void ClearWithSkybox(bool clearDepth, Camera& camera);
  // On: front faces are those winding the other way, as a mirrored camera sees them. Stays
  // until turned off.
  static void SetRevertBackfacing(bool revert);

  // The renderer's side: the matrices a camera sets up for the passes it draws.
  static void SetCameraMatrices(const Matrix4x4& view, const Matrix4x4& projection);
  static const Matrix4x4& modelView();
  static const Matrix4x4& projection();
};

}  // namespace engine
