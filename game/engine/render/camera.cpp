/*
 * Keeps the current engine's lists of enabled cameras and lights and does the arithmetic between
 * world, viewport and screen space. Components join their list when enabled and leave it when
 * disabled, and the static lookups read those lists. The conversions are built from three parts:
 * the view matrix, the projection matrix and the pixel rect, each worked out afresh on a call, so
 * a change to the transform, the settings or the target shows at once. A matrix or aspect that was
 * set by hand replaces the derived one until it is reset. Drawing itself is handed to the
 * RenderModule.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/registration.h"
#include "engine/core/transform.h"
#include "engine/input/screen.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/io/assets.h"

namespace engine {

ENGINE_REGISTER_TYPE(Camera)
ENGINE_REGISTER_TYPE(Light)
ENGINE_REGISTER_TYPE(RenderSettings)

namespace {
std::vector<Light*>& lights() { return EngineContext::Current<ComponentList<Light>>().items; }

}  // namespace

// {"size": [w, h], "depth": 24}
ENGINE_REGISTRATION(RenderTextureAssets) {
  // Builds a render texture from its JSON record. A null record, or one without a key, keeps the
  // defaults of 256 x 256 with 24 depth bits; {"size": [512, 128]} gives 512 x 128 with depth
  // still 24. A malformed value throws AssetError, its message starting with the key at fault.
  Assets::RegisterKind("rendertexture", [](const std::string&, const nlohmann::json* r) -> std::shared_ptr<Asset> {
    int w = 256, h = 256, depth = 24;
    if (r) {
      if (auto s = r->find("size"); s != r->end()) {
        if (!s->is_array() || s->size() != 2 || !(*s)[0].is_number_integer() || !(*s)[1].is_number_integer())
          throw AssetError("/size: expected [width, height]");
        w = (*s)[0].get<int>();
        h = (*s)[1].get<int>();
      }
      if (auto d = r->find("depth"); d != r->end()) {
        if (!d->is_number_integer() || (d->get<int>() != 0 && d->get<int>() != 16 && d->get<int>() != 24))
          throw AssetError("/depth: expected 0, 16 or 24");
        depth = d->get<int>();
      }
    }
    // Checked before the texture is made, so zero, negative or huge sizes never reach it.
    if (w < 1 || h < 1 || w > 8192 || h > 8192) throw AssetError("/size: from 1 to 8192 pixels a side");
    return std::make_shared<RenderTexture>(w, h, depth);
  });
}

Camera::Camera() = default;
Camera::~Camera() {
  // Materials must not go on sampling this camera's depth once it is gone.
  if (depthView_) Material::ForgetGlobalTexture(depthView_.get());
}

void Camera::Describe(TypeInfo<Camera>& t) {
  t.summary("Draws the scene it sees.");
  t.field("fieldOfView", &Camera::fieldOfView).doc("vertical, degrees")
      .field("nearClipPlane", &Camera::nearClipPlane).doc("nearest distance drawn, world units")
      .field("farClipPlane", &Camera::farClipPlane).doc("farthest distance drawn, world units")
      .field("orthographic", &Camera::orthographic).doc("parallel projection (orthographicSize) instead of perspective (fieldOfView)")
      .field("orthographicSize", &Camera::orthographicSize).doc("half the height seen")
      .field("clearFlags", &Camera::clearFlags).doc("what the camera clears first: 1 the sky (a Skybox on the camera, else RenderSettings' gradient), 2 backgroundColor, 3 depth only (draws over the cameras before it), 4 nothing")
      .field("backgroundColor", &Camera::backgroundColor).doc("what clearFlags 2 clears to")
      .field("cullingMask", &Camera::cullingMask).doc("bit per layer")
      .field("depth", &Camera::depth).doc("lower draws first")
      .field("rect", &Camera::rect).doc("normalised viewport")
      .field("depthTextureMode", &Camera::depthTextureMode).doc("1 keeps the scene's depth for materials and effects as _CameraDepthTexture; 0 none")
      .field("hdr", &Camera::hdr).doc("draws into half-float textures for its image effects, where supported")
      .field("renderingPath", &Camera::renderingPath).doc("kept for scenes that set it: -1, 0, 1 or 2 all draw the same forward way")
      .field("targetTexture", &Camera::targetTexture).doc("draw into this render texture (`rendertexture/NAME`) instead of the screen")
      .property("aspect", &Camera::aspect, &Camera::setAspect, &Camera::aspectIsSet).doc("width over height; unset, it follows the target's size");
}

// Appends, so allCameras lists cameras in the order they were enabled, not by `depth`.
void Camera::OnComponentEnable() { views().cameras.push_back(this); }
void Camera::OnComponentDisable() {
  Views& v = views();
  std::erase(v.cameras, this);
  // A camera can be disabled in the middle of its own render; clearing `current` keeps current()
  // from returning a camera that may soon be destroyed.
  if (v.current == this) v.current = nullptr;
}

const std::vector<Camera*>& Camera::allCameras() { return EngineContext::Peek<Views>().cameras; }
Camera* Camera::current() { return EngineContext::Peek<Views>().current; }

// Picks the lowest instance ID among the tagged cameras, so the answer does not change when
// cameras are disabled and enabled again in another order.
Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : allCameras())
    if (c->CompareTag("MainCamera") && (!best || c->GetInstanceID() < best->GetInstanceID())) best = c;
  return best;
}

// Clamps the edges rather than the size, so a rect reaching past the target is cut off there. On
// an 800 x 600 target, rect (0.5, 0, 1, 1) has x edges 0.5 and 1.5, the latter clamped to 1, which
// gives (400, 0, 400, 600).
Rect Camera::pixelRect() const {
  float w = targetTexture ? static_cast<float>(targetTexture->width()) : static_cast<float>(Screen::width());
  float h = targetTexture ? static_cast<float>(targetTexture->height()) : static_cast<float>(Screen::height());
  float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
  return Rect(std::round(x0 * w), std::round(y0 * h), std::round((x1 - x0) * w), std::round((y1 - y0) * h));
}

float Camera::aspect() const {
  if (customAspect_) return aspect_;
  Rect r = pixelRect();
  // A rect of no height would divide by zero; 1 keeps the projection finite.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

void Camera::setAspect(float a) {
  // Written as !(a > 0) so that NaN, for which every comparison is false, is turned away too.
  if (!(a > 0) || !std::isfinite(a)) return ResetAspect();
  aspect_ = a;
  customAspect_ = true;
}
void Camera::ResetAspect() { customAspect_ = false; }

Matrix4x4 Camera::worldToCameraMatrix() const {
  if (customView_) return view_;
  Transform* t = transform();
  // Uses a scale of one, so scaling the camera's object does not stretch the view.
  Matrix4x4 world = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
  // Flips z after the move into camera space: a point 5 units ahead, at +5 in the left-handed
  // world, lands at -5 in the view.
  return Matrix4x4::Scale(Vector3(1, 1, -1)) * world.inverse();
}

Matrix4x4 Camera::projectionMatrix() const {
  if (customProjection_) return projection_;
  float a = aspect();
  // The half width is the half height times the aspect: size 5 at aspect 1.6 shows 16 units across
  // and 10 up.
  if (orthographic)
    return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
  return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

void Camera::setProjectionMatrix(const Matrix4x4& m) {
  projection_ = m;
  customProjection_ = true;
}
void Camera::ResetProjectionMatrix() { customProjection_ = false; }
void Camera::setWorldToCameraMatrix(const Matrix4x4& m) {
  view_ = m;
  customView_ = true;
}
void Camera::ResetWorldToCameraMatrix() { customView_ = false; }

// Returns x and y from 0 to 1 inside the view and z as the distance in front of the camera,
// negative for a point behind it. Callers must check z, since a point behind can still land within
// 0 to 1.
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
  Vector4 clip = projectionMatrix() * Vector4(view.x, view.y, view.z, 1);
  float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  return Vector3((clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -view.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector3 v = WorldToViewportPoint(world);
  Rect r = pixelRect();
  return Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  // A point of the near plane in view space, pushed out to the asked distance.
  Matrix4x4 invProj = projectionMatrix().inverse();
  Vector3 nearPoint = invProj.MultiplyPoint(Vector3(v.x * 2 - 1, v.y * 2 - 1, -1));
  Vector3 view;
  if (orthographic) {
    // Parallel rays keep x and y at any distance, so just z is replaced.
    view = Vector3(nearPoint.x, nearPoint.y, -v.z);
  } else {
    // In view space the eye is the origin, so scaling the near point slides it along its ray. With
    // the near plane at 0.3 and a distance of 3 asked for, k is 10 and the result has z = -3.
    float k = nearPoint.z != 0 ? v.z / -nearPoint.z : 0;
    view = nearPoint * k;
  }
  return worldToCameraMatrix().inverse().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& p) const {
  Rect r = pixelRect();
  // Undoes WorldToScreenPoint. A rect without width or height maps to 0 instead of dividing by
  // zero.
  return ViewportToWorldPoint(Vector3(r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0, p.z));
}

Ray Camera::ViewportPointToRay(const Vector3& v) const {
  Rect r = pixelRect();
  return ScreenPointToRay(Vector3(r.x + v.x * r.width, r.y + v.y * r.height, v.z));
}

// Unprojects the pixel at the near and far ends of clip space, so the ray starts on the near
// plane, not at the camera, and works for both kinds of projection. The point's z is not used. In
// a rect 800 wide starting at 0, pixel 600 becomes 600 / 800 * 2 - 1 = 0.5.
Ray Camera::ScreenPointToRay(const Vector3& p) const {
  Rect r = pixelRect();
  float x = r.width > 0 ? (p.x - r.x) / r.width * 2 - 1 : 0;
  float y = r.height > 0 ? (p.y - r.y) / r.height * 2 - 1 : 0;
  Matrix4x4 inv = (projectionMatrix() * worldToCameraMatrix()).inverse();
  Vector3 a = inv.MultiplyPoint(Vector3(x, y, -1));
  Vector3 b = inv.MultiplyPoint(Vector3(x, y, 1));
  return Ray(a, b - a);
}

void Camera::Render() {
  if (RenderModule* r = RenderModule::current()) r->RenderCamera(*this);
}

void Light::Describe(TypeInfo<Light>& t) {
  t.summary("The directional light of the scene: it shines along its object's forward direction; the first enabled one lights everything.");
  t.field("color", &Light::color).doc("of the light, multiplied by intensity");
  t.field("intensity", &Light::intensity).doc("brightness, 0 for none; above 1 brightens");
}
void Light::OnComponentEnable() { lights().push_back(this); }
void Light::OnComponentDisable() { std::erase(lights(), this); }
// The light enabled longest wins; when it is disabled, the next in the list takes over.
Light* Light::main() {
  const auto& all = EngineContext::Peek<ComponentList<Light>>().items;
  return all.empty() ? nullptr : all.front();
}

void RenderSettings::Describe(TypeInfo<RenderSettings>& t) {
  t.global("ambientLight", &RenderSettings::ambientLight).doc("light every lit surface gets besides the sun")
      .global("skyTop", &RenderSettings::skyTop).doc("colour of the sky straight up")
      .global("skyHorizon", &RenderSettings::skyHorizon).doc("colour of the sky at the horizon")
      .global("skyBottom", &RenderSettings::skyBottom).doc("colour of the sky straight down");
}

}  // namespace engine
