#include "engine/render/mesh_primitives.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace engine {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

Vector3 Cross(const Vector3& a, const Vector3& b) {
  return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Indices of a quad seen from its front: bottom-left, top-left, top-right, bottom-right.
void AddQuad(std::vector<int>& tris, int bl, int tl, int tr, int br) {
  tris.insert(tris.end(), {bl, tl, tr, bl, tr, br});
}

void Finish(Mesh& mesh, std::vector<int> tris) {
  mesh.SetTriangles(std::move(tris));
  mesh.RecalculateTangents();
}

// A point of a profile turned around the y axis: distance from the axis, height, the normal in
// the profile's plane and the v coordinate.
struct ProfilePoint {
  float r, y, nr, ny, v;
};

// Rings of the profile from the bottom up. Seen from outside, angle (and u) grow to the right,
// so the quad between two rings winds clockwise as AddQuad lays it out.
void Lathe(Mesh& mesh, std::vector<int>& tris, const std::vector<ProfilePoint>& profile, int segments) {
  std::vector<int> ringStart;
  for (const ProfilePoint& p : profile) {
    ringStart.push_back(mesh.vertexCount());
    // The seam is doubled so u runs 0..1; a pole needs one vertex per triangle touching it.
    int columns = p.r == 0 ? segments : segments + 1;
    for (int j = 0; j < columns; ++j) {
      float u = static_cast<float>(j) / static_cast<float>(segments);
      float a = 2 * kPi * u;
      float c = std::cos(a), s = std::sin(a);
      mesh.vertices.push_back(Vector3{p.r * c, p.y, p.r * s});
      mesh.normals.push_back(Vector3{p.nr * c, p.ny, p.nr * s});
      // A pole's vertices take the middle of their triangle's span of u.
      float poleU = p.r == 0 ? (static_cast<float>(j) + 0.5f) / static_cast<float>(segments) : u;
      mesh.uv.push_back(Vector2{poleU, p.v});
    }
  }
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    for (int j = 0; j < segments; ++j) {
      int bl = ringStart[i] + j, br = bl + 1;
      int tl = ringStart[i + 1] + j, tr = tl + 1;
      // At a pole the two corners there are one point: one triangle, through the pole's vertex j.
      if (profile[i + 1].r == 0) tris.insert(tris.end(), {bl, tl, br});
      else if (profile[i].r == 0) tris.insert(tris.end(), {bl, tl, tr});
      else AddQuad(tris, bl, tl, tr, br);
    }
  }
}

// A flat disc closing a cylinder at height y; up says which way it faces.
void Cap(Mesh& mesh, std::vector<int>& tris, float radius, float y, bool up, int segments) {
  int centre = mesh.vertexCount();
  Vector3 n{0, up ? 1.0f : -1.0f, 0};
  mesh.vertices.push_back(Vector3{0, y, 0});
  mesh.normals.push_back(n);
  mesh.uv.push_back(Vector2{0.5f, 0.5f});
  for (int j = 0; j < segments; ++j) {
    float a = 2 * kPi * static_cast<float>(j) / static_cast<float>(segments);
    float c = std::cos(a), s = std::sin(a);
    mesh.vertices.push_back(Vector3{radius * c, y, radius * s});
    mesh.normals.push_back(n);
    mesh.uv.push_back(Vector2{0.5f + 0.5f * c, 0.5f + 0.5f * s});
  }
  for (int j = 0; j < segments; ++j) {
    int a = centre + 1 + j, b = centre + 1 + (j + 1) % segments;
    // Angle grows counter-clockwise seen from above and clockwise seen from below.
    if (up) tris.insert(tris.end(), {centre, b, a});
    else tris.insert(tris.end(), {centre, a, b});
  }
}
}  // namespace

std::shared_ptr<Mesh> CreateCubeMesh(const Vector3& size) {
  auto mesh = std::make_shared<Mesh>();
  std::vector<int> tris;
  struct Face {
    Vector3 normal, up;
  };
  const Face faces[] = {
      {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
      {{0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}},
  };
  for (const Face& f : faces) {
    // The viewer's right on a left-handed screen is Cross(up, forward), forward = -normal.
    Vector3 right = Cross(f.normal, f.up);
    int first = mesh->vertexCount();
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};  // bl, tl, tr, br
    for (const auto& c : corners) {
      float px = 0.5f * (f.normal.x + c[0] * right.x + c[1] * f.up.x);
      float py = 0.5f * (f.normal.y + c[0] * right.y + c[1] * f.up.y);
      float pz = 0.5f * (f.normal.z + c[0] * right.z + c[1] * f.up.z);
      mesh->vertices.push_back(Vector3{px * size.x, py * size.y, pz * size.z});
      mesh->normals.push_back(f.normal);
      mesh->uv.push_back(Vector2{0.5f * (c[0] + 1), 0.5f * (c[1] + 1)});
    }
    AddQuad(tris, first, first + 1, first + 2, first + 3);
  }
  Finish(*mesh, std::move(tris));
  return mesh;
}

std::shared_ptr<Mesh> CreateSphereMesh(float radius, int segments) {
  auto mesh = std::make_shared<Mesh>();
  int rings = segments / 2;
  std::vector<ProfilePoint> profile;
  for (int k = 0; k <= rings; ++k) {
    float phi = -kPi / 2 + kPi * static_cast<float>(k) / static_cast<float>(rings);
    float c = (k == 0 || k == rings) ? 0.0f : std::cos(phi);
    float s = std::sin(phi);
    profile.push_back({radius * c, radius * s, c, s, static_cast<float>(k) / static_cast<float>(rings)});
  }
  std::vector<int> tris;
  Lathe(*mesh, tris, profile, segments);
  Finish(*mesh, std::move(tris));
  return mesh;
}

std::shared_ptr<Mesh> CreateCapsuleMesh(float height, float radius, int segments) {
  auto mesh = std::make_shared<Mesh>();
  int rings = std::max(2, segments / 4);  // per half sphere
  float half = height / 2 - radius;       // half the straight part
  float arc = kPi / 2 * radius;
  float total = 2 * arc + 2 * half;
  std::vector<ProfilePoint> profile;
  for (int end = 0; end < 2; ++end) {
    for (int k = 0; k <= rings; ++k) {
      if (end == 1 && k == 0 && half <= 0) continue;  // no straight part: one equator ring
      float t = static_cast<float>(k) / static_cast<float>(rings);
      float phi = end == 0 ? -kPi / 2 + kPi / 2 * t : kPi / 2 * t;
      bool pole = (end == 0 && k == 0) || (end == 1 && k == rings);
      float c = pole ? 0.0f : std::cos(phi), s = std::sin(phi);
      float y = (end == 0 ? -half : half) + radius * s;
      float along = end == 0 ? arc * t : arc + 2 * half + arc * t;
      profile.push_back({radius * c, y, c, s, along / total});
    }
  }
  std::vector<int> tris;
  Lathe(*mesh, tris, profile, segments);
  Finish(*mesh, std::move(tris));
  return mesh;
}

std::shared_ptr<Mesh> CreateCylinderMesh(float height, float radius, int segments) {
  auto mesh = std::make_shared<Mesh>();
  std::vector<int> tris;
  float h = height / 2;
  Lathe(*mesh, tris, {{radius, -h, 1, 0, 0}, {radius, h, 1, 0, 1}}, segments);
  Cap(*mesh, tris, radius, h, true, segments);
  Cap(*mesh, tris, radius, -h, false, segments);
  Finish(*mesh, std::move(tris));
  return mesh;
}

std::shared_ptr<Mesh> CreatePlaneMesh(const Vector2& size, int quads) {
  auto mesh = std::make_shared<Mesh>();
  int n = quads + 1;
  // Seen from above with +z up the screen, +x runs to the right.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      float u = static_cast<float>(j) / static_cast<float>(quads), v = static_cast<float>(i) / static_cast<float>(quads);
      mesh->vertices.push_back(Vector3{(u - 0.5f) * size.x, 0, (v - 0.5f) * size.y});
      mesh->normals.push_back(Vector3{0, 1, 0});
      mesh->uv.push_back(Vector2{u, v});
    }
  }
  std::vector<int> tris;
  for (int i = 0; i < quads; ++i)
    for (int j = 0; j < quads; ++j) AddQuad(tris, i * n + j, (i + 1) * n + j, (i + 1) * n + j + 1, i * n + j + 1);
  Finish(*mesh, std::move(tris));
  return mesh;
}

std::shared_ptr<Mesh> CreateQuadMesh(const Vector2& size) {
  auto mesh = std::make_shared<Mesh>();
  float x = size.x / 2, y = size.y / 2;
  mesh->vertices = {Vector3{-x, -y, 0}, Vector3{-x, y, 0}, Vector3{x, y, 0}, Vector3{x, -y, 0}};
  mesh->normals.assign(4, Vector3{0, 0, -1});
  mesh->uv = {Vector2{0, 0}, Vector2{0, 1}, Vector2{1, 1}, Vector2{1, 0}};
  std::vector<int> tris;
  AddQuad(tris, 0, 1, 2, 3);
  Finish(*mesh, std::move(tris));
  return mesh;
}

}  // namespace engine
