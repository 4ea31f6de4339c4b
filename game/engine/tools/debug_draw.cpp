/*
 * Reduces colliders, lights, camera frusta and queued Debug lines to one flat list of coloured
 * line vertices and draws it over the screen cameras. Render calls Build once per camera, because
 * the list differs for each: the viewer's own frustum is left out. Build wraps the output vector
 * in a LineSink and hands that to the Add functions, which turn each shape into Line calls. The
 * vertex vector is a member reused from camera to camera, so its contents last only until the next
 * Build.
 */
#include "engine/tools/debug_draw.h"

#include <algorithm>
#include <cmath>

#include <epoxy/gl.h>

#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/camera.h"
#include "engine/render/gl_device.h"
#include "engine/render/shader.h"
#include "engine/core/debug.h"

namespace engine {

namespace {

// At 24 segments each chord spans 15 degrees. A sphere then costs 72 lines and a capsule 6 * 24 +
// 4 = 148.
constexpr int kCircleSegments = 24;

// Appends to a vector it does not own, which must outlive it. Every shape ends in Line, so the
// vector holds whole pairs of vertices.
class LineSink {
 public:
  explicit LineSink(std::vector<float>& out) : out_(out) {}
  void Line(const Vector3& a, const Vector3& b, const Color& c) {
    Vertex(a, c);
    Vertex(b, c);
  }
  // A circle of `radius` around `center` in the plane of the unit axes `u` and `v`.
  void Circle(const Vector3& center, const Vector3& u, const Vector3& v, float radius, const Color& c) {
    Vector3 prev = center + u * radius;
    // The last step is included so the circle closes: i = 24 is a full turn, back at the starting
    // point, while i = 6 is a quarter turn at center + v * radius.
    for (int i = 1; i <= kCircleSegments; ++i) {
      const float t = 2 * Mathf::PI * static_cast<float>(i) / kCircleSegments;
      Vector3 p = center + (u * std::cos(t) + v * std::sin(t)) * radius;
      Line(prev, p, c);
      prev = p;
    }
  }
  // The twelve edges of a box from its eight corners, numbered by bits x, y, z.
  void Box(const Vector3 (&k)[8], const Color& c) {
    // An edge joins two corners that differ in one bit and is drawn only from the corner where
    // that bit is clear, so none is drawn twice. Corner 0 gives 0-1, 0-2 and 0-4; corner 7 gives
    // none.
    for (int i = 0; i < 8; ++i)
      for (int bit = 1; bit < 8; bit <<= 1)
        if (!(i & bit)) Line(k[i], k[i | bit], c);
  }
  // A capsule between the centres of its caps `a` and `b`.
  void Capsule(const Vector3& a, const Vector3& b, float radius, const Color& c) {
    Vector3 axis = b - a;
    // When both cap centres coincide there is no direction to normalize, so world up stands in and
    // the capsule comes out as a sphere.
    Vector3 up = axis.sqrMagnitude() > 1e-12f ? axis.normalized() : Vector3::up();
    // The helper axis must not run nearly parallel to `up`, or the cross product would be close to
    // zero and have no usable direction.
    Vector3 side = std::abs(Vector3::Dot(up, Vector3::right())) < 0.9f ? Vector3::right() : Vector3::forward();
    Vector3 u = Vector3::Cross(up, side).normalized();
    Vector3 v = Vector3::Cross(up, u).normalized();
    Circle(a, u, v, radius, c);
    Circle(b, u, v, radius, c);
    Circle(a, u, up, radius, c);
    Circle(b, u, up, radius, c);
    Circle(a, v, up, radius, c);
    Circle(b, v, up, radius, c);
    for (const Vector3& d : {u, -u, v, -v}) Line(a + d * radius, b + d * radius, c);
  }

 private:
  void Vertex(const Vector3& p, const Color& c) {
    // Nine floats per vertex: position, two zeros, colour. A line is therefore 18 floats, the
    // figure Render divides by to count lines.
    out_.insert(out_.end(), {p.x, p.y, p.z, 0.0f, 0.0f, c.r, c.g, c.b, c.a});
  }
  std::vector<float>& out_;
};

// A sphere stays round under uneven scale by taking the largest factor, sign ignored: a scale of
// (1, -3, 2) gives 3.
float LargestScale(const Transform& t) {
  Vector3 s = t.lossyScale();
  return std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
}

// The ends of a capsule along axis `direction` (0 x, 1 y, 2 z) of its object, in world space.
void CapsuleEnds(const Transform& t, const Vector3& center, float height, float radius, int direction,
                 Vector3& a, Vector3& b, float& worldRadius) {
  Vector3 s = t.lossyScale();
  // Length scales with the capsule's own axis and radius with the larger of the other two. Height
  // 2, radius 0.5 and scale (1, 2, 1) along y give a world radius of 0.5 and half = 2 * 2 * 0.5 -
  // 0.5 = 1.5. A capsule shorter than its two caps is clamped to half = 0, so its ends meet.
  const float along = std::abs(direction == 0 ? s.x : direction == 2 ? s.z : s.y);
  const float across = direction == 0 ? std::max(std::abs(s.y), std::abs(s.z))
                       : direction == 2 ? std::max(std::abs(s.x), std::abs(s.y))
                                        : std::max(std::abs(s.x), std::abs(s.z));
  worldRadius = radius * across;
  const float half = std::max(0.0f, height * along * 0.5f - worldRadius);
  Vector3 axis = direction == 0 ? t.right() : direction == 2 ? t.forward() : t.up();
  Vector3 mid = t.localToWorldMatrix().MultiplyPoint3x4(center);
  a = mid - axis * half;
  b = mid + axis * half;
}

void AddCollider(LineSink& sink, const Collider& col) {
  const Transform& t = *col.transform();
  const Matrix4x4& m = t.localToWorldMatrix();
  // Tested before the trigger colour is chosen, so a controller keeps its own colour either way.
  // Its capsule runs along the object's y axis.
  if (auto* cc = dynamic_cast<const CharacterController*>(&col)) {
    Vector3 a, b;
    float r;
    CapsuleEnds(t, cc->center, cc->height, cc->radius, 1, a, b, r);
    sink.Capsule(a, b, r, DebugDrawModule::kControllerColor);
    return;
  }
  const Color& color = col.isTrigger() ? DebugDrawModule::kTriggerColor : DebugDrawModule::kColliderColor;
  if (auto* box = dynamic_cast<const BoxCollider*>(&col)) {
    Vector3 k[8];
    // Bits 1, 2 and 4 of i choose the sign on x, y and z, the numbering Box relies on: i = 5 is
    // (+x, -y, +z). Each corner is transformed by itself, so the outline follows the object's
    // rotation.
    for (int i = 0; i < 8; ++i) {
      Vector3 half = box->size * 0.5f;
      Vector3 corner(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z);
      k[i] = m.MultiplyPoint3x4(box->center + corner);
    }
    sink.Box(k, color);
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&col)) {
    // The three circles lie in world planes, so turning the object does not turn them.
    Vector3 c = m.MultiplyPoint3x4(sphere->center);
    const float r = sphere->radius * LargestScale(t);
    sink.Circle(c, Vector3::right(), Vector3::up(), r, color);
    sink.Circle(c, Vector3::right(), Vector3::forward(), r, color);
    sink.Circle(c, Vector3::up(), Vector3::forward(), r, color);
  } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(&col)) {
    Vector3 a, b;
    float r;
    CapsuleEnds(t, cap->center, cap->height, cap->radius, cap->direction, a, b, r);
    sink.Capsule(a, b, r, color);
  } else {
    // Meshes and terrain: the box around them.
    Bounds bb = col.bounds();
    Vector3 lo = bb.min(), hi = bb.max();
    Vector3 k[8];
    for (int i = 0; i < 8; ++i) k[i] = Vector3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    sink.Box(k, color);
  }
}

void AddFrustum(LineSink& sink, const Camera& cam) {
  // The inverse view-projection takes the corners of the -1 to 1 clip cube back to the world. A
  // perspective inverse needs the divide by w, hence MultiplyPoint and not the 3x4 form used for
  // the boxes.
  Matrix4x4 inv = (cam.projectionMatrix() * cam.worldToCameraMatrix()).inverse();
  Vector3 k[8];
  for (int i = 0; i < 8; ++i)
    k[i] = inv.MultiplyPoint(Vector3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
  sink.Box(k, DebugDrawModule::kFrustumColor);
}

void AddLight(LineSink& sink, const Light& light) {
  constexpr float kLength = 2;
  const Transform& t = *light.transform();
  Vector3 from = t.position(), to = from + t.forward() * kLength;
  sink.Line(from, to, DebugDrawModule::kLightColor);
  // The arrow's head, in the light's own up and right.
  const Vector3 back = t.forward() * (-0.3f);
  sink.Line(to, to + back + t.up() * 0.15f, DebugDrawModule::kLightColor);
  sink.Line(to, to + back - t.up() * 0.15f, DebugDrawModule::kLightColor);
  sink.Line(to, to + back + t.right() * 0.15f, DebugDrawModule::kLightColor);
  sink.Line(to, to + back - t.right() * 0.15f, DebugDrawModule::kLightColor);
}

}  // namespace

DebugDrawModule::~DebugDrawModule() = default;

void DebugDrawModule::Build(const Camera* viewer, std::vector<float>& out) const {
  out.clear();
  LineSink sink(out);
  // Without a current engine the colliders and lights are skipped, but the frusta and Debug lines
  // are still added.
  if (Engine* e = Engine::current()) {
    for (Component* c : e->ComponentsOfType(Collider::StaticType())) {
      auto* col = static_cast<Collider*>(c);
      if (col->enabled()) AddCollider(sink, *col);
    }
    for (Component* c : e->ComponentsOfType(Light::StaticType()))
      if (static_cast<Light*>(c)->enabled()) AddLight(sink, *static_cast<Light*>(c));
  }
  for (const Camera* cam : Camera::allCameras())
    if (cam != viewer) AddFrustum(sink, *cam);
  for (const Debug::Line& l : Debug::lines()) sink.Line(l.a, l.b, l.color);
}

void DebugDrawModule::Render() {
  // Reset ahead of the early returns, so a frame that draws nothing reports 0.
  linesDrawn_ = 0;
  if (!Debug::enabled()) return;
  GlDevice* d = GlDevice::current();
  if (!d) return;
  std::shared_ptr<Shader> shader = Shader::Find("debug_lines");
  GlProgram* program = shader ? shader->Program(0, 0) : nullptr;
  if (!program) return;
  for (Camera* cam : Camera::allCameras()) {
    // Cameras with a target texture are passed over, which keeps the lines out of rendered
    // textures.
    if (cam->targetTexture || !cam->enabled()) continue;
    Build(cam, vertices_);
    if (vertices_.empty()) continue;
    d->BindTarget(nullptr);
    Rect r = cam->pixelRect();
    d->SetViewport(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width), static_cast<int>(r.height));
    d->SetScissor(false);
    d->ApplyPass(shader->pass(0));
    d->UseProgram(program);
    Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
    // A negative location means the linked program has no such uniform.
    if (program->uViewProjection >= 0) glUniformMatrix4fv(program->uViewProjection, 1, GL_FALSE, vp.e);
    d->DrawImmediateLines(vertices_);
    // Added up over the cameras: a Debug line drawn by two of them counts twice.
    linesDrawn_ += static_cast<int>(vertices_.size() / 18);
  }
}

void DebugDrawModule::EndFrame() { Debug::Expire(Time::timeAsDouble()); }

}  // namespace engine
