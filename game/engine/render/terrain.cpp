#include "engine/render/terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"
#include "engine/physics/terrain_collider.h"

namespace engine {

ENGINE_REGISTER_TYPE(Terrain)

void Terrain::Describe(TypeInfo<Terrain>& t) {
  t.field("size", &Terrain::size);
  t.field("resolutionX", &Terrain::resolutionX);
  t.field("resolutionZ", &Terrain::resolutionZ);
  t.field("seed", &Terrain::seed);
  t.field("valleyCenter", &Terrain::valleyCenter);
  t.field("valleyHalfWidth", &Terrain::valleyHalfWidth);
  t.field("slopeWidth", &Terrain::slopeWidth);
  t.field("hillScale", &Terrain::hillScale);
  t.field("material", &Terrain::material);
}

namespace {
float Hash(int x, int z, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(z) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

// Smooth value noise in 0..1.
float Noise(float x, float z, int seed) {
  int ix = static_cast<int>(std::floor(x)), iz = static_cast<int>(std::floor(z));
  float fx = x - static_cast<float>(ix), fz = z - static_cast<float>(iz);
  fx = fx * fx * (3 - 2 * fx);
  fz = fz * fz * (3 - 2 * fz);
  float a = Hash(ix, iz, seed), b = Hash(ix + 1, iz, seed), c = Hash(ix, iz + 1, seed), d = Hash(ix + 1, iz + 1, seed);
  return Mathf::Lerp(Mathf::Lerp(a, b, fx), Mathf::Lerp(c, d, fx), fz);
}
}  // namespace

// Built at awake, not enable: switching a terrain off and on must not rebuild it.
void Terrain::OnComponentAwake() { Build(); }

void Terrain::Build() {
  const int rx = std::max(2, resolutionX), rz = std::max(2, resolutionZ);
  heights_.assign(static_cast<size_t>(rx * rz), 0);
  const float stepX = size.x / static_cast<float>(rx - 1), stepZ = size.z / static_cast<float>(rz - 1);
  for (int z = 0; z < rz; ++z) {
    for (int x = 0; x < rx; ++x) {
      const float lx = static_cast<float>(x) * stepX, lz = static_cast<float>(z) * stepZ;
      const float d = std::abs(lx - valleyCenter) - valleyHalfWidth;
      float rise = Mathf::Clamp01(d / std::max(1.0f, slopeWidth));
      rise = rise * rise * (3 - 2 * rise);
      const float n = 0.65f * Noise(lx / hillScale, lz / hillScale, seed) +
                      0.35f * Noise(lx / (hillScale * 0.35f), lz / (hillScale * 0.35f), seed + 7);
      heights_[static_cast<size_t>(z * rx + x)] = Mathf::Clamp01(rise * (0.35f + 0.65f * n));
    }
  }
  mesh_ = std::make_shared<Mesh>();
  mesh_->vertices.reserve(heights_.size());
  for (int z = 0; z < rz; ++z)
    for (int x = 0; x < rx; ++x) {
      mesh_->vertices.push_back(Vector3(static_cast<float>(x) * stepX, heights_[static_cast<size_t>(z * rx + x)] * size.y,
                                        static_cast<float>(z) * stepZ));
      mesh_->uv.push_back(Vector2(static_cast<float>(x) * stepX / 20.0f, static_cast<float>(z) * stepZ / 20.0f));
    }
  std::vector<int> tris;
  tris.reserve(static_cast<size_t>((rx - 1) * (rz - 1) * 6));
  for (int z = 0; z + 1 < rz; ++z)
    for (int x = 0; x + 1 < rx; ++x) {
      int bl = z * rx + x, tl = (z + 1) * rx + x, tr = tl + 1, br = bl + 1;
      tris.insert(tris.end(), {bl, tl, tr, bl, tr, br});
    }
  mesh_->SetTriangles(std::move(tris));
  mesh_->RecalculateNormals();
  mesh_->RecalculateTangents();
  if (auto* c = GetComponent<TerrainCollider>()) c->SetHeights(rx, rz, heights_, size);
}

float Terrain::SampleHeight(const Vector3& p) const {
  const Vector3 corner = transform()->position();
  const int rx = std::max(2, resolutionX), rz = std::max(2, resolutionZ);
  if (heights_.empty()) return corner.y;
  float fx = (p.x - corner.x) / size.x * static_cast<float>(rx - 1);
  float fz = (p.z - corner.z) / size.z * static_cast<float>(rz - 1);
  if (fx < 0 || fz < 0 || fx > static_cast<float>(rx - 1) || fz > static_cast<float>(rz - 1)) return corner.y;
  int ix = std::min(static_cast<int>(fx), rx - 2), iz = std::min(static_cast<int>(fz), rz - 2);
  float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
  auto h = [&](int x, int z) { return heights_[static_cast<size_t>(z * rx + x)]; };
  float v = Mathf::Lerp(Mathf::Lerp(h(ix, iz), h(ix + 1, iz), tx), Mathf::Lerp(h(ix, iz + 1), h(ix + 1, iz + 1), tx), tz);
  return corner.y + v * size.y;
}

void Terrain::OnComponentEnable() {
  slot_ = all_.size();
  all_.push_back(this);
}

void Terrain::OnComponentDisable() {
  if (slot_ < all_.size() && all_[slot_] == this) {
    all_[slot_] = all_.back();
    all_[slot_]->slot_ = slot_;
    all_.pop_back();
  }
}

}  // namespace engine
